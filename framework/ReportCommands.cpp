/*
 * Runs a printing window's report commands against the template store and the local cache, and
 * turns the window's rows into the bands the report engine reads. Print, Design and Upload check
 * the right first, then let the form's defaults or the template chooser set ReportCode, and
 * CheckFresh downloads the cached file when it is absent or older than the stored version. Band
 * sources keep a count and a reader factory. reportData calls buildBand on each, so every print or
 * design sees the rows the window holds at that moment, converted per column kind.
 */
#include "ReportCommands.h"

#include "DM.h"
#include "Global.h"
#include "Msg.h"
#include "Prompt.h"
#include "ReportEngine.h"
#include "ReportGL.h"
#include "ReportStore.h"
#include "TemplateStore.h"
#include "Rights.h"
#include "UpReport.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <cmath>

namespace {
const QString CrCr = QStringLiteral("\r\r");
const QString NoDataText = NoCurrentDataText;
const QString SampleCompany = QStringLiteral("Norvale软件");
const QString SampleOperator = QStringLiteral("张三");

// A number held as one that its text would read back as the same double (a float's shortest text
// would not); *ok then.
bool exactNumber(const QVariant &v, bool *ok)
{
    // Only doubles and the integer types count; anything else, such as a string or a date, returns
    // false and leaves *ok for the caller's text parse. A NaN or infinite double sets *ok false as
    // well, so the caller parses its text instead.
    switch (v.typeId()) {
    case QMetaType::Double:
        *ok = std::isfinite(v.toDouble());
        return *ok;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        *ok = true;
        return true;
    default:
        return false;
    }
}

// Puts the grid's multiple-row selection back however the preview ends.
class MultiSelectOff
{
public:
    explicit MultiSelectOff(const std::function<void(bool)> &sw)
        : m_switch(sw)
    {
        // An empty switch makes both the constructor and the destructor do nothing.
        if (m_switch)
            m_switch(false);
    }
    ~MultiSelectOff()
    {
        if (m_switch)
            m_switch(true);
    }

private:
    const std::function<void(bool)> &m_switch;
};
}

// The four strings are held by reference, so they must outlive this object; ReportCode is written
// back whenever a command picks a template.
TReportCommands::TReportCommands(QWidget *host, const QString &RightCode, const QString &ModuleName,
                                 const QString &FormCode, QString &ReportCode)
    : QObject(host)
    , m_host(host)
    , m_rightCode(RightCode)
    , m_moduleName(ModuleName)
    , m_formCode(FormCode)
    , m_reportCode(ReportCode)
{
    setObjectName(QStringLiteral("rmrpt_List"));
    routeEngineToPrompter();
}

void TReportCommands::routeEngineToPrompter()
{
    // The hooks go through the engine's static setters, so they apply to every window, and each
    // new TReportCommands installs them again.
    ReportEngine::setMessageHook([](QWidget *parent, const QString &text) { Msg::info(text, parent); });
    ReportEngine::setQuestionHook([](QWidget *parent, const QString &text) { return Msg::ask(text, parent); });
    ReportEngine::setSaveFileHook([](QWidget *parent, const QString &caption, const QString &folder,
                                     const QString &fileName, const QString &filter) {
        FileChoice choice; // the designer saves with its own button: no overwrite question here
        choice.Save = true;
        choice.DialogName = QStringLiteral("dlg_SaveReport");
        choice.Caption = caption;
        choice.Folder = folder;
        choice.FileName = fileName;
        choice.Suffix = QStringLiteral("rmf");
        choice.Filter = filter;
        return Prompt::chooseFile(parent, choice);
    });
}

// ---- band sources --------------------------------------------------------------------------------

QVector<ReportColumn> TReportCommands::columnsOf(const QStringList &entries, const Formats &formats)
{
    QVector<ReportColumn> columns;
    columns.reserve(entries.size());
    for (const QString &e : entries) {
        // Splits at the first '=': "qty=Count" gives field qty and caption Count, a bare "qty" an
        // empty caption, and "a=b=c" field a with caption b=c.
        const int eq = e.indexOf(QLatin1Char('='));
        ReportColumn c;
        c.field = eq < 0 ? e : e.left(eq);
        c.caption = eq < 0 ? QString() : e.mid(eq + 1);
        // Digits come from Numbers by exact field name; a field not listed gets -1, meaning the
        // value stands as it is.
        c.decimals = formats.Numbers.value(c.field, -1);
        columns << c;
    }
    return columns;
}

