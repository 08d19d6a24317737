/*
 * Lists one dictionary category at a time. The visible combo holds the captions and the hidden
 * combo holds the codes at the same positions, so the current index of the first picks the code
 * from the second. Any change of category reloads the list, and a pick by the user also shows the
 * code in the ID label. Edit and delete first need a chosen category and a current row. Built-in
 * entries are refused for editing, and stopped entries (stop 1) are refused for deleting. The edit
 * dialog receives the category code, so new entries are made in that category.
 */
#include "Dictionary.h"

#include "DictionaryEdit.h"
#include "ListFilter.h"
#include "Msg.h"
#include "RecordColumns.h"
#include "ReportCommands.h"
#include "Rights.h"
#include "WindowKeys.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {
const QString NoCategoryText = QStringLiteral("对不起,请先选择信息分类");
const QString NoDataText = QStringLiteral("对不起,当前无数据");
}

Tfm_Dictionary::Tfm_Dictionary(QWidget *parent)
    : Tfm_BaseSingle(parent)
{
    pnl_Type = new QWidget(ToolBar1);
    pnl_Type->setObjectName(QStringLiteral("pnl_Type"));
    auto *lay = new QHBoxLayout(pnl_Type);
    lay->setContentsMargins(0, 0, 8, 0);
    cmb_Type = new QComboBox(pnl_Type);
    cmb_Type->setObjectName(QStringLiteral("cmb_Type"));
    cmb_Type->addItems({QStringLiteral("商品品牌"), QStringLiteral("规格型号"), QStringLiteral("计量单位"),
                        QStringLiteral("结款方式")});
    cmb_Type->setMinimumWidth(110);
    cmb_Index = new QComboBox(pnl_Type);
    cmb_Index->setObjectName(QStringLiteral("cmb_Index"));
    // These codes are in the same order as the captions: index i of cmb_Type maps to code i here,
    // so a new category must be added to both lists.
    cmb_Index->addItems({DictCategory::Brand, DictCategory::Model, DictCategory::Unit, DictCategory::Payment});
    cmb_Index->hide();
    lbl_ID = new QLabel(QStringLiteral("ID:"), pnl_Type);
    lbl_ID->setObjectName(QStringLiteral("lbl_ID"));
    QFont bold = lbl_ID->font();
    bold.setBold(true);
    lbl_ID->setFont(bold);
    lay->addWidget(cmb_Type);
    lay->addWidget(lbl_ID);
    // The category panel goes first on the tool bar, ahead of the inherited buttons.
    toolBarLayout()->insertWidget(0, pnl_Type);

    removeFromToolBar(btn_View);
    cmb_Query->hide(); // the search always covers code, name and initials

    setColumns(GridColumns(Records::byKey(WindowKeys::Dictionary)));
    FormCreate();
}

void Tfm_Dictionary::FormCreate()
{
    describeModule(Records::byKey(WindowKeys::Dictionary), Rights::Dictionary, QStringLiteral("系统字典"));
    {
        // Choosing the first category loads nothing; the show loads the list.
        const QSignalBlocker block(cmb_Type);
        cmb_Type->setCurrentIndex(0);
    }
    // currentIndexChanged fires on every change, by code or by the user, and refreshes the list.
    // activated fires only on a user pick and updates the ID label.
    connect(cmb_Type, &QComboBox::currentIndexChanged, this, &Tfm_Dictionary::act_RefreshExecute);
    connect(cmb_Type, &QComboBox::activated, this, &Tfm_Dictionary::cmb_TypeClick);
}

QString Tfm_Dictionary::categoryCode() const
{
    const int i = cmb_Type->currentIndex();
    // An index of -1, or one past the last code, gives an empty code. For example, index 2 gives
    // the third code.
    return i >= 0 && i < cmb_Index->count() ? cmb_Index->itemText(i) : QString();
}

bool Tfm_Dictionary::chooseCategory(const QString &code)
{
    // findText gives -1 for an unknown code. That clears cmb_Type's selection, and through the
    // connection above it reloads a list with no category.
    const int i = cmb_Index->findText(code.trimmed());
    cmb_Type->setCurrentIndex(i);
    return i >= 0;
}

