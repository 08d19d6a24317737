/*
 * Holds the system settings window and the about box. TSysSetModel keeps each tSysSet row read by
 * SettingsStore::All with its value twice, as read and as edited, and the grid edits only the
 * value column. Tfm_SysSet loads the rows on show, opens the first value and moves down on Enter.
 * Save checks the right, asks, commits the open editor and sends the changed rows with their read
 * values to SettingsStore::Write; Exit drops the edits.
 */
#include "SysSet.h"

#include "Global.h"
#include "Icons.h"
#include "Msg.h"
#include "Rights.h"
#include "SettingsStore.h"
#include "WindowKeys.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

void TSysSetModel::load(const DbResult &r)
{
    // The reset tells the grid that every row may change, so it drops its old indexes.
    beginResetModel();
    m_rows.clear();
    // The edited value starts as the text of the read value; a null SetValue becomes an empty
    // string, which changed() counts as unchanged.
    for (int i = 0; i < r.size(); ++i)
        m_rows.append({r.value(i, QStringLiteral("AutoID")), r.text(i, QStringLiteral("Code")),
                       r.text(i, QStringLiteral("Name")), r.value(i, QStringLiteral("SetValue")),
                       r.value(i, QStringLiteral("SetValue")).toString()});
    endResetModel();
}

void TSysSetModel::discardChanges()
{
    beginResetModel();
    // Every edited value goes back to the text it was read with, and the reset repaints all rows.
    for (Row &row : m_rows)
        row.Value = row.Original.toString();
    endResetModel();
}

bool TSysSetModel::hasChanges() const
{
    for (const Row &row : m_rows)
        if (row.changed())
            return true;
    return false;
}

int TSysSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int TSysSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TSysSetModel::data(const QModelIndex &index, int role) const
{
    // Only display and edit roles have data; a row past the end gives an empty variant.
    if (!index.isValid() || index.row() >= m_rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const Row &row = m_rows[index.row()];
    switch (index.column()) {
    case 0:
        return row.Code;
    case 1:
        return row.Name;
    default:
        return row.Value;
    }
}

bool TSysSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the value column takes edits. Any edit is stored and signalled, even one with the same
    // text.
    if (!index.isValid() || index.column() != ValueColumn || role != Qt::EditRole || index.row() >= m_rows.size())
        return false;
    m_rows[index.row()].Value = value.toString();
    emit dataChanged(index, index);
    return true;
}

QVariant TSysSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        static const QStringList captions = {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("值")};
        // A section outside the three captions gives an empty string.
        return captions.value(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TSysSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Code and name are shown only; the value is edited in place.
    return index.column() == ValueColumn ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                         : Qt::ItemIsEnabled;
}

// ---------------------------------------------------------------------------------------------

Tfm_SysSet::Tfm_SysSet(QWidget *parent)
    : Tfm_SaveExitForm(parent)
{
    setObjectName(WindowKeys::SysSet);
    setWindowTitle(QStringLiteral("系统参数设置"));
    dst_Master = new TSysSetModel(this);
    dst_Master->setObjectName(QStringLiteral("dst_Master"));
    gd_list = new QTableView(this);
    gd_list->setObjectName(QStringLiteral("gd_list"));
    gd_list->setModel(dst_Master);
    // With sorting off, grid rows stay in model order, which editValueOfRow and the Enter handling
    // rely on.
    gd_list->setSortingEnabled(false);
    gd_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // With every edit trigger on, becoming the current cell opens the editor.
    gd_list->setEditTriggers(QAbstractItemView::AllEditTriggers);
    gd_list->verticalHeader()->setDefaultSectionSize(22);
    gd_list->setColumnWidth(0, 60);
    gd_list->setColumnWidth(1, 400);
    gd_list->setColumnWidth(2, 100);
    // The value column, the last one, widens with the window.
    gd_list->horizontalHeader()->setStretchLastSection(true);

    btn_Save = new QPushButton(QStringLiteral("保存(&S)"), this);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Save);
    buttons->addWidget(btn_Exit);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(gd_list);
    lay->addLayout(buttons);
    resize(640, 420);

    connect(btn_Save, &QPushButton::clicked, this, &Tfm_SysSet::btn_SaveClick);
    connect(btn_Exit, &QPushButton::clicked, this, &Tfm_SysSet::btn_ExitClick);
}

