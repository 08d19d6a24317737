#include "Editors.h"

#include "Global.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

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
    QDateEdit::keyPressEvent(event);
}

void TDateBox::mousePressEvent(QMouseEvent *event)
{
    // A blank box opens its calendar on today's month, not on the blank's.
    if (isBlank() && calendarWidget())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    QDateEdit::mousePressEvent(event);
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
