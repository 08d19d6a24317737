#pragma once
#include <QHash>
#include <QWidget>

#include <functional>

class QTableView;
class TListModel;

// The summary row under a list grid: each summary text is drawn under its column and follows the
// column as it is resized, moved, hidden or scrolled. Summaries count or add up the listed rows.
class TGridFooter : public QWidget
{
    Q_OBJECT
public:
    TGridFooter(QTableView *view, TListModel *model, QWidget *parent = nullptr);

    // A row count under the column of that component name ("gd_Listcode"), in a display format
    // whose digit placeholders take the count ("0", "合计：0").
    void setCountSummary(const QString &columnName, const QString &format);
    // Any other summary (a sum) as a text the window computes over the listed rows: once when set
    // and again whenever the rows change (a load, inserted, removed or changed rows), never in a paint.
    void setTextSummary(const QString &columnName, std::function<QString()> text);
    void refreshSummaries();
    QString summaryText(const QString &columnName) const; // "" for a column without a summary

    static QString FormatCount(const QString &format, qint64 count);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTableView *m_view;
    TListModel *m_model;
    QHash<QString, QString> m_formats; // lower-case column name -> format
    QHash<QString, std::function<QString()>> m_texts; // lower-case column name -> text
    QHash<QString, QString> m_textValues;             // ... and what it gave at the last change
};