void TReportCommands::setSource(bool detail, BandSource source, const QStringList &entries, const Formats &formats)
{
    source.columns = columnsOf(entries, formats);
    // One kind per column, in column order. The tests run in this order, so a field listed both as
    // a number and a date is a number. Numbers and Dates match the field's case exactly; Checks
    // ignore case.
    for (const ReportColumn &c : std::as_const(source.columns))
        source.kinds << (formats.Numbers.contains(c.field)                        ? 1
                         : formats.Dates.contains(c.field)                        ? 2
                         : formats.Checks.contains(c.field, Qt::CaseInsensitive) ? 3
                                                                                  : 0);
    (detail ? m_detail : m_master) = std::move(source);
}

void TReportCommands::setResultBand(bool detail, const QString &alias, const QStringList &entries,
                                    std::function<const DbResult &()> rows, const Formats &formats)
{
    BandSource s;
    s.alias = alias;
    // Both count and reader call rows() when they run, not now, so they follow whatever result the
    // window holds at print time.
    s.count = [rows] { return rows().size(); };
    const QVector<ReportColumn> columns = columnsOf(entries, formats);
    s.reader = [rows, columns]() -> std::function<QVariant(int, int)> {
        // The result columns are looked up once per hand-over; the rows are read where they are.
        const DbResult *result = &rows();
        // Each field's column index in the result is resolved once per reader; a column beyond
        // this list reads with index -1.
        QVector<int> at;
        for (const ReportColumn &c : columns)
            at << result->column(c.field);
        return [result, at](int row, int column) { return result->value(row, at.value(column, -1)); };
    };
    setSource(detail, std::move(s), entries, formats);
}

void TReportCommands::setBand(bool detail, const QString &alias, const QStringList &entries, std::function<int()> count,
                              std::function<QVariant(int, const QString &)> raw, const Formats &formats)
{
    BandSource s;
    s.alias = alias;
    s.count = std::move(count);
    QStringList fields;
    for (const ReportColumn &c : columnsOf(entries, formats))
        fields << c.field;
    s.reader = [raw, fields]() -> std::function<QVariant(int, int)> {
        // The column index is turned back into its field name; an index past the list passes an
        // empty name to raw.
        return [raw, fields](int row, int column) { return raw(row, fields.value(column)); };
    };
    setSource(detail, std::move(s), entries, formats);
}

ReportBand TReportCommands::buildBand(const BandSource &source)
{
    ReportBand band;
    band.alias = source.alias;
    band.columns = source.columns;
    // A source that was never given a count builds a band with its columns but no rows and no
    // value reader.
    if (!source.count)
        return band;
    band.rowCount = source.count();
    // The reader is made here, once per built band, so a result reader resolves its column indexes
    // against the rows of this moment.
    const auto read = source.reader();
    const QVector<int> kinds = source.kinds;
    const QVector<ReportColumn> columns = source.columns;
    band.value = [read, kinds, columns](int row, int column) -> QVariant {
        const QVariant v = read(row, column);
        const int kind = kinds.value(column);
        // Checks are tested before NULL: NULL, "0" or anything but "1" after trimming becomes
        // false, and " 1" becomes true.
        if (kind == 3)
            return v.toString().trimmed() == QLatin1String("1");
        if (v.isNull())
            return kind == 1 && columns[column].decimals >= 0 ? QVariant(0.0) : QVariant();
        switch (kind) {
        case 1: {
            bool ok = false;
            // Integers and finite doubles are taken as they are; anything else is parsed from its
            // trimmed text, and text that is no number is handed over unchanged. For example "
            // 12.345" with 2 digits parses to 12.345 and is then rounded by RoundFloat to 2
            // places.
            const double d = exactNumber(v, &ok) ? v.toDouble() : v.toString().trimmed().toDouble(&ok);
            if (!ok)
                return v;
            const int digits = columns[column].decimals;
            return digits >= 0 ? RoundFloat(digits, d) : d;
        }
        case 2: {
            const QDateTime t = DbResult::dateTimeOf(v);
            // A value that does not read as a date and time is handed over as it came.
            return t.isValid() ? QVariant(t) : v;
        }
        default:
            return v;
        }
    };
    return band;
}