void Tfm_SysSet::FormShow()
{
    Tfm_BaseForm::FormShow();
    const DbResult r = SettingsStore::All();
    // On a failed read the grid keeps whatever it showed, and nothing is selected for editing.
    if (!r.ok) {
        Msg::info(ReadFailureLeadText + QStringLiteral("\r\r") + r.error, this);
        return;
    }
    dst_Master->load(r);
    if (dst_Master->rowCount() > 0)
        editValueOfRow(0);
}

void Tfm_SysSet::editValueOfRow(int row)
{
    // Becoming the current cell opens its editor (the grid edits on every trigger); a cell that
    // was current already is opened here, unless its editor is open.
    const QModelIndex i = dst_Master->index(row, TSysSetModel::ValueColumn);
    gd_list->setCurrentIndex(i);
    if (!gd_list->indexWidget(i))
        gd_list->edit(i);
}

bool Tfm_SysSet::FormKeyDown(QKeyEvent *event)
{
    // Enter in the grid goes on to the next value, the only editable cell of a row.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Focus is usually in an open editor, a descendant of the grid, hence the ancestor test.
    QWidget *focused = QApplication::focusWidget();
    if (enter && focused && (focused == gd_list || gd_list->isAncestorOf(focused))) {
        // The row is read before focus moves. With 3 rows and row 2 current, 3 is not below 3, so
        // Enter only commits.
        const int row = gd_list->currentIndex().row();
        gd_list->setFocus(); // commits the open editor
        if (row + 1 < dst_Master->rowCount())
            editValueOfRow(row + 1);
        // Enter from the grid is consumed even on the last row, so the base form never sees it.
        return true;
    }
    return Tfm_BaseForm::FormKeyDown(event);
}

bool Tfm_SysSet::writeChanges(QString *error)
{
    // All changed rows in one go; a row whose value someone else changed meanwhile is not overwritten.
    QVector<SettingsStore::Change> changes;
    // Unchanged rows are left out. Each change carries its read value so Write can detect a row
    // changed elsewhere.
    for (const TSysSetModel::Row &row : dst_Master->rows())
        if (row.changed())
            changes.append({row.AutoID, row.Name, row.Original, row.Value});
    return SettingsStore::Write(changes, error);
}

void Tfm_SysSet::btn_SaveClick()
{
    // The right is checked before asking, so a user without it never sees the question.
    if (!HasRight(Rights::SysSet)) {
        Msg::info(NoRightText, this);
        return;
    }
    if (!Msg::ask(QStringLiteral("请确认是否保存设置!"), this))
        return;
    // This must come before writeChanges, or the value still in the editor would be missed.
    gd_list->setFocus(); // an open editor hands its value to the grid first
    QString error;
    if (!writeChanges(&error)) {
        // On failure the window stays open with the edits intact.
        Msg::info(ReadFailureLeadText + QStringLiteral("\r\r") + error, this);
        return;
    }
    Msg::info(QStringLiteral("设置参数成功!"), this);
    accept();
}

void Tfm_SysSet::btn_ExitClick()
{
    // The model goes back to the values as read before the window closes.
    dst_Master->discardChanges();
    reject();
}

// ---------------------------------------------------------------------------------------------

Tfm_About::Tfm_About(QWidget *parent)
    : Tfm_BaseForm(parent)
{
    setObjectName(WindowKeys::About);
    setWindowTitle(QStringLiteral("关于..."));
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(AppIcon().pixmap(72, 72));
    auto *caption = new QLabel(QStringLiteral("本软件为Norvale.销售送货开单软件"), this);
    caption->setObjectName(QStringLiteral("lbl_Caption"));
    QFont f = caption->font();
    f.setPixelSize(16);
    f.setBold(true);
    caption->setFont(f);
    auto *version = new QLabel(QStringLiteral("V 21.1.0.0"), this);
    version->setObjectName(QStringLiteral("lbl_Version"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));

    auto *text = new QVBoxLayout;
    text->addWidget(caption);
    text->addWidget(version);
    text->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Exit);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 20, 20, 12);
    lay->addLayout(top);
    lay->addLayout(buttons);
    connect(btn_Exit, &QPushButton::clicked, this, &Tfm_About::btn_ExitClick);
}

void Tfm_About::btn_ExitClick()
{
    // Closes the about box with a rejected result.
    reject();
}