void Tfm_Dictionary::DefineReportVariables()
{
    Tfm_BaseSingle::DefineReportVariables();
    // The report variable holds the caption, not the code.
    rmrpt_List->SetVariable(QStringLiteral("字典类别"), cmb_Type->currentText().trimmed());
}

void Tfm_Dictionary::SetReportVariables()
{
    Tfm_BaseSingle::SetReportVariables();
    rmrpt_List->SetVariable(QStringLiteral("字典类别"), cmb_Type->currentText().trimmed());
}

void Tfm_Dictionary::cmb_TypeClick()
{
    // With no category chosen, the label shows only "ID:".
    lbl_ID->setText(QStringLiteral("ID:") + categoryCode());
}

void Tfm_Dictionary::LoadList()
{
    // Without a category nothing is listed, so rows of other categories (the message account's
    // among them) never show.
    const QString code = categoryCode();
    const bool chosen = !code.isEmpty();
    // The code is passed as an integer parameter only when a category is chosen; otherwise the
    // condition gets no values.
    BuildFilter(ListFilter::categoryCondition(chosen), chosen ? QVariantList{code.toInt()} : QVariantList(),
                ListFilter::notStopped(), true);
    const Records::RecordType &record = Records::byKey(WindowKeys::Dictionary);
    // The dictionary record supplies both the select head and the ordering.
    ReopenList(QLatin1String(record.selectHead), QLatin1String(record.orderBy));
}

void Tfm_Dictionary::ShowEditForm(int Mode, qint64 ID, const QString &CallerName)
{
    auto *dlg = new Tfm_DictionaryEdit(this);
    dlg->CallerName = CallerName;
    dlg->setTabCaption(cmb_Type->currentText().trimmed());
    dlg->EditMode = Mode;
    dlg->RecordID = ID;
    bool ok = false;
    // A code that is missing or not a whole number gives 0.
    const int code = categoryCode().toInt(&ok);
    dlg->CategoryCode = ok ? code : 0;
    ShowEditDialog(dlg);
}

bool Tfm_Dictionary::CheckBeforeDelete()
{
    const QList<int> records = selectedRecords();
    for (int record : records) {
        // stop is compared as text. The loop stops at the first built-in row in the selection.
        if (qry_List->text(record, QStringLiteral("stop")) == QLatin1String("2")) {
            // The offending row is focused, so it is the current row while the message names it;
            // true is returned to the caller.
            focusRecord(record);
            Msg::info(QStringLiteral("对不起,(") + qry_List->text(record, QStringLiteral("code")) + QStringLiteral(")")
                          + qry_List->text(record, QStringLiteral("name")) + QStringLiteral(" 是系统内置数据,不能删除!"),
                      this);
            return true;
        }
    }
    return false;
}

bool Tfm_Dictionary::hasCurrentEntry()
{
    // The category is checked first, so an empty list with no category reports the missing
    // category rather than missing data.
    if (categoryCode().isEmpty()) {
        Msg::info(NoCategoryText, this);
        return false;
    }
    if (listCount() == 0) {
        Msg::info(NoDataText, this);
        return false;
    }
    return true;
}

void Tfm_Dictionary::act_EditExecute()
{
    if (!hasCurrentEntry())
        return;
    // Only the current row is checked; the base edit runs only for entries that are not built-in.
    if (currentText(QStringLiteral("stop")) == QLatin1String("2")) {
        Msg::info(QStringLiteral("对不起,(") + currentText(QStringLiteral("code")) + QStringLiteral(")")
                      + currentText(QStringLiteral("name")) + QStringLiteral(" 是系统内置数据,不能编辑!"),
                  this);
        return;
    }
    Tfm_BaseSingle::act_EditExecute();
}

void Tfm_Dictionary::act_DelExecute()
{
    if (!hasCurrentEntry())
        return;
    // Only stopped entries (stop 1) are refused here; the check for built-in rows is in
    // CheckBeforeDelete.
    if (currentText(QStringLiteral("stop")) == QLatin1String("1")) {
        Msg::info(QStringLiteral("对不起,当前记录已停用,不能删除!"), this);
        return;
    }
    Tfm_BaseSingle::act_DelExecute();
}
