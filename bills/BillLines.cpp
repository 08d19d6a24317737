/*
 * Holds a bill's lines as a table model over vectors of QVariant indexed by Field; the fields
 * before FirstShown have no column. At most one line is open for editing. edit posts the previous
 * line and backs the row up, and setValue and fillProduct open the row they change. post closes a
 * line only when it has a product name, and cancel restores the backup or removes a new line.
 * linesChanged, which the sums follow, is held back while appendProducts settles the open line.
 * TLineDelegate gives cell editors validators and picker buttons, and TLineGrid steps Tab through
 * editable cells and keeps an editor from closing twice.
 */
#include "BillLines.h"

#include "BillMath.h"
#include "Editors.h"
#include "GridStorage.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

TBillLines::TBillLines(QObject *parent)
    : QAbstractTableModel(parent)
{
}

const Records::Column &TBillLines::column(Field f)
{
    // Field values index straight into the column list, so its order must match the enum.
    return Records::BillLines().columns[f];
}

QString TBillLines::fieldName(Field f)
{
    return QString::fromLatin1(column(f).field);
}

QString TBillLines::caption(Field f)
{
    return Records::caption(column(f));
}

TBillLines::Line TBillLines::lineOf(const BillLine &l, const QString &billNo)
{
    // One null QVariant per field, filled below.
    Line line(FieldCount);
    fillLine(&line, l, billNo);
    return line;
}

void TBillLines::fillLine(Line *to, const BillLine &l, const QString &billNo)
{
    Line &line = *to;
    // A negative autoid is kept as null, and lines() turns a null back into -1.
    line[autoid] = l.autoid < 0 ? QVariant() : QVariant(l.autoid);
    line[BillNo] = billNo;
    line[spcode] = l.spcode;
    line[spname] = l.spname;
    line[spxh] = l.spxh;
    line[sppp] = l.sppp;
    line[spdw] = l.spdw;
    line[sl] = l.sl;
    line[dj] = l.dj;
    line[je] = l.je;
    line[memo] = l.memo;
}

void TBillLines::load(const QVector<BillLine> &lines, const QString &billNo)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(lines.size());
    for (const BillLine &l : lines)
        m_rows << lineOf(l, billNo);
    m_open = -1;
    m_openIsNew = false;
    endResetModel();
    emit linesChanged();
}

void TBillLines::readAgain(const QVector<BillLine> &lines, const QString &billNo)
{
    // A changed line count cannot be matched row by row, so the model is reset. With the same
    // count, rows are updated in place and only differing shown fields are signalled.
    if (lines.size() != m_rows.size()) {
        load(lines, billNo);
        return;
    }
    // Any open line is closed with no post and no restore, since the rows are overwritten from the
    // given lines. Its vertical header loses the star.
    const int wasOpen = m_open;
    m_open = -1;
    m_openIsNew = false;
    if (wasOpen >= 0)
        emit headerDataChanged(Qt::Vertical, wasOpen, wasOpen);
    Line line(FieldCount); // filled again for every row: a long bill makes no vector per line
    for (int row = 0; row < m_rows.size(); ++row) {
        fillLine(&line, lines[row], billNo);
        Line &held = m_rows[row];
        int first = -1, last = -1;
        for (int f = 0; f < FieldCount; ++f) {
            if (held[f] == line[f])
                continue;
            held[f] = line[f];
            // Differences before FirstShown are stored but not signalled, as they have no column.
            // Each row sends one range, from its first to its last changed shown field.
            if (f >= FirstShown) {
                if (first < 0)
                    first = f;
                last = f;
            }
        }
        if (first >= 0)
            emit dataChanged(index(row, columnOf(Field(first))), index(row, columnOf(Field(last))));
    }
    emit linesChanged();
}

void TBillLines::clear()
{
    load({}, QString());
}

