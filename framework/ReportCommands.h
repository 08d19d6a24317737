#pragma once
#include "ReportData.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>

class DbResult;
class QMenu;
class QToolButton;
class QWidget;

// The report commands of a window that prints (the flat and tree lists, the bill queries and the
// bill window): print, design, upload and download of its templates, with the window's report
// variables and band sources. The window keeps its own RightCode, ModuleName, FormCode and
// ReportCode; this object reads them when a command runs and sets ReportCode when one chooses.
class TReportCommands : public QObject
{
    Q_OBJECT
public:
    TReportCommands(QWidget *host, const QString &RightCode, const QString &ModuleName, const QString &FormCode,
                    QString &ReportCode);
    // The report engine's notices, questions and file choices go through the program's prompter.
    static void routeEngineToPrompter();

    // What the window provides: its printed data set (open, rows), its variable operations and,
    // where the window has one, the grid's multiple-row selection switch.
    std::function<bool()> DataOpen;
    std::function<int()> DataCount;
    std::function<void()> DefineVariables;
    std::function<void()> SetVariables;
    std::function<void(bool on)> MultiSelect;
    // The print's name, which the print queue lists and the PDF carries as its title: the window's
    // caption unless the window names it (the bill window adds the bill's number).
    std::function<QString()> PrintName;

    // The band sources ("field=caption" entries, an empty caption offering the column to no
    // template). Numbers (field -> digits after the point, -1 as they stand) and dates are handed
    // over as numbers and dates whatever the engine's driver returned; a number with its digits
    // fixed (an amount, a quantity) that is NULL as 0. Check fields (the grid's check boxes, ticked
    // for 1) are handed over as yes or no, so they print 是 or 否.
    struct Formats
    {
        Formats(QHash<QString, int> numbers = {}, QStringList dates = {}, QStringList checks = {})
            : Numbers(std::move(numbers)), Dates(std::move(dates)), Checks(std::move(checks))
        {
        }
        QHash<QString, int> Numbers;
        QStringList Dates;
        QStringList Checks;
    };
    // Over the rows of a query result that the window holds.
    void setResultBand(bool detail, const QString &alias, const QStringList &entries,
                       std::function<const DbResult &()> rows, const Formats &formats = {});
    // Over any rows: their count and a field's raw value.
    void setBand(bool detail, const QString &alias, const QStringList &entries, std::function<int()> count,
                 std::function<QVariant(int row, const QString &field)> raw, const Formats &formats = {});
    static QVector<ReportColumn> columnsOf(const QStringList &entries, const Formats &formats);

    // The report's variables (category "报表变量"), in the order they were added.
    const ReportData &report() const { return m_report; }
    void ClearVariables();
    void SetVariable(const QString &name, const QString &value); // an unknown name is added
    // The variables of the lists and the bill queries, and those of the bill window.
    void DefineListVariables();
    void SetListVariables();
    void DefineBillVariables();
    void SetBillVariables();

    // What the engine gets: the variables and the bands over the window's current rows.
    ReportData reportData() const;

    // The pop-up menu of btn_Report: "报表打印" (btn_Print), ["报表导出" (btn_Export),] a break,
    // "报表设计" (btn_Design), a break, "报表上传" (btn_Up), "报表下载" (btn_Down). Its entries run
    // the window's slots btn_PrintClick, btn_ExportClick, btn_DesignClick, btn_UpClick and
    // btn_DownClick; a click on the button itself runs the slot clickSlot.
    QMenu *addMenu(QToolButton *button, const QString &menuName, bool withExport, const char *clickSlot);

    void Print();
    void Design();
    void Upload();
    void DownloadReport(int Mode); // 0 silent, for print and design; 1 the download command

private:
    bool allowed(const QString &operation); // the right RightCode + operation, or its message
    bool CheckFresh();                      // false: the command ends
    // A band source: the raw value of (row, column) is read through the reader made when the
    // band is handed over, so that it sees the window's rows of that moment.
    struct BandSource
    {
        QString alias;
        QVector<ReportColumn> columns;
        QVector<int> kinds; // of each column: 0 as read, 1 number, 2 date, 3 check
        std::function<int()> count;
        std::function<std::function<QVariant(int row, int column)>()> reader;
    };
    void setSource(bool detail, BandSource source, const QStringList &entries, const Formats &formats);
    static ReportBand buildBand(const BandSource &source);

    QWidget *m_host;
    const QString &m_rightCode;
    const QString &m_moduleName;
    const QString &m_formCode;
    QString &m_reportCode;
    ReportData m_report;
    BandSource m_master;
    BandSource m_detail;
};