ReportData TReportCommands::reportData() const
{
    // Starts from a copy of the variables set so far and rebuilds both bands on each call, so
    // SetVariables or DefineVariables must run before it for their values to reach the engine.
    ReportData data = m_report;
    data.title = PrintName ? PrintName() : m_host->windowTitle();
    data.master = buildBand(m_master);
    data.detail = buildBand(m_detail);
    return data;
}

// ---- variables -----------------------------------------------------------------------------------

void TReportCommands::ClearVariables()
{
    // The category is reset along with the list, so each Define call starts from nothing.
    m_report.variables.clear();
    m_report.category = QStringLiteral("报表变量");
}

void TReportCommands::SetVariable(const QString &name, const QString &value)
{
    // Linear search by exact, case-sensitive name: an existing variable keeps its place and takes
    // the new value, and a new one goes at the end.
    for (auto &v : m_report.variables)
        if (v.first == name) {
            v.second = value;
            return;
        }
    m_report.variables.append({name, value});
}

void TReportCommands::DefineListVariables()
{
    ClearVariables();
    // Sample values for the designer to show; SetListVariables sets the same names to the real
    // ones.
    SetVariable(QStringLiteral("单位名称"), SampleCompany);
    SetVariable(QStringLiteral("操作员"), SampleOperator);
}

void TReportCommands::SetListVariables()
{
    // Plain texts: the engine prints variables exactly as given and never evaluates them.
    SetVariable(QStringLiteral("单位名称"), gCompanyName.trimmed());
    SetVariable(QStringLiteral("操作员"), gUserName.trimmed());
}

void TReportCommands::DefineBillVariables()
{
    ClearVariables();
    SetVariable(QStringLiteral("单位名称"), SampleCompany);
    SetVariable(QStringLiteral("单位地址"), QStringLiteral("上海市浦东新区世纪大道100号"));
    SetVariable(QStringLiteral("单位电话"), QStringLiteral("58881234"));
    SetVariable(QStringLiteral("单位传真"), QStringLiteral("58884321"));
    SetVariable(QStringLiteral("操作员"), SampleOperator);
    // Author takes the same real value in design and in print; only the other five are samples
    // here.
    SetVariable(QStringLiteral("Author"), gDefaultCompanyCaption.trimmed());
}

void TReportCommands::SetBillVariables()
{
    // The same six names as DefineBillVariables, each trimmed, so SetVariable overwrites every
    // sample in place.
    SetVariable(QStringLiteral("单位名称"), gCompanyName.trimmed());
    SetVariable(QStringLiteral("单位地址"), gCompanyAddress.trimmed());
    SetVariable(QStringLiteral("单位电话"), gCompanyPhone.trimmed());
    SetVariable(QStringLiteral("单位传真"), gCompanyFax.trimmed());
    SetVariable(QStringLiteral("操作员"), gUserName.trimmed());
    SetVariable(QStringLiteral("Author"), gDefaultCompanyCaption.trimmed());
}

// ---- the menu ------------------------------------------------------------------------------------

