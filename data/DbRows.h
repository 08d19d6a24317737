#pragma once
#include <QHash>
#include <QMetaType>
#include <QSharedData>
#include <QString>
#include <QVariant>
#include <QVector>

#include <cstring>
#include <string>
#include <vector>

// The rows of a query result, held column by column in typed arrays instead of a QVariant per cell:
// whole numbers and dates as 64-bit integers, exact decimals (the text PostgreSQL hands back for a
// numeric) as scaled integers, floating numbers as doubles, texts as indexes into the column's
// texts, held one after another in one buffer (each distinct text once while they repeat). A
// value the typed forms cannot give back exactly keeps its column as QVariants.
// value() gives every cell back as the driver handed it, NULLs included.
class DbRows
{
    struct Data;

public:
    enum Kind { Empty, Integer, Real, Decimal, Text, DateTime, Date, Other };

    DbRows();
    int size() const { return d->count; }
    int count() const { return d->count; }
    bool isEmpty() const { return d->count == 0; }
    int columnCount() const { return int(d->columns.size()); }

    void setColumnCount(int columns);
    // The type the database declares for a column: a Double column may hand back exact decimal
    // texts (PostgreSQL numeric), held as scaled whole numbers when they read back the same.
    void setDeclaredType(int column, int metaType);
    void append(const QVector<QVariant> &row); // grows the columns to the row's size
    void push_back(const QVector<QVariant> &row) { append(row); }
    // Fills the rows cell by cell, as a query hands them over: set(column, value) for each column
    // of a row, then endRow(). The rows take their columns' count first (setColumnCount); a
    // column not set in a row holds NULL there.
    class Filler
    {
    public:
        explicit Filler(DbRows &rows);
        void reserve(int rows); // the row count when it is known beforehand
        void set(int column, const QVariant &value);
        // The same as set() with the value a reader holds without a QVariant: a whole number as a
        // qlonglong, a floating number as a double, a text (copied; the view may go after the call;
        // an empty view, null or not, is an empty text, never NULL).
        void setInteger(int column, qint64 value);
        // A whole number the driver hands over as Int, LongLong or ULongLong (metaType).
        void setWhole(int column, qint64 value, int metaType);
        void setReal(int column, double value);
        // A NULL as the reader's driver hands it over: null is that (null) QVariant, of the type
        // the driver gives the column's NULLs.
        void setNull(int column, const QVariant &null);
        void setText(int column, QStringView text);
        // A text in UTF-8, as the client libraries hold it; false, with nothing set, when the
        // bytes are not valid UTF-8 (the caller then decodes them as its driver would).
        bool setUtf8(int column, const char *bytes, qsizetype length);
        void endRow();

    private:
        qsizetype widen(const unsigned char *bytes, qsizetype length);
        Data *m_data;
        std::vector<char16_t> m_wide; // a text widened, reused from cell to cell
        // Per column, the UTF-8 bytes of the text last set by setUtf8() and its row: the same bytes
        // in the next row are the row above's text again, taken without widening them.
        struct LastUtf8
        {
            std::string bytes;
            size_t row = 0;
            bool set = false;
        };
        std::vector<LastUtf8> m_lastUtf8;
    };
    void clear();

    QVariant value(int row, int column) const; // invalid outside the rows
    bool isNull(int row, int column) const;
    Kind kind(int column) const { return column >= 0 && column < columnCount() ? d->columns[column].kind : Empty; }

    // Typed reads for the models.
    // exactCents(): true with *cents when the cell gives its cents without a text round trip
    // (NULL, whole numbers, decimals of up to two places, doubles within a billionth of a cent);
    // false when the caller must round the value's text itself.
    bool exactCents(int row, int column, qint64 *cents) const;
    // The stored text of a text cell, read in place (valid while the rows are unchanged); false for
    // NULL and for cells not held as text.
    bool textAt(int row, int column, QStringView *text) const;
    // true with *number when the cell is a whole, decimal or floating number, read as
    // QVariant::toDouble() reads the cell's value; false for NULL and anything else.
    bool numberAt(int row, int column, double *number) const;
    // true with *number when the cell is a whole number; false for NULL and anything else.
    bool integerAt(int row, int column, qint64 *number) const;
    static bool wholeCents(double value, qint64 *cents);
    // Sort keys of one column, computed once: for rows a and b, less(a, b) orders as
    // QVariant-by-QVariant ListLessThan would (NULL first, numbers by value, texts case-blind).
    class SortKeys
    {
    public:
        bool less(int a, int b) const;
        // Orders the rows [first, last) as a stable sort on less() would (up) or on less() turned
        // round (down), comparing numbers or texts directly where the column holds only those.
        // The rows are a QVector's: on bare pointers the library's merge hands the rest of every
        // run to memmove, which on rows already in runs (prices down a list in code order) made
        // the sort take 1.8 times as long.
        void sort(QVector<int>::iterator first, QVector<int>::iterator last, bool up) const;

    private:
        friend class DbRows;
        std::vector<char> m_class;  // 0 NULL, 1 number, 2 text
        std::vector<double> m_number;
        std::vector<int> m_rank;    // repeated texts: rank among the column's texts, equal when case-blind equal
        std::vector<QString> m_text; // values of a mixed column, as texts
        std::vector<QStringView> m_view; // texts that hardly repeat, or numbers and texts mixed, in the store
        bool m_numbersOnly = false;
        // A column of numbers without NULLs is ordered on the store's own cells (valid while the
        // rows are unchanged): floating numbers' bits, or whole and scaled numbers small enough
        // to order as their floating values do.
        const qint64 *m_cells = nullptr;
        bool m_realCells = false;
        bool cellLess(int a, int b) const;
    };
    SortKeys sortKeys(int column) const;
    static bool ListLessThan(const QVariant &a, const QVariant &b);

