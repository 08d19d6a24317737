#include "Editors.h"

#include "Global.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>

bool IsPickerKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers m = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_F4 && m == Qt::NoModifier) || (event->key() == Qt::Key_Down && m == Qt::AltModifier);
}

namespace {
QPointer<QStyle> pickerIconStyle;
QIcon pickerIcon;
}

QIcon PickerIcon(const QWidget *box)
{
    if (pickerIconStyle != box->style()) {
        static const bool freedAtExit = (qAddPostRoutine([] { pickerIcon = QIcon(); }), true); // with the application
        Q_UNUSED(freedAtExit);
        pickerIconStyle = box->style();
        pickerIcon = pickerIconStyle->standardIcon(QStyle::SP_FileDialogContentsView);
    }
    return pickerIcon;
}

const QDate TDateBox::Blank(100, 1, 1);

TDateBox::TDateBox(QWidget *parent)
    : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(Blank);
    setSpecialValueText(QStringLiteral(" "));
    setDate(Blank);
}

void TDateBox::childEvent(QChildEvent *event)
{
    // The calendar popup is made the first time it is needed, not with every box: its window and
    // the calendar in it are watched from their making.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QDateEdit::childEvent(event);
}

QDate TDateBox::value() const
{
    return isBlank() ? QDate() : date();
}

void TDateBox::setValue(const QDate &date)
{
    setDate(date.isValid() && date > Blank ? date : Blank);
}

void TDateBox::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && !isReadOnly()
        && (event->key() == Qt::Key_Delete || lineEdit()->selectedText() == lineEdit()->text() || isBlank())) {
        setDate(Blank);
        return;
    }
    const QString typed = event->text();
    if (isBlank() && !isReadOnly() && typed.size() == 1 && typed.at(0).isDigit()) {
        // The blank box shows no sections to type into: start from today with the year selected.
        setDate(QDate::currentDate());
        setCurrentSection(QDateTimeEdit::YearSection);
        lineEdit()->setSelection(0, 4);
    } else if (typed == QLatin1String("-") || typed == QLatin1String("/") || typed == QLatin1String(".")) {
        // A full year or month has already moved on to the next part: the separator typed after it
        // must not skip that part as well.
        const QString text = lineEdit()->text();
        const int at = lineEdit()->hasSelectedText() ? lineEdit()->selectionStart() : lineEdit()->cursorPosition();
        if (at > 0 && at <= text.size() && text.at(at - 1) == QLatin1Char('-')) {
            event->accept();
            return;
        }
    }
    QDateEdit::keyPressEvent(event);
}

void TDateBox::mousePressEvent(QMouseEvent *event)
{
    // A blank box opens its calendar on today's month, not on the blank's.
    if (isBlank() && calendarWidget())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    QDateEdit::mousePressEvent(event);
}

bool TDateBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded && watched->parent() == this) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
    // However the calendar opens (mouse or keyboard), a blank box shows today's month.
    if (event->type() == QEvent::Show && isBlank())
        if (auto *calendar = qobject_cast<QCalendarWidget *>(watched)) {
            const QDate today = QDate::currentDate();
            calendar->setCurrentPage(today.year(), today.month());
        }
    return QDateEdit::eventFilter(watched, event);
}

TDecimalValidator::TDecimalValidator(int Scale, bool Exact, QObject *parent)
    : QValidator(parent)
    , m_scale(Scale)
    , m_exact(Exact)
{
}

QValidator::State TDecimalValidator::validate(QString &input, int &) const
{
    const QString t = input.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String(".") || t == QLatin1String("-."))
        return Intermediate;
    double v = 0;
    return ParseDecimal(t, m_scale, m_exact, &v) == DecimalOk ? Acceptable : Invalid;
}

bool TTypingGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (trigger == SelectedClicked)
        trigger = AllEditTriggers;
    return QTableView::edit(index, trigger, event);
}