QMenu *TReportCommands::addMenu(QToolButton *button, const QString &menuName, bool withExport, const char *clickSlot)
{
    auto *menu = new QMenu(button);
    menu->setObjectName(menuName);
    QWidget *host = m_host;
    // Each action calls the host's slot by name through invokeMethod; the host is the connection's
    // context, so the connection ends with the window. The name pointers are captured, not copied,
    // and must outlive the menu, as string literals do.
    const auto entry = [menu, host](const char *name, const QString &caption, const char *slot) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, host, [host, slot] { QMetaObject::invokeMethod(host, slot); });
    };
    entry("btn_Print", QStringLiteral("报表打印"), "btn_PrintClick");
    if (withExport)
        entry("btn_Export", QStringLiteral("报表导出"), "btn_ExportClick");
    menu->addSeparator();
    entry("btn_Design", QStringLiteral("报表设计"), "btn_DesignClick");
    menu->addSeparator();
    entry("btn_Up", QStringLiteral("报表上传"), "btn_UpClick");
    entry("btn_Down", QStringLiteral("报表下载"), "btn_DownClick");
    button->setMenu(menu);
    // The arrow opens the menu and the face emits clicked, which runs clickSlot on the host.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    connect(button, &QToolButton::clicked, host, [host, clickSlot] { QMetaObject::invokeMethod(host, clickSlot); });
    return menu;
}

// ---- the commands --------------------------------------------------------------------------------

bool TReportCommands::allowed(const QString &operation)
{
    // The right's name is the trimmed RightCode with the operation appended; without that right
    // the user sees NoRightText and the command stops.
    if (HasRight(m_rightCode.trimmed() + operation))
        return true;
    Msg::info(NoRightText, m_host);
    return false;
}

void TReportCommands::Print()
{
    if (!allowed(Rights::Print))
        return;
    // A closed data set ends the command without a message here; an open one with no rows shows
    // NoDataText.
    if (!DataOpen())
        return;
    if (DataCount() == 0) {
        Msg::info(NoDataText, m_host);
        return;
    }
    const DbResult r = TemplateStore::DefaultsOf(m_formCode.trimmed());
    if (!r.ok) {
        Msg::info(ReadFailureLeadText + CrCr + r.error, m_host);
        return;
    }
    // Exactly one default template is printed without asking; none or several open the chooser
    // without its management buttons.
    if (r.size() == 1) {
        m_reportCode = r.text(0, QStringLiteral("code"));
    } else {
        QString code;
        if (!Tfm_ReportGL::Choose(m_host, m_moduleName, m_formCode, false, &code))
            return;
        m_reportCode = code;
    }
    // CheckFresh may download into the cache, so the cache file is looked up only after it.
    if (!CheckFresh())
        return;
    const QString file = ReportStore::CacheFile(m_reportCode.trimmed());
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return; // the download has said why
    // The real variable values are set just before reportData copies them.
    SetVariables();
    const MultiSelectOff off(MultiSelect);
    ReportEngine::preview(m_host, file, reportData());
}

void TReportCommands::Design()
{
    if (!allowed(Rights::Design))
        return;
    if (!DataOpen())
        return;
    QString code;
    // Only an administrator gets the chooser's management buttons here, which is where new
    // templates are created.
    if (!Tfm_ReportGL::Choose(m_host, m_moduleName, m_formCode, gIsAdmin, &code))
        return;
    m_reportCode = code;
    if (!CheckFresh())
        return;
    const QString file = ReportStore::CacheFile(m_reportCode.trimmed());
    // The designer gets the sample variables, not the real ones.
    DefineVariables();
    // Without a cache file the designer starts on a new, empty layout.
    ReportEngine::design(m_host, !file.isEmpty() && QFileInfo::exists(file) ? file : QString(), reportData(),
                         ReportStore::CacheFolder());
}

void TReportCommands::Upload()
{
    if (!allowed(Rights::Upload))
        return;
    // Templates are created in the design command's chooser; this one only replaces.
    QString chosen;
    if (!Tfm_ReportGL::Choose(m_host, m_moduleName, m_formCode, false, &chosen))
        return;
    m_reportCode = chosen;
    Tfm_UpReport dlg(m_host);
    const QString code = m_reportCode.trimmed();
    // An empty chosen code skips the edit setup, and the dialog shows as constructed.
    if (!code.isEmpty()) {
        dlg.edt_Code->setReadOnly(true);
        dlg.edt_Name->setReadOnly(true);
        // A failed read ends the command before the dialog shows; an empty result still opens the
        // edit dialog with code and name locked but no row loaded.
        const DbResult r = TemplateStore::OfCode(code);
        if (!r.ok) {
            Msg::info(ReadFailureLeadText + CrCr + r.error, m_host);
            return;
        }
        dlg.setWindowTitle(QStringLiteral("报表上传(编辑)"));
        dlg.UploadMode = 2;
        dlg.FrmName = m_formCode.trimmed();
        if (!r.isEmpty()) {
            dlg.LoadRow(r, 0);
            // Hidden, so that the flags are written back as they are.
            dlg.chk_Defalut->hide();
            dlg.chk_Stop->hide();
        }
        // ClickFocus keeps the locked code and name out of the Tab order.
        dlg.edt_Code->setFocusPolicy(Qt::ClickFocus);
        dlg.edt_Name->setFocusPolicy(Qt::ClickFocus);
    }
    dlg.showModal();
}