QVector<BillLine> TBillLines::lines() const
{
    QVector<BillLine> lines;
    lines.reserve(m_rows.size());
    for (const Line &row : m_rows) {
        BillLine l;
        // Text fields come back trimmed through textOf; quantity, price and amount keep their
        // QVariant, null when empty.
        l.autoid = row[autoid].isNull() ? -1 : row[autoid].toLongLong();
        l.spcode = textOf(row[spcode]);
        l.spname = textOf(row[spname]);
        l.spxh = textOf(row[spxh]);
        l.sppp = textOf(row[sppp]);
        l.spdw = textOf(row[spdw]);
        l.sl = row[sl];
        l.dj = row[dj];
        l.je = row[je];
        l.memo = textOf(row[memo]);
        lines.push_back(std::move(l));
    }
    return lines;
}

QVariant TBillLines::value(int row, Field f) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row][f] : QVariant();
}

QString TBillLines::text(int row, Field f) const
{
    return textOf(value(row, f));
}

QString TBillLines::textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

bool TBillLines::setValue(int row, Field f, const QVariant &value)
{
    // Out-of-range rows and autoid are refused.
    if (row < 0 || row >= m_rows.size() || f == autoid)
        return false;
    // Opening the row posts whatever other line was open.
    edit(row);
    m_rows[row][f] = value;
    // The amount follows every quantity or price change; setData refuses to write it directly.
    if (f == sl || f == dj)
        m_rows[row][je] = BillMath::LineAmount(m_rows[row][sl], m_rows[row][dj]);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit linesChanged();
    return true;
}

int TBillLines::appendLine(const QString &billNo)
{
    const int row = m_rows.size();
    beginInsertRows(QModelIndex(), row, row);
    Line line(FieldCount);
    line[BillNo] = billNo;
    m_rows << line;
    endInsertRows();
    // The appended line is open and marked new, so cancel removes it rather than restoring it, and
    // realCount leaves it out while it has no name.
    m_open = row;
    m_openIsNew = true;
    emit linesChanged();
    return row;
}

void TBillLines::edit(int row)
{
    // Editing the already open row keeps the backup taken when it was opened, so cancel returns to
    // that state, not to the last change.
    if (m_open == row || row < 0 || row >= m_rows.size())
        return;
    // post's result is not consulted here: the new row becomes the open one either way.
    if (m_open >= 0)
        post();
    m_open = row;
    m_openIsNew = false;
    m_backup = m_rows[row];
}

bool TBillLines::post()
{
    if (m_open < 0)
        return true;
    // An unnamed line stays open and post reports false.
    if (text(m_open, spname).isEmpty())
        return false;
    m_open = -1;
    m_openIsNew = false;
    return true;
}

void TBillLines::cancel()
{
    if (m_open < 0)
        return;
    const int row = m_open;
    m_open = -1;
    // A new line has no backup to return to, so cancelling it removes the row.
    if (m_openIsNew) {
        m_openIsNew = false;
        removeLine(row);
        return;
    }
    m_rows[row] = m_backup;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    changed();
}

