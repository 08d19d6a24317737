#pragma once
#include <QDateEdit>
#include <QTableView>
#include <QValidator>

class QIcon;
class QKeyEvent;

// F4 or Alt+Down: the keys that open a combo box's list, and so the picker of a box or cell that
// takes its value from a list window.
bool IsPickerKey(const QKeyEvent *event);

// The icon of a picker button beside a box. Its image files are read once for the program (again
// only when the widget's style changes), not once per box.
QIcon PickerIcon(const QWidget *box);

// A date box that can be blank. The blank is its minimum date, shown as nothing; every other date
// it can hold is a real one. Delete, or Backspace over the whole text, empties it.
class TDateBox : public QDateEdit
{
    Q_OBJECT
public:
    explicit TDateBox(QWidget *parent = nullptr);

    static const QDate Blank;
    QDate value() const;              // null when blank
    void setValue(const QDate &date); // a null date blanks the box
    bool isBlank() const { return date() <= Blank; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Accepts, as it is typed, exactly the numbers ParseDecimal reads for a numeric(18,Scale) column.
class TDecimalValidator : public QValidator
{
    Q_OBJECT
public:
    // Exact: the text may not have more decimals than the column holds (else they are rounded).
    TDecimalValidator(int Scale, bool Exact, QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;

private:
    int m_scale;
    bool m_exact;
};

// A table whose cells are typed into. A click on the current cell opens its editor at once: the
// view would first wait out a possible double click, and keys typed meanwhile would search the
// rows instead of going into the cell.
class TTypingGrid : public QTableView
{
public:
    using QTableView::QTableView;
    using QTableView::edit;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
};