void TReportCommands::DownloadReport(int Mode)
{
    // Mode 1 lets the user choose and stores the choice in ReportCode; mode 0 downloads whatever
    // ReportCode already holds.
    if (Mode == 1) {
        QString code;
        if (!Tfm_ReportGL::Choose(m_host, m_moduleName, m_formCode, false, &code))
            return;
        m_reportCode = code.trimmed();
    }
    const QString code = m_reportCode.trimmed();
    if (code.isEmpty()) {
        Msg::info(ReportStore::EmptyCodeText, m_host);
        return;
    }
    if (!ReportStore::IsValidCode(code)) {
        Msg::info(ReportStore::InvalidCodeText, m_host);
        return;
    }
    const DbResult r = TemplateStore::FileOf(code);
    if (!r.ok) {
        Msg::info(ReadFailureLeadText + CrCr + r.error, m_host);
        return;
    }
    // A row whose REPORT content is NULL counts as never uploaded, the same as no row at all.
    if (r.isEmpty() || r.value(0, QStringLiteral("REPORT")).isNull()) {
        Msg::info(ReportStore::NotUploadedText(code), m_host);
        return;
    }
    // Only the download command asks for confirmation, and only once the template is known to have
    // a file.
    if (Mode == 1 && !Msg::ask(QStringLiteral("请确认是否下载模板文件"), m_host))
        return;
    // The version is read before the file is touched: a cache file and its key change together.
    qint64 version = 0;
    if (!ReportStore::ParseVersion(r.value(0, QStringLiteral("ver")), &version)) {
        Msg::info(ReportStore::BadVersionText(r.text(0, QStringLiteral("ver"))), m_host);
        return;
    }
    QString error;
    // StoreInCache is given the file and its version together; on failure its own error text is
    // shown as it is.
    if (!ReportStore::StoreInCache(code, r.value(0, QStringLiteral("REPORT")).toByteArray(), version, &error)) {
        Msg::info(error, m_host);
        return;
    }
    // Mode 0 succeeds silently, so Print or Design goes on.
    if (Mode == 1)
        Msg::info(QStringLiteral("报表下载成功!"), m_host);
}

bool TReportCommands::CheckFresh()
{
    const QString code = m_reportCode.trimmed();
    const QString file = ReportStore::CacheFile(code);
    // Anything but a file in its place (a pipe, a device, a folder) is no cached copy: the
    // download replaces it, or says why it cannot.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        // A failed download still returns true here: Print then finds no file and stops, while
        // Design opens an empty layout.
        DownloadReport(0);
        return true;
    }
    const DbResult r = TemplateStore::OfCode(code);
    if (!r.ok) {
        Msg::info(ReadFailureLeadText + CrCr + r.error, m_host);
        return false;
    }
    if (r.isEmpty()) {
        Msg::info(ReportStore::NotUploadedText(code), m_host);
        return false;
    }
    qint64 stored = 0;
    if (!ReportStore::ParseVersion(r.value(0, QStringLiteral("ver")), &stored)) {
        Msg::info(ReportStore::BadVersionText(r.text(0, QStringLiteral("ver"))), m_host);
        return false;
    }
    // Downloads only when the stored version is strictly newer: stored 5 against cached 4
    // downloads, while 5 against 5 keeps the cached file.
    if (stored > ReportStore::CachedVersion(code))
        DownloadReport(0);
    return true;
}