void TBillLines::removeLine(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Removing the open line closes it; removing a row above it shifts the open index down one.
    if (m_open == row) {
        m_open = -1;
        m_openIsNew = false;
    } else if (m_open > row) {
        --m_open;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    changed();
}

void TBillLines::putProduct(Line &line, const DbResult &products, int product)
{
    line[spcode] = products.text(product, QStringLiteral("code"));
    line[spname] = products.text(product, QStringLiteral("name"));
    line[spxh] = products.text(product, QStringLiteral("spxh"));
    line[sppp] = products.text(product, QStringLiteral("sppp"));
    line[spdw] = products.text(product, QStringLiteral("spdw"));
    const QVariant price = products.value(product, QStringLiteral("lsj"));
    // The price is rounded to the places the price column keeps; a null price stays null.
    line[dj] = price.isNull() ? QVariant() : QVariant(Records::Kept(column(dj), BillMath::NumberOf(price)));
    // The amount uses the line's current quantity, so a product put on a line that already has a
    // quantity gets its amount at once.
    line[je] = BillMath::LineAmount(line[sl], line[dj]);
}

void TBillLines::fillProduct(int row, const DbResult &products, int product)
{
    if (row < 0 || row >= m_rows.size())
        return;
    edit(row);
    putProduct(m_rows[row], products, product);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    changed();
}

int TBillLines::appendProducts(const DbResult &products, const QString &billNo)
{
    // The sums are made once for the whole pick, not once per line.
    m_holdChanged = true;
    // An open line without a name is cancelled, which removes it when it is new; a named one is
    // posted. The hold keeps cancel's and removeLine's changed() quiet.
    if (m_open >= 0 && text(m_open, spname).isEmpty())
        cancel();
    else
        post();
    m_holdChanged = false;
    // An empty pick still emits once, since cancel may have removed a line, and returns -1.
    if (products.isEmpty()) {
        emit linesChanged();
        return -1;
    }
    const int first = m_rows.size();
    // Appended lines are not opened. For example, 3 products added to 5 lines insert rows 5 to 7,
    // and 5 is returned.
    beginInsertRows(QModelIndex(), first, first + products.size() - 1);
    m_rows.reserve(first + products.size());
    for (int i = 0; i < products.size(); ++i) {
        Line line(FieldCount);
        line[BillNo] = billNo;
        putProduct(line, products, i);
        m_rows << line;
    }
    endInsertRows();
    emit linesChanged();
    return first;
}

void TBillLines::changed()
{
    if (!m_holdChanged)
        emit linesChanged();
}

void TBillLines::setReadOnly(bool readOnly)
{
    // Only the cells' editable flag follows, which the views ask for when an edit starts; no
    // cell looks different, so none is signalled (a repaint of every line shown for nothing).
    m_readOnly = readOnly;
}

int TBillLines::realCount() const
{
    // Only an open new line without a name is left out: 4 rows ending in an empty appended line
    // count 3.
    const bool unnamedNew = m_open >= 0 && m_openIsNew && text(m_open, spname).isEmpty();
    return m_rows.size() - (unnamedNew ? 1 : 0);
}

bool TBillLines::isUntouchedNew(int row) const
{
    // True only for the open new line with every shown field empty.
    if (row < 0 || row != m_open || !m_openIsNew)
        return false;
    for (int f = FirstShown; f < FieldCount; ++f)
        if (!text(row, Field(f)).isEmpty())
            return false;
    return true;
}

double TBillLines::sumQuantity() const
{
    // Summed at the places the quantities keep, so the footer rounds the sum once, not each line.
    const int places = column(sl).kept;
    // Summed as integer units at the quantity's places: with 2 places, 0.1 and 0.2 become 10 and
    // 20 units, and 30 units come back as 0.30.
    qint64 units = 0;
    for (const Line &line : m_rows)
        units = BillMath::AddUnits(units, BillMath::Units(BillMath::NumberOf(line[sl]), places));
    return BillMath::FromUnits(units, places);
}

qint64 TBillLines::sumAmountCents() const
{
    qint64 cents = 0;
    // Amounts are added in whole cents for the same reason.
    for (const Line &line : m_rows)
        cents = BillMath::AddCents(cents, BillMath::Cents(BillMath::NumberOf(line[je])));
    return cents;
}

int TBillLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int TBillLines::columnCount(const QModelIndex &parent) const
{
    // Only fields from FirstShown on become columns.
    return parent.isValid() ? 0 : FieldCount - FirstShown;
}

QVariant TBillLines::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const Field f = fieldOfColumn(index.column());
    const QVariant v = m_rows[index.row()][f];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (v.isNull())
            return QString();
        // Price and amount display as money text, but the edit role gives the raw value, so an
        // editor starts from the stored digits.
        if (f == dj || f == je)
            return role == Qt::DisplayRole ? BillMath::MoneyText(BillMath::NumberOf(v)) : v.toString();
        return v.toString();
    }
    if (role == Qt::TextAlignmentRole && (f == sl || f == dj || f == je))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

