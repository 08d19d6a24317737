#pragma once
#include "Bill.h"
#include "DM.h"
#include "Editors.h"
#include "Records.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVariant>
#include <QVector>

// The lines of the bill shown (its dst_Detail): held in memory while the bill is entered and
// never written back by the model; the save rewrites them with its own statements.
//
// One line at a time may be open for editing, as a new line or as a changed one, until it is
// posted (it needs a product name) or cancelled (a new line goes, a changed one is restored).
class TBillLines : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Stored columns, in the order of tRKDetail and of their description (Records::BillLines());
    // the grid shows them from spcode on.
    enum Field { autoid, BillNo, spcode, spname, spxh, sppp, spdw, sl, dj, je, memo, FieldCount };
    static const int FirstShown = spcode;

    explicit TBillLines(QObject *parent = nullptr);

    static const Records::Column &column(Field f); // the field's description
    static QString fieldName(Field f);
    static QString caption(Field f);
    static int columnOf(Field f) { return int(f) - FirstShown; }
    static Field fieldOfColumn(int column) { return Field(column + FirstShown); }

    void load(const QVector<BillLine> &lines, const QString &billNo); // replaces every line; none is open
    // The same bill's lines read again (after a save): where the count holds, only the cells that
    // differ change, so the views keep their current cell, selection and scroll; else as load().
    void readAgain(const QVector<BillLine> &lines, const QString &billNo);
    void clear();
    int count() const { return m_rows.size(); }
    // The lines of the bill: all but a new line that has no product name yet, which leaving the
    // grid would remove.
    int realCount() const;
    // A new line still open as it was added: nothing typed or picked into it. It stands for the
    // next line; leaving it or saving drops it without a word.
    bool isUntouchedNew(int row) const;
    QVector<BillLine> lines() const; // as they stand, the open line included

    QVariant value(int row, Field f) const;
    QString text(int row, Field f) const; // trimmed, "" for NULL
    // Opens the line for editing and sets the field; a quantity or price also makes the amount.
    bool setValue(int row, Field f, const QVariant &value);

    int appendLine(const QString &billNo); // a new open line; its row
    void edit(int row);                     // opens a line that is not open yet
    int openRow() const { return m_open; }  // -1 when no line is open
    bool openIsNew() const { return m_openIsNew; }
    bool post();   // false, the line kept open, when its product name is empty
    void cancel(); // a new line is removed, a changed one restored
    void removeLine(int row);

    // A product row (code, name, spxh, sppp, spdw, lsj) into the line: its price, no quantity.
    void fillProduct(int row, const DbResult &products, int product);
    // One posted line per product, after an open line without a name goes (a named one is
    // posted); the first new line's row, -1 when there were no products. The lines come in one
    // insert with one linesChanged, however many there are.
    int appendProducts(const DbResult &products, const QString &billNo);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Footer summaries.
    double sumQuantity() const;
    qint64 sumAmountCents() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void linesChanged(); // any change that moves the footer sums
    // A cell typed by the user, handed to the window instead of being stored as it is.
    void cellTyped(int row, TBillLines::Field field, const QString &text);
    // A typed quantity or price that was not taken, with the message that says why.
    void valueRefused(const QString &message);

private:
    using Line = QVector<QVariant>;
    static Line lineOf(const BillLine &l, const QString &billNo);
    static QString textOf(const QVariant &v); // trimmed, "" for NULL
    static void fillLine(Line *line, const BillLine &l, const QString &billNo);
    static void putProduct(Line &line, const DbResult &products, int product);
    void changed(); // linesChanged, held back while appendProducts works

    QVector<Line> m_rows;
    bool m_holdChanged = false;
    int m_open = -1;
    bool m_openIsNew = false;
    Line m_backup;
    bool m_readOnly = true;
};

// The editors of the line grid: quantity and price take only numbers; the cells whose values come
// from a picker carry the picker's button, which asks the window for the pick.
class TLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static bool hasPicker(TBillLines::Field field); // the cells whose values come from a picker

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

signals:
    void pickRequested(TBillLines::Field field);

protected:
    // F4 or Alt+Down in a cell being typed opens its picker, as its button does.
    bool eventFilter(QObject *object, QEvent *event) override;
};

// The line grid. Tab and Enter go from cell to cell over the cells that take input (not the amount)
// and, past the last cell of the last line (or before the first), on to the window's other
// controls, so a bill is typed and saved without the mouse.
class TLineGrid : public TTypingGrid
{
public:
    using TTypingGrid::TTypingGrid;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // The next cell in visual order that takes input; invalid past either end of the grid.
    QModelIndex stepFrom(const QModelIndex &from, int step) const;

    QWidget *m_committing = nullptr; // the editor whose text is being handed to the lines
};