    // Row access in the shape of a vector of rows: rows[r][c], rows[r].size(), range-for.
    class Row
    {
    public:
        Row(const DbRows *rows, int row) : m_rows(rows), m_row(row) {}
        QVariant operator[](int column) const { return m_rows->value(m_row, column); }
        QVariant value(int column) const { return m_rows->value(m_row, column); }
        int size() const { return m_rows->columnCount(); }
        QVector<QVariant> toVector() const;
        operator QVector<QVariant>() const { return toVector(); }

    private:
        const DbRows *m_rows;
        int m_row;
    };
    class const_iterator
    {
    public:
        const_iterator(const DbRows *rows, int row) : m_rows(rows), m_row(row) {}
        Row operator*() const { return Row(m_rows, m_row); }
        const_iterator &operator++() { ++m_row; return *this; }
        bool operator!=(const const_iterator &o) const { return m_row != o.m_row; }
        bool operator==(const const_iterator &o) const { return m_row == o.m_row; }

    private:
        const DbRows *m_rows;
        int m_row;
    };
    Row operator[](int row) const { return Row(this, row); }
    Row at(int row) const { return Row(this, row); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, d->count); }
    QVector<QVector<QVariant>> toVector() const;
    bool operator==(const DbRows &other) const;
    bool operator!=(const DbRows &other) const { return !(*this == other); }

private:
    // An allocator whose vectors leave the elements they grow by unset, for buffers written
    // right after they grow.
    template <typename T>
    struct Unset : std::allocator<T>
    {
        template <typename U>
        struct rebind
        {
            using other = Unset<U>;
        };
        Unset() = default;
        template <typename U>
        Unset(const Unset<U> &) noexcept
        {
        }
        template <typename U>
        void construct(U *p) noexcept
        {
            ::new (static_cast<void *>(p)) U;
        }
        template <typename U, typename... Args>
        void construct(U *p, Args &&...args)
        {
            ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
        }
    };
    struct Column
    {
        Kind kind = Empty;
        int declared = QMetaType::UnknownType; // the database's type of the column
        int type = QMetaType::UnknownType;     // the driver's type of the values
        int nullType = QMetaType::UnknownType; // ... and of its NULLs
        int scale = 0;                        // Decimal: digits after the point
        int spec = 0;                         // DateTime: Qt::TimeSpec
        int offset = 0;                       // DateTime: offset from UTC for Qt::OffsetFromUTC
        std::vector<bool> nulls;
        std::vector<qint64> cells;   // Integer, Decimal, DateTime (wall-clock ms), Date (Julian day), Real (bits)
        std::vector<quint32> texts;  // Text: index of the row's text among the column's texts
        std::vector<char16_t, Unset<char16_t>> chars; // the column's texts, one after another...
        std::vector<size_t> starts;  // ...text i in chars[starts[i], starts[i + 1])
        // While texts repeat, each new one is looked up among the earlier ones: open addressing,
        // a bucket holds index + 1 (0: free), hashes[i] the hash of text i.
        bool lookup = true;
        std::vector<quint32> buckets;
        std::vector<size_t> hashes;
        size_t reserve = 0;            // rows expected, when known beforehand
        std::vector<QVariant> others;
    };
    static bool encode(const Column &c, const QVariant &v, qint64 *cell);
    static void start(Column &c, const QVariant &v, int rows);
    static QVariant decode(const Column &c, qint64 cell);
    static QVariant cellValue(const Column &c, int row);
    static void toOther(Column &c, int rows);
    static void put(Column &c, const QVariant &v);
    static void putNull(Column &c, const QVariant &null);
    static void putText(Column &c, QStringView text);
    static void keepText(Column &c, size_t start, bool likeAbove = true);
    static quint32 findOrAdd(Column &c, size_t start);
    static QStringView textOf(const Column &c, quint32 i);
    static void stopLookup(Column &c);

    struct Data : QSharedData
    {
        std::vector<Column> columns;
        int count = 0;
    };
    QSharedDataPointer<Data> d; // copies share the cells until one of them changes
};

// The cells a reader sets most, inline.
inline void DbRows::putNull(Column &c, const QVariant &null)
{
    if (c.nullType == QMetaType::UnknownType)
        c.nullType = null.typeId();
    c.nulls.push_back(true);
    switch (c.kind) {
    case Empty:
        break;
    case Text:
        c.texts.push_back(0);
        break;
    case Other:
        c.others.push_back(null);
        break;
    default:
        c.cells.push_back(0);
        break;
    }
}

inline void DbRows::Filler::setNull(int column, const QVariant &null)
{
    putNull(m_data->columns[size_t(column)], null);
}

inline void DbRows::Filler::setInteger(int column, qint64 value)
{
    Column &c = m_data->columns[size_t(column)];
    if (c.kind == Integer && c.type == QMetaType::LongLong) {
        c.nulls.push_back(false);
        c.cells.push_back(value);
        return;
    }
    put(c, QVariant(qlonglong(value)));
}

inline void DbRows::Filler::setReal(int column, double value)
{
    Column &c = m_data->columns[size_t(column)];
    if (c.kind == Real && c.type == QMetaType::Double) {
        qint64 cell;
        std::memcpy(&cell, &value, sizeof cell);
        c.nulls.push_back(false);
        c.cells.push_back(cell);
        return;
    }
    put(c, QVariant(value));
}