bool TBillLines::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Read-only refuses edits here as well as through flags.
    if (role != Qt::EditRole || !index.isValid() || m_readOnly)
        return false;
    const Field f = fieldOfColumn(index.column());
    const QString typed = value.toString();
    if (f == spcode || f == spxh || f == sppp || f == spdw) {
        // Codes and dictionary names are resolved by the window, as typed text of a picker box.
        if (typed != text(index.row(), f))
            emit cellTyped(index.row(), f, typed);
        return true;
    }
    if (f == sl || f == dj) {
        // Read as the cell's validator reads it, to the places the line keeps; what the columns
        // cannot hold is refused.
        double v = 0;
        const DecimalCheck check = BillMath::ReadEntered(typed, column(f), &v);
        QString refusal = BillMath::AmountRefusal(check, caption(f));
        // The resulting amount is checked before anything is stored. A quantity and a price that
        // each fit can still make an amount too large for two places, and then the new value is
        // refused.
        if (refusal.isEmpty() && check == DecimalOk) {
            const Line &line = m_rows[index.row()];
            const double amount = BillMath::LineAmount(f == sl ? QVariant(v) : line[sl], f == dj ? QVariant(v) : line[dj]);
            if (!AmountFits(amount, 2))
                refusal = BillMath::AmountRefusal(DecimalOutOfRange, caption(je));
        }
        if (!refusal.isEmpty()) {
            emit valueRefused(refusal);
            return false;
        }
        // An emptied cell stores null rather than 0.
        return setValue(index.row(), f, check == DecimalEmpty ? QVariant() : QVariant(v));
    }
    if (f == je)
        return false;
    // Other fields are stored as typed; text() trims them on reading.
    return setValue(index.row(), f, typed);
}

Qt::ItemFlags TBillLines::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (fieldOfColumn(index.column()) == je)
        return Qt::ItemIsEnabled; // the amount is made, never typed, and takes no focus
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_readOnly)
        fl |= Qt::ItemIsEditable;
    return fl;
}

QVariant TBillLines::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole && section == m_open ? QVariant(QStringLiteral("*")) : QVariant();
    if (section < 0 || section >= columnCount())
        return QVariant();
    const Field f = fieldOfColumn(section);
    if (role == Qt::DisplayRole)
        return caption(f);
    if (role == TGirdStorage::NameRole)
        return QStringLiteral("gd_list") + fieldName(f);
    if (role == TGirdStorage::HiddenWidthRole)
        return column(f).width;
    return QVariant();
}

// ---- the grid's editors --------------------------------------------------------------------------

bool TLineDelegate::hasPicker(TBillLines::Field field)
{
    return field == TBillLines::spcode || field == TBillLines::spxh || field == TBillLines::sppp
           || field == TBillLines::spdw;
}

QWidget *TLineDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The default editor is kept. For quantity and price a line editor also gets a validator built
    // from the column's stored format.
    QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
    auto *edit = qobject_cast<QLineEdit *>(w);
    const TBillLines::Field f = TBillLines::fieldOfColumn(index.column());
    if (edit && (f == TBillLines::sl || f == TBillLines::dj))
        edit->setValidator(new TDecimalValidator(TBillLines::column(f).stored, false, edit));
    if (!edit || !hasPicker(f))
        return w;
    QAction *button = edit->addAction(PickerIcon(edit), QLineEdit::TrailingPosition);
    // The name starts with "gd_list", which eventFilter looks for to trigger the button from a
    // picker key.
    button->setObjectName(QStringLiteral("gd_list") + TBillLines::fieldName(f) + QStringLiteral("Button"));
    auto *self = const_cast<TLineDelegate *>(this);
    QObject::connect(button, &QAction::triggered, self, [self, edit, f] {
        // The typed text is dropped: the picker decides the cell. The editor is closed once:
        // the picker taking the focus from it must not close it a second time.
        edit->removeEventFilter(self);
        emit self->closeEditor(edit, QAbstractItemDelegate::NoHint);
        emit self->pickRequested(f);
    });
    return w;
}

