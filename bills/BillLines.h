#pragma once
#include "DM.h"

#include <QAbstractTableModel>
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
    // Stored columns, in the order of tRKDetail; the grid shows them from spcode on.
    enum Field { autoid, BillNo, spcode, spname, spxh, sppp, spdw, sl, dj, je, memo, FieldCount };
    static const int FirstShown = spcode;

    explicit TBillLines(QObject *parent = nullptr);

    static QString fieldName(Field f);
    static QString caption(Field f);
    static int columnOf(Field f) { return int(f) - FirstShown; }
    static Field fieldOfColumn(int column) { return Field(column + FirstShown); }

    void load(const DbResult &rows); // replaces every line; none is open
    void clear();
    int count() const { return m_rows.size(); }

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
    QVector<Line> m_rows;
    int m_open = -1;
    bool m_openIsNew = false;
    Line m_backup;
    bool m_readOnly = true;
};
