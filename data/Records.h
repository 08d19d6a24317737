#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// One description per record type that a list window shows: its columns feed the grid, the print
// band's fields and the default printed template; its SELECT head and table feed the list. Plain
// data, no widgets.
namespace Records {

// How a column's value is shown and printed.
enum class Format {
    Text,
    Check,    // a check box in the grid, 是/否 in print
    Date,     // the date alone
    Money,    // two places, right-aligned
    Quantity, // up to two places, right-aligned
    Price,    // up to four places without trailing zeros; prints as money
};

struct Column
{
    const char *field;
    const char *caption;  // UTF-8
    const char *gridName; // the grid column's name; nullptr for a field only the print band carries
    int width;            // in the grid
    Format format;
    bool printed; // among the default template's columns
    bool whole;   // printed on one line (codes, numbers, phones, marks); otherwise a text wraps
    // Numbers that are entered: the places a typed or picked value keeps while it is entered (the
    // amount made from it reads them all), and the places its column stores. -1 for the others.
    int kept = -1;
    int stored = -1;
};

struct RecordType
{
    const char *formKey; // WindowKeys
    const char *tableName;
    const char *selectHead; // the list's "select ... from ..."; the filter and order follow it
    const char *orderBy;
    const char *editSelect; // the edit dialog's one row, by autoid; empty for a list without one
    QVector<Column> columns; // in the grid's order
    // The print band's fields in its order: "field" takes the column's caption, "field=" has none.
    QStringList printFields;
    // The default template: its code, its name in the chooser, its printed title and subtitle.
    const char *templateCode;
    const char *templateName;
    const char *title;
    const char *subtitle;
};

// Every record type with a default template, in the order a new database stores them; the
// delivery note (WindowKeys::Bill) has a template of its own and no list.
const QVector<const RecordType *> &All();

// The lines of a bill (tRKDetail), every field in the table's order: the bill window's line
// grid, its print band "明细字段", the delivery note's default template and the save all read it.
// The key and the bill number have no caption and no grid column.
const RecordType &BillLines();

// A number of an entered column as the line holds it (its kept places) and as its column stores
// it (its stored places). The one place where an entered number is rounded.
double Kept(const Column &c, double value);
double Stored(const Column &c, double value);

// The description of a window by its key (WindowKeys); null for a window without one.
const RecordType *find(const QString &formKey);
// The description of a window that has one (a key without one is a slip: asserted, and an empty
// description stands in).
const RecordType &byKey(const char *formKey);

QString caption(const Column &c);
const Column *column(const RecordType &r, const QString &field);

// The print band "报表字段": "field=caption" entries in the band's order, and the fields that hold
// numbers (with their places, -1 for as many as stored), dates and checks.
struct PrintFields
{
    QStringList entries;
    QHash<QString, int> numbers;
    QStringList dates;
    QStringList checks;
};
PrintFields printFields(const RecordType &r);

// The side tree of a list's classes: every class not stopped under a root row named rootName
// that stands for "no class chosen"; no root when there are no classes.
QString classTreeSelect(const QString &classTable, const QString &rootName);

// The statements the list and edit bases build from a table's names (checked identifiers).
// The row of a table that holds a code (bound: the code).
QString codeOwnerSelect(const QString &table);
// The delete of one row by its key (bound: the key), followed by a guard's conditions.
QString deleteByKey(const QString &table, const QString &key, const QString &guard);
// The condition that a row's class lies in a class's subtree (bound: the class's tree id, then '%').
QString subtreeCondition(const QString &column, const QString &classTable);
// The guard that keeps a class with children or with records that use it (bound: the key twice).
QString childlessGuard(const QString &childTable, const QString &referTable, const QString &referField);

} // namespace Records