bool TLineDelegate::eventFilter(QObject *object, QEvent *event)
{
    // A picker key in an editor triggers the first direct child action named with the "gd_list"
    // prefix. An editor without such an action passes the key on.
    if (event->type() == QEvent::KeyPress && IsPickerKey(static_cast<QKeyEvent *>(event))) {
        const QList<QAction *> actions = object->findChildren<QAction *>(Qt::FindDirectChildrenOnly);
        for (QAction *a : actions)
            if (a->objectName().startsWith(QLatin1String("gd_list"))) {
                a->trigger();
                return true;
            }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void TLineDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // isModified is false until the user types, so an editor left untouched writes nothing and
    // emits no change.
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && !edit->isModified())
        return; // an editor left untouched changes nothing
    QStyledItemDelegate::setModelData(editor, model, index);
}

// ---- the grid's keys -------------------------------------------------------------------------------

QModelIndex TLineGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Tab and Backtab go through stepFrom; every other move is the base's.
    if (action != MoveNext && action != MovePrevious)
        return TTypingGrid::moveCursor(action, modifiers);
    return stepFrom(currentIndex(), action == MoveNext ? 1 : -1);
}

void TLineGrid::commitData(QWidget *editor)
{
    // The outer value comes back afterwards, so a nested commit does not clear the marker while an
    // outer one is still running.
    QWidget *outer = m_committing;
    m_committing = editor;
    TTypingGrid::commitData(editor);
    m_committing = outer;
}

void TLineGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A typed text can move the current cell (a product code goes on to the unit), and moving it
    // closes the open editor: the editor is closed once, by whoever handed its text over.
    if (editor && editor == m_committing)
        return;
    const bool onward = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    const bool forward = hint == QAbstractItemDelegate::EditNextItem;
    // With no editable cell left in that direction, the editor closes without a hint and focus
    // leaves the grid to the next or previous widget.
    if (onward && !stepFrom(currentIndex(), forward ? 1 : -1).isValid()) {
        TTypingGrid::closeEditor(editor, QAbstractItemDelegate::NoHint);
        setFocus(Qt::OtherFocusReason);
        QAbstractScrollArea::focusNextPrevChild(forward);
        return;
    }
    TTypingGrid::closeEditor(editor, hint);
}

QModelIndex TLineGrid::stepFrom(const QModelIndex &from, int step) const
{
    const QAbstractItemModel *m = model();
    if (!m || !from.isValid())
        return QModelIndex();
    const QHeaderView *h = horizontalHeader();
    const int columns = m->columnCount();
    int row = from.row();
    // Steps follow the header's visual order, so moved columns are walked as shown. Passing an
    // edge wraps to the start of the next row or the end of the previous one.
    int visual = h->visualIndex(from.column());
    // The guard bounds the walk to one pass over all cells, so a grid without an editable cell
    // ends with an invalid index.
    for (int guard = m->rowCount() * columns; guard >= 0; --guard) {
        visual += step;
        if (visual < 0 || visual >= columns) {
            row += step;
            visual = step > 0 ? 0 : columns - 1;
        }
        if (row < 0 || row >= m->rowCount())
            return QModelIndex();
        const int column = h->logicalIndex(visual);
        const QModelIndex i = m->index(row, column);
        // Hidden and non-editable cells are skipped, the amount among them; in read-only mode no
        // cell is editable, so every step is invalid.
        if (!isColumnHidden(column) && (i.flags() & Qt::ItemIsEditable))
            return i;
    }
    return QModelIndex();
}
