// Report templates: the store and the workstation cache (freshness, download, linked caches), the
// chooser with its management commands, the upload dialog, and the print, design, upload and
// download commands of a flat list, a tree list, a bill query and the bill window on both engines
// (codes, versions and the cache write alone: tst_report_cache).
#include "AppPaths.h"
#include "BillWindows.h"
#include "Dept.h"
#include "Global.h"
#include "IniFile.h"
#include "LSDJCX.h"
#include "LSGLEdit.h"
#include "MasterDataWindows.h"
#include "Product.h"
#include "RecordSet.h"
#include "ReportEngine.h"
#include "ReportCommands.h"
#include "ReportDefaults.h"
#include "ReportEngine.h"
#include "ReportGL.h"
#include "ReportLayout.h"
#include "ReportStore.h"
#include "TestDb.h"
#include "UpReport.h"
#include "User.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryFile>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Message texts the program must show word for word: the refused-right notice, the no-data notice
// and the upload success notice.
const QString NoRight = QStringLiteral("对不起,您无该项操作权限!");
const QString NoData = QStringLiteral("对不起,当前无数据!");
const QString Uploaded = QStringLiteral("报表上传成功!");

// The notice for a template row that has no file, with the code inside the file name, e.g. "UsrT"
// gives "〔UsrT.rmf〕" in the text.
QString notUploaded(const QString &code)
{
    return QStringLiteral("对不起,报表文件〔%1.rmf〕未上传!").arg(code);
}

// A template file that the engine reads, told apart by its title.
QByteArray rmf(const QString &title)
{
    // Builds a list template through the engine's own default with a title and no columns, so two
    // titles give different bytes that both still read as templates.
    return ReportEngine::defaultListTemplate(title, {});
}

QVariant blob(const QByteArray &bytes)
{
    // A null array becomes a null QVariant of byte-array type, while an empty but non-null array
    // stays a value, so the two cases reach the insert as different things.
    return bytes.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
}

// One template row of a form; bytes null for a row without a file.
qint64 addTemplate(const QString &form, const QString &code, const QVariant &isDef, const QVariant &flag,
                   const QString &ver = QStringLiteral("1"), const QByteArray &bytes = rmf("T"))
{
    // Inserts one row and reads its AutoID back through RETURNING; the name is the code with a
    // suffix, so a later check can tell an untouched name, e.g. "UpA" becomes "UpA名".
    const DbResult r = fm_DM->query(QStringLiteral("INSERT INTO tReport (FrmName,code,name,ver,isDef,flag,REPORT)"
                                                   " VALUES (?,?,?,?,?,?,?) RETURNING AutoID"),
                                    {form, code, code + QStringLiteral("名"), ver, isDef, flag, blob(bytes)});
    if (!r.ok)
        qWarning("%s", qPrintable(r.error));
    // Returns -1 when the insert failed or returned nothing, which callers test with "> 0".
    return r.ok && !r.isEmpty() ? r.value(0, 0).toLongLong() : -1;
}

DbResult templateRow(const QString &code)
{
    // Every column of every row with that code, so callers can check the row count as well as its
    // fields.
    return fm_DM->query(QStringLiteral("SELECT * FROM tReport WHERE code=?"), {code});
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // The file is closed when f leaves scope, so the bytes are on disk once this returns.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every printed text fits its cell, measured as the layouter measures: on one line within the
// cell's width, or wrapped within its width and height. The texts that do not, with their pages.
QStringList overflows(const ReportLayout::Document &doc)
{
    // The paint device is a tiny image set to 72 dots per inch, 72 / 0.0254 ≈ 2834.6 rounded to
    // 2835 dots per metre, so font metrics come out in points, the unit of the layout's cells.
    QImage device(8, 8, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(qRound(72 / 0.0254));
    device.setDotsPerMeterY(qRound(72 / 0.0254));
    QStringList out;
    for (int p = 0; p < doc.pages.size(); ++p)
        for (const ReportLayout::Item &it : doc.pages[p].items) {
            const QString text = doc.text(it, p);
            if (text.isEmpty())
                continue;
            const ReportLayout::Style &style = doc.styles[it.style];
            const QFontMetricsF metrics(style.font, &device);
            // The usable room is the cell less its padding on both sides, in each direction.
            const double width = it.rect.width() - 2 * ReportLayout::CellPadX;
            const double height = it.rect.height() - 2 * ReportLayout::CellPadY;
            // Unwrapped text needs only its advance width; its needed height stays 0, so a single
            // line is checked against the width alone.
            QSizeF need(metrics.horizontalAdvance(text), 0);
            if (style.flags & Qt::TextWordWrap)
                need = metrics.boundingRect(QRectF(0, 0, width, 1e6), style.flags, text).size();
            // A hundredth of a point is allowed for rounding; each overflowing text is reported
            // with its page counted from 1 and both sizes to one decimal.
            if (need.width() > width + 0.01 || need.height() > height + 0.01)
                out << QStringLiteral("page %1: \"%2\" needs %3 x %4 pt, has %5 x %6")
                           .arg(p + 1)
                           .arg(text)
                           .arg(need.width(), 0, 'f', 1)
                           .arg(need.height(), 0, 'f', 1)
                           .arg(width, 0, 'f', 1)
                           .arg(height, 0, 'f', 1);
        }
    return out;
}

QString cacheKey(const QString &code)
{
    // The version the cache holds for a code, read straight from the configuration file; empty
    // when no key was written.
    return IniFile::read(AppPaths::configFile(), QStringLiteral("Report"), code);
}

// What a report command handed to the engine, read while the preview or designer "is open".
struct Shown
{
    // Counts how often the hook ran, so a check of 0 or 1 tells whether a command reached the
    // engine at all.
    int calls = 0;
    QString path;
    QByteArray bytes;
    QVector<QPair<QString, QString>> variables;
    QString masterAlias, detailAlias;
    QStringList masterCaptions;
    // Both counts stay -1 until the hook has run.
    int masterRows = -1, detailRows = -1;
    QHash<QString, QVariant> firstMaster; // caption -> value of row 0
    QHash<QString, QVariant> firstDetail;
    bool multiSelect = true; // the window's grid took several rows while shown
    ReportData data;         // reads the window's rows for as long as it is open

    void take(const QString &p, const ReportData &d)
    {
        // Everything is copied at call time; the bytes are read from the path now, because later
        // steps of a test overwrite the cache file.
        ++calls;
        path = p;
        data = d;
        bytes = p.isEmpty() ? QByteArray() : readFile(p);
        variables = d.variables;
        masterAlias = d.master.alias;
        detailAlias = d.detail.alias;
        masterCaptions.clear();
        firstMaster.clear();
        firstDetail.clear();
        for (int c = 0; c < d.master.columns.size(); ++c) {
            masterCaptions << d.master.columns[c].caption;
            // Columns without a caption are listed in masterCaptions but left out of the first-row
            // maps, so an uncaptioned key column shows as an empty caption only.
            if (d.master.rowCount > 0 && !d.master.columns[c].caption.isEmpty())
                firstMaster.insert(d.master.columns[c].caption, d.master.value(0, c));
        }
        for (int c = 0; c < d.detail.columns.size(); ++c)
            if (d.detail.rowCount > 0 && !d.detail.columns[c].caption.isEmpty())
                firstDetail.insert(d.detail.columns[c].caption, d.detail.value(0, c));
        masterRows = d.master.rowCount;
        detailRows = d.detail.rowCount;
    }
    QString variable(const QString &name) const
    {
        for (const auto &v : variables)
            if (v.first == name)
                return v.second;
        return QStringLiteral("<none>");
    }
};

void trigger(QWidget *w, const char *action)
{
    // Looks up the action by object name anywhere under the widget; when none exists the check
    // fails and nothing is triggered, which the caller sees through currentTestFailed.
    QAction *a = w->findChild<QAction *>(QLatin1String(action));
    QVERIFY2(a, action);
    a->trigger();
}
} // namespace

class tst_report_store : public QObject
{
    Q_OBJECT
private:
    TestDb *db = nullptr;
    // Collects the texts of shown messages in texts, answers questions from answers, and runs
    // dialogs through onPick instead of a modal loop.
    TestPrompter *msgs = nullptr;
    Shown preview, design;
    // Set by openHost; read inside the preview hook so the grid's selection mode is seen while the
    // preview is open.
    std::function<bool()> multiSelectNow;

    // The chooser and the upload dialog, answered here instead of a modal loop.
    int chooserCalls = 0;
    bool chooserCanManage = false;
    QList<bool> chooserButtons; // enabled state of new, edit, delete, default, stop
    QString chooserLabel;
    QStringList chooserCodes;
    QString choose; // the code to choose; empty: the user leaves
    int uploadCalls = 0;
    // Runs inside the upload dialog's pick to fill in the boxes and press a button; left empty,
    // the dialog is returned unanswered.
    std::function<void(Tfm_UpReport *)> onUpload;

    // The commands test grants a module right with the suffixes 05, 06 and 07 to allow print,
    // design and upload together.
    void grantOnly(const QStringList &codes) { QVERIFY(TestDb::grantOnly(codes)); }

    void resetDialogs()
    {
        // Resets counters, the chosen code, the captured previews and messages so each step checks
        // only its own output; onPick stays installed.
        chooserCalls = uploadCalls = 0;
        chooserButtons.clear();
        chooserCodes.clear();
        choose.clear();
        onUpload = nullptr;
        preview = Shown();
        design = Shown();
        msgs->clear();
        msgs->answers.clear();
    }

    void clearCache()
    {
        // The folder and the Report section go together, so no cache file is left without its key
        // and no key without its file.
        QDir(ReportStore::CacheFolder()).removeRecursively();
        IniFile ini(AppPaths::configFile());
        ini.eraseSection(QStringLiteral("Report"));
        QVERIFY(ini.save());
    }

    // Pictures of the windows as a person sees them, for a look after a change.
    void grab(QWidget *w, const QString &name)
    {
        // The folder can be set through NVKD_GRAB_DIR; events are processed first so pending
        // layout and paint are done before the picture is taken.
        const QString dir = qEnvironmentVariable("NVKD_GRAB_DIR", QDir::tempPath() + QStringLiteral("/nvkd-shots"));
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // The chooser and the upload dialog answer as the test asks (choose, onUpload).
    void installPicker()
    {
        // The prompter calls this in place of running the dialog; its return value stands as the
        // dialog's result.
        msgs->onPick = [this](QDialog *dialog) -> int {
            if (auto *gl = qobject_cast<Tfm_ReportGL *>(dialog)) {
                ++chooserCalls;
                gl->show();
                chooserCanManage = gl->CanManage;
                chooserLabel = gl->lbl_Form->text();
                chooserButtons.clear();
                // Order of the recorded states: new, edit, delete, default, stop, matching the
                // lists the tests compare with.
                for (QPushButton *b : {gl->btn_New, gl->btn_Edit, gl->btn_Del, gl->btn_Default, gl->btn_Stop})
                    chooserButtons << b->isEnabled();
                chooserCodes.clear();
                for (int r = 0; r < gl->qry_List->recordCount(); ++r)
                    chooserCodes << gl->qry_List->text(r, QStringLiteral("code"));
                // An empty choose leaves through the exit button; otherwise the code is selected
                // and saved, and the result the dialog then holds is returned.
                if (choose.isEmpty()) {
                    gl->btn_Exit->click();
                } else {
                    selectCode(gl, choose);
                    gl->btn_Save->click();
                }
                return gl->result();
            }
            if (auto *up = qobject_cast<Tfm_UpReport *>(dialog)) {
                ++uploadCalls;
                up->show();
                if (onUpload)
                    onUpload(up);
                return up->result();
            }
            // Any other dialog counts as rejected.
            return QDialog::Rejected;
        };
    }

    void selectCode(Tfm_ReportGL *gl, const QString &code)
    {
        // When the code is not listed the current row is left as it was, so saving chooses
        // whatever row was current.
        const int record = gl->qry_List->findRecord(QStringLiteral("code"), code);
        if (record >= 0)
            gl->gd_list->setCurrentIndex(gl->qry_List->index(gl->qry_List->rowOfRecord(record), 0));
    }

    // The window that prints, of the kind named (product, dept, query, bill), shown.
    std::unique_ptr<QWidget> openHost(const QString &host)
    {
        std::unique_ptr<QWidget> w;
        // Any host name other than product, dept or query opens the bill window, in mode 0 on the
        // first tRKMaster row, or on "-1" when that table is empty.
        if (host == QLatin1String("product"))
            w.reset(new Tfm_Product);
        else if (host == QLatin1String("dept"))
            w.reset(new Tfm_Dept);
        else if (host == QLatin1String("query"))
            w.reset(new Tfm_LSDJCX);
        else {
            const DbResult bill = fm_DM->query(QStringLiteral("SELECT autoid FROM tRKMaster"));
            w.reset(WindowRegistry::create(QStringLiteral("fm_LSGLEdit")));
            w->setProperty("BillMode", 0);
            w->setProperty("BillID", bill.isEmpty() ? QStringLiteral("-1") : bill.text(0, QStringLiteral("autoid")));
        }
        w->show();
        // Only the flat lists and the queries have a grid named so; the others keep theirs as it is.
        auto *grid = w->findChild<QTableView *>(QStringLiteral("gd_List"));
        // The grid pointer is captured at open time; without such a grid the function reports
        // true, which is what the tree list and the bill window expect in the commands test.
        multiSelectNow = [grid] { return !grid || grid->selectionMode() == QAbstractItemView::ExtendedSelection; };
        return w;
    }

    // The print button and its menu, as the window offers them.
    void checkReportMenu(QWidget *w, const QString &host)
    {
        auto *button = w->findChild<QToolButton *>(QStringLiteral("btn_Report"));
        QVERIFY(button);
        // The bill window's button and menu use their own text and object name, and its menu has
        // no export entry.
        QCOMPARE(button->text(), host == QLatin1String("bill") ? QStringLiteral("打印") : QStringLiteral("打 印"));
        QMenu *menu = button->menu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), host == QLatin1String("bill") ? QStringLiteral("pm_Print") : QStringLiteral("pop_Print"));
        QStringList entries;
        // Separators are listed as "|", so the comparison checks their places as well as the
        // entries.
        for (QAction *a : menu->actions())
            entries << (a->isSeparator() ? QStringLiteral("|") : a->text());
        QCOMPARE(entries, host == QLatin1String("bill")
                              ? (QStringList{"报表打印", "|", "报表设计", "|", "报表上传", "报表下载"})
                              : (QStringList{"报表打印", "报表导出", "|", "报表设计", "|", "报表上传", "报表下载"}));
    }

    // One record of the window's kind, for it to print.
    void addRowToPrint(const QString &host)
    {
        if (host == QLatin1String("product"))
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tProduct (code,name,py,stop,lsj) VALUES ('P1','螺丝''s','LS',0,2.5)")));
        else if (host == QLatin1String("dept"))
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tDepartment (id,code,name,py,pid,stop) VALUES ('001','001','销售部','XSB',0,0)")));
        else {
            // The query and the bill window both print from this bill: its total 12.5 less the 0.5
            // discount gives the 12.0 paid, and the detail line is 2.5 × 5 = 12.5.
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,CusName,zje,yhe,fkje,UpdateTime)"
                                               " VALUES (?,?,?,?,?,?,0)"),
                                {QStringLiteral("20260101-0001"), QDate::currentDate().startOfDay(), QStringLiteral("[甲]公司"),
                                 12.5, 0.5, 12.0}));
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tRKDetail (BillNo,spcode,spname,sl,dj,je) VALUES (?,?,?,?,?,?)"),
                                {QStringLiteral("20260101-0001"), QStringLiteral("P1"), QStringLiteral("螺丝"), 2.5, 5, 12.5}));
    }
    }

    // What the print of that one record handed to the preview.
    void checkPrinted(const QString &host)
    {
        if (host == QLatin1String("bill")) {
            // A bill hands six variables to the preview and the lists two; names and the company
            // are trimmed of the blanks the commands test sets around them, while quotes,
            // brackets, plus and apostrophe pass unchanged.
            QCOMPARE(preview.variables.size(), 6);
            QCOMPARE(preview.variable(QStringLiteral("单位名称")), QStringLiteral("\"诺瓦\"[公司] 1+1's"));
            QCOMPARE(preview.variable(QStringLiteral("单位地址")), QStringLiteral("东路"));
            QCOMPARE(preview.variable(QStringLiteral("操作员")), QStringLiteral("小王"));
            QCOMPARE(preview.variable(QStringLiteral("Author")), gDefaultCompanyCaption.trimmed());
            QCOMPARE(preview.detailAlias, QStringLiteral("明细字段"));
            QCOMPARE(preview.detailRows, 1);
            QCOMPARE(preview.firstMaster.value(QStringLiteral("单据编号")).toString(), QStringLiteral("20260101-0001"));
            QCOMPARE(preview.firstMaster.value(QStringLiteral("应收金额")).toDouble(), 12.0);
            // The bill date keeps its date-time type rather than arriving as text.
            QCOMPARE(preview.firstMaster.value(QStringLiteral("开单日期")).typeId(), int(QMetaType::QDateTime));
            QCOMPARE(preview.firstDetail.value(QStringLiteral("物品名称")).toString(), QStringLiteral("螺丝"));
            QCOMPARE(preview.firstDetail.value(QStringLiteral("数量")).toDouble(), 2.5);
        } else {
            QCOMPARE(preview.variables.size(), 2);
            QCOMPARE(preview.variables[0].first, QStringLiteral("单位名称"));
            QCOMPARE(preview.variables[0].second, QStringLiteral("\"诺瓦\"[公司] 1+1's"));
            QCOMPARE(preview.variables[1], (QPair<QString, QString>{"操作员", "小王"}));
            QCOMPARE(preview.detailAlias, QString());
    }
    if (host == QLatin1String("product")) {
        QCOMPARE(preview.masterCaptions.first(), QString()); // autoid has none
        QCOMPARE(preview.firstMaster.value(QStringLiteral("物品名称")).toString(), QStringLiteral("螺丝's"));
        QCOMPARE(preview.firstMaster.value(QStringLiteral("默认售价")).toDouble(), 2.5);
    } else if (host == QLatin1String("dept")) {
        QCOMPARE(preview.firstMaster.value(QStringLiteral("部门名称")).toString(), QStringLiteral("销售部"));
    } else if (host == QLatin1String("query")) {
        QCOMPARE(preview.firstMaster.value(QStringLiteral("客户名称")).toString(), QStringLiteral("[甲]公司"));
        QCOMPARE(preview.firstMaster.value(QStringLiteral("总金额")).toDouble(), 12.5);
    }
    }

    // Print, design and upload each need their own right; download needs none.
    void checkRights(QWidget *w, const QString &module)
    {
        // With no rights each of the three commands shows only the refused-right notice and opens
        // no chooser; the download needs no right and opens the chooser labelled with the module's
        // name.
        grantOnly({});
        for (const char *a : {"btn_Print", "btn_Design", "btn_Up"}) {
            msgs->clear();
            trigger(w, a);
            QCOMPARE(msgs->texts, QStringList{NoRight});
        }
        QCOMPARE(chooserCalls, 0);
        trigger(w, "btn_Down");
        QCOMPARE(chooserCalls, 1);
        QCOMPARE(chooserLabel, QStringLiteral("所属模块：〖") + module + QStringLiteral("〗"));
    }

    // The window's upload over its template, as the commands test runs it.
    void uploadOver(QWidget *w, const QString &right, const QString &form, const QString &code)
    {
        resetDialogs();
        // Grants the module's three rights, then edits the chosen template through the chooser:
        // the upload runs in mode 2 with code and name read-only and the two check boxes hidden.
        grantOnly({right + QStringLiteral("05"), right + QStringLiteral("06"), right + QStringLiteral("07")});
        choose = code;
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("u.rmf")), rmf("uploaded"));
        // The lambda captures dir by reference; it is called only inside the trigger below, while
        // dir still exists.
        onUpload = [&](Tfm_UpReport *up) {
            QCOMPARE(up->windowTitle(), QStringLiteral("报表上传(编辑)"));
            QCOMPARE(up->UploadMode, 2);
            QCOMPARE(up->FrmName, form);
            QCOMPARE(up->edt_Code->text(), code);
            QVERIFY(up->edt_Code->isReadOnly());
            QVERIFY(up->edt_Name->isReadOnly());
            QVERIFY(!up->chk_Defalut->isVisible());
            QVERIFY(!up->chk_Stop->isVisible());
            QCOMPARE(up->edt_Ver->value(), 1);
            // The version is raised from 1 to 2, so a later download or print sees the store as
            // newer than the cache.
            up->edt_Ver->setValue(2);
            up->edt_File->setText(dir.filePath(QStringLiteral("u.rmf")));
            up->btn_Save->click();
        };
        trigger(w, "btn_Up");
        // Upload opens the chooser without management, so every management button is off.
        QCOMPARE(chooserButtons, (QList<bool>{false, false, false, false, false}));
        QCOMPARE(uploadCalls, 1);
        QCOMPARE(msgs->texts, QStringList{Uploaded});
        const DbResult row = templateRow(code);
        QCOMPARE(row.value(0, QStringLiteral("REPORT")).toByteArray(), rmf("uploaded"));
        QCOMPARE(row.text(0, QStringLiteral("isDef")), QStringLiteral("1")); // written back unchanged
        QCOMPARE(row.text(0, QStringLiteral("FrmName")), form);
    }

private slots:
    void initTestCase()
    {
        // The database is started once for all slots; the windows are registered so WindowRegistry
        // can create them by form name.
        QVERIFY((db = TestDb::started()));
        registerMasterDataWindows();
        registerBillWindows();
        msgs = new TestPrompter;
        gIsAdmin = true;
        gUserCode = QStringLiteral("ADMIN");
        gUserName = QStringLiteral("管理员");
        // The preview and design hooks record what the engine was given instead of opening a
        // window; the grid's selection mode is read here, while the preview counts as open.
        ReportEngine::setPreviewHook([this](const QString &p, const ReportData &d, const ReportModel::Template &) {
            preview.take(p, d);
            preview.multiSelect = !multiSelectNow || multiSelectNow();
        });
        ReportEngine::setDesignHook([this](const QString &p, const ReportData &d) { design.take(p, d); });
        installPicker();
    }

    void cleanupTestCase()
    {
        // The hooks capture this, so they are removed before the objects they refer to go.
        ReportEngine::setPreviewHook(nullptr);
        ReportEngine::setDesignHook(nullptr);
        delete msgs;
        delete db;
    }

    void init()
    {
        // Tests change the administrator flag and the user name, so each slot starts from the same
        // values.
        gIsAdmin = true;
        gUserCode = QStringLiteral("ADMIN");
        gUserName = QStringLiteral("管理员");
        resetDialogs();
    }

    // ---- the seed ------------------------------------------------------------------------------

    void newDatabaseHasDefaultTemplates()
    {
        // Ordered by AutoID the rows come in seed order; every seeded template has a valid code,
        // version 1, is the default, is not stopped and holds exactly the form's default file.
        const DbResult r = fm_DM->query(QStringLiteral("SELECT FrmName,code,ver,isDef,flag,REPORT FROM tReport"
                                                       " ORDER BY AutoID"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QStringList forms;
        for (int i = 0; i < r.size(); ++i) {
            const QString form = r.text(i, QStringLiteral("FrmName"));
            forms << form;
            QVERIFY(ReportStore::IsValidCode(r.text(i, QStringLiteral("code"))));
            QCOMPARE(r.text(i, QStringLiteral("ver")), QStringLiteral("1"));
            QCOMPARE(r.text(i, QStringLiteral("isDef")), QStringLiteral("1"));
            QCOMPARE(r.text(i, QStringLiteral("flag")), QStringLiteral("0"));
            const QByteArray bytes = r.value(i, QStringLiteral("REPORT")).toByteArray();
            QVERIFY(!bytes.isEmpty());
            QCOMPARE(bytes, defaultTemplateFor(form));
        }
        // One seeded template for each of these eleven forms, in this order.
        QCOMPARE(forms, (QStringList{"fm_Dept", "fm_ProductClass", "fm_UnitClass", "fm_Employee", "fm_Product",
                                     "fm_Units", "fm_Dictionary", "fm_User", "fm_LSDJCX", "fm_LSMXCX", "fm_LSGLEdit"}));
    }

    // The cache never writes through a link, neither a linked cache folder nor a linked cache file:
    // not when storing, not in a download, not in a print that fetches a newer version. The file
    // the link points to stays as it was.
    void linkedCache_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("linked file") << false;
        QTest::newRow("linked folder") << true;
    }

    void linkedCache()
    {
        QFETCH(bool, folder);
        // Starts from an empty cache and a single fm_User template at version 2, with a file
        // outside the cache that must keep its bytes.
        clearCache();
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tReport WHERE FrmName=?"), {QStringLiteral("fm_User")}));
        const QString code = QStringLiteral("UsrT");
        addTemplate(QStringLiteral("fm_User"), code, 1, 0, QStringLiteral("2"), rmf(QStringLiteral("NEW")));
        QTemporaryDir outside;
        const QString victim = outside.filePath(code + QStringLiteral(".rmf"));
        writeFile(victim, "keep");
        const QString cache = ReportStore::CacheFolder();
        struct Unlink // the link goes whatever happens, before anything clears the cache folder
        {
            QString path;
            ~Unlink() { QFile::remove(path); }
        } unlink{folder ? cache : ReportStore::CacheFile(code)};
        if (folder)
            QVERIFY(QDir(cache).removeRecursively());
        QVERIFY(QFile::link(folder ? outside.path() : victim, unlink.path));

        QString error;
        // Storing is refused with a message naming a symbolic link, and neither the outside file
        // nor the key changes.
        QVERIFY(!ReportStore::StoreInCache(code, rmf(QStringLiteral("NEW")), 2, &error));
        QVERIFY2(error.contains(QStringLiteral("符号链接")), qPrintable(error));
        QCOMPARE(readFile(victim), QByteArray("keep"));
        QCOMPARE(cacheKey(code), QString());

        Tfm_User list;
        list.show();
        choose = code;
        trigger(&list, "btn_Down");
        // The download asks first, then shows the same error the direct store gave.
        QCOMPARE(msgs->texts.size(), 2);
        QCOMPARE(msgs->texts[0], QStringLiteral("请确认是否下载模板文件"));
        QCOMPARE(msgs->texts[1], error);
        msgs->clear();
        // The key is absent while the store holds version 2, so the print would fetch; its first
        // message is that same error.
        trigger(&list, "btn_Print");
        QVERIFY(!msgs->texts.isEmpty());
        QCOMPARE(msgs->texts[0], error);
        QCOMPARE(readFile(victim), QByteArray("keep"));
        // The outside folder still holds only the one file, so no temporary file was written into
        // it through the folder link.
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList{code + QStringLiteral(".rmf")});
        QCOMPARE(cacheKey(code), QString());
    }

    // ---- the choice of the template when printing ----------------------------------------------

    void templateChoice_data()
    {
        QTest::addColumn<QVariantList>("isDef"); // one entry per template, T1, T2, ...
        QTest::addColumn<QVariantList>("flag");
        QTest::addColumn<bool>("chooser");
        QTest::addColumn<QString>("printed");    // with the chooser answering T2 where it opens
        // The chooser opens unless exactly one template is a default and not stopped; NULL counts
        // as 0 in both columns, e.g. "stopped and live default" prints T2 at once because T1 is
        // stopped.
        QTest::newRow("no default") << QVariantList{0, QVariant()} << QVariantList{0, 0} << true << "T2";
        QTest::newRow("one default") << QVariantList{0, 1} << QVariantList{0, QVariant()} << false << "T2";
        QTest::newRow("one default, other NULL") << QVariantList{QVariant(), 1} << QVariantList{QVariant(), 0} << false
                                                 << "T2";
        QTest::newRow("two defaults") << QVariantList{1, 1} << QVariantList{0, 0} << true << "T2";
        QTest::newRow("stopped default") << QVariantList{0, 1} << QVariantList{0, 1} << true << "T2";
        QTest::newRow("stopped and live default") << QVariantList{1, 1} << QVariantList{1, 0} << false << "T2";
    }

    void templateChoice()
    {
        QFETCH(QVariantList, isDef);
        QFETCH(QVariantList, flag);
        QFETCH(bool, chooser);
        QFETCH(QString, printed);
        clearCache();
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tReport WHERE FrmName=?"), {QStringLiteral("fm_User")}));
        // Each template gets a different file, told apart by its title, so the preview's path
        // shows which one was printed.
        for (int i = 0; i < isDef.size(); ++i)
            addTemplate(QStringLiteral("fm_User"), QStringLiteral("T%1").arg(i + 1), isDef[i], flag[i],
                        QStringLiteral("1"), rmf(QStringLiteral("file %1").arg(i + 1)));

        Tfm_User list;
        list.show();
        choose = QStringLiteral("T2");
        // The button is clicked as a user would, without going through the print action.
        list.btn_Report->click();
        QCOMPARE(chooserCalls, chooser ? 1 : 0);
        if (chooser) {
            // Stopped templates are listed and can be chosen.
            QCOMPARE(chooserCodes, (QStringList{"T1", "T2"}));
            QVERIFY(!chooserCanManage);
            QCOMPARE(chooserLabel, QStringLiteral("所属模块：〖用户信息〗"));
        }
        // Exactly one print, from T2's cache file; the window remembers T2 as its report code.
        QCOMPARE(preview.calls, 1);
        QCOMPARE(preview.path, ReportStore::CacheFile(printed));
        QCOMPARE(list.ReportCode, printed);
        QCOMPARE(msgs->texts, QStringList());

        // Leaving the chooser prints nothing.
        if (chooser) {
            choose.clear();
            list.btn_Report->click();
            // Leaving the chooser leaves the print count at 1.
            QCOMPARE(preview.calls, 1);
        }
    }

    // ---- freshness of the cache ----------------------------------------------------------------

    void freshness_data()
    {
        QTest::addColumn<QByteArray>("cached"); // null: no cache file
        QTest::addColumn<QString>("key");       // empty: no key
        QTest::addColumn<QString>("ver");       // stored
        QTest::addColumn<QByteArray>("stored"); // null: no file bytes
        QTest::addColumn<QByteArray>("printed"); // null: no preview
        QTest::addColumn<QString>("keyAfter");
        QTest::addColumn<QStringList>("messages");
        // none is a null array; in the columns below it means no cache file, no stored bytes or no
        // preview.
        const QByteArray none;
        // With no cache file, or no key, or a key that does not parse, the stored file is fetched
        // and the key set to the stored version.
        QTest::newRow("no cache") << none << "" << "2" << rmf("NEW") << rmf("NEW") << "2" << QStringList();
        QTest::newRow("missing key") << rmf("OLD") << "" << "1" << rmf("NEW") << rmf("NEW") << "1"
                                     << QStringList();
        // A key equal to or above the stored version keeps the cached copy, e.g. key 5 over stored
        // 3 prints OLD and the key stays 5.
        QTest::newRow("equal") << rmf("OLD") << "3" << "3" << rmf("NEW") << rmf("OLD") << "3"
                               << QStringList();
        QTest::newRow("lower") << rmf("OLD") << "5" << "3" << rmf("NEW") << rmf("OLD") << "5"
                               << QStringList();
        QTest::newRow("higher") << rmf("OLD") << "3" << "4" << rmf("NEW") << rmf("NEW") << "4"
                                << QStringList();
        QTest::newRow("unreadable key") << rmf("OLD") << "x" << "1" << rmf("NEW") << rmf("NEW")
                                        << "1" << QStringList();
        QTest::newRow("no bytes, no cache") << none << "" << "1" << none << none << "" << QStringList{notUploaded("UsrT")};
        // When the newer row has no file, the notice is shown and the older cached copy still
        // prints, its key left at 1.
        QTest::newRow("no bytes, newer, cached") << rmf("OLD") << "1" << "2" << none << rmf("OLD") << "1"
                                                 << QStringList{notUploaded("UsrT")};
        // A stored version that is not a whole number stops the print even with a cached copy, and
        // the key is left as it was.
        QTest::newRow("version no number, cached")
            << rmf("OLD") << "1" << "2a" << rmf("NEW") << none << "1"
            << QStringList{ReportStore::BadVersionText(QStringLiteral("2a"))};
        QTest::newRow("version no number, no cache")
            << none << "" << "2a" << rmf("NEW") << none << ""
            << QStringList{ReportStore::BadVersionText(QStringLiteral("2a"))};
    }

    void freshness()
    {
        QFETCH(QByteArray, cached);
        QFETCH(QString, key);
        QFETCH(QString, ver);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, printed);
        QFETCH(QString, keyAfter);
        QFETCH(QStringList, messages);
        clearCache();
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tReport WHERE FrmName=?"), {QStringLiteral("fm_User")}));
        addTemplate(QStringLiteral("fm_User"), QStringLiteral("UsrT"), 1, 0, ver, stored);
        const QString file = ReportStore::CacheFile(QStringLiteral("UsrT"));
        // A cache file is written only when the row gives bytes, and a key only when it gives
        // text.
        if (!cached.isNull())
            writeFile(file, cached);
        if (!key.isEmpty())
            QVERIFY(IniFile::write(AppPaths::configFile(), QStringLiteral("Report"), QStringLiteral("UsrT"), key));

        Tfm_User list;
        list.show();
        trigger(&list, "btn_Print");
        QCOMPARE(msgs->texts, messages);
        QCOMPARE(preview.calls, printed.isNull() ? 0 : 1);
        if (!printed.isNull())
            QCOMPARE(preview.bytes, printed);
        QCOMPARE(cacheKey(QStringLiteral("UsrT")), keyAfter);
        // With no cache and no print the path must not exist, so a refused fetch leaves no partial
        // file.
        if (cached.isNull() && printed.isNull())
            QVERIFY(!QFileInfo::exists(file)); // nothing half-written
    }

    // ---- the upload dialog ---------------------------------------------------------------------

    void upload_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("tagOf"); // the row whose AutoID the code box carries; "gone" for a deleted one
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file"); // "ok", "" or "missing"
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stored");
        // Mode 1 uploads a new template and mode 2 replaces a loaded one; the checks on code, name
        // and file come before any database work.
        QTest::newRow("no code") << 1 << "" << " " << "n" << "ok" << "对不起,报表编码不能为空!" << false;
        QTest::newRow("no name") << 1 << "" << "UpN" << " " << "ok" << "对不起,报表名称不能为空!" << false;
        QTest::newRow("no file") << 1 << "" << "UpN" << "n" << "" << "对不起,报表文件不能为空!" << false;
        QTest::newRow("code leaves folder") << 1 << "" << "../UpN" << "n" << "ok" << ReportStore::InvalidCodeText << false;
        QTest::newRow("code with blank") << 1 << "" << "Up N" << "n" << "ok" << ReportStore::InvalidCodeText << false;
        // A code that matches an existing one in any letter case counts as taken, e.g. "upa"
        // against "UpA".
        QTest::newRow("new, code taken") << 1 << "" << "UpA" << "n" << "ok" << "对不起,读报表编码已存在!" << false;
        QTest::newRow("new, code taken in other case") << 1 << "" << "upa" << "n" << "ok" << "对不起,读报表编码已存在!"
                                                       << false;
        QTest::newRow("new") << 1 << "" << "UpN" << "新的" << "ok" << Uploaded << true;
        // An edit may keep its own code or take a free one, but not another row's code.
        QTest::newRow("edit, own code") << 2 << "UpA" << "UpA" << "改名" << "ok" << Uploaded << true;
        QTest::newRow("edit, new code") << 2 << "UpA" << "UpA2" << "改名" << "ok" << Uploaded << true;
        QTest::newRow("edit, other's code") << 2 << "UpA" << "UpB" << "改名" << "ok" << "对不起,报表编码和已有编码重复!"
                                            << false;
        // Editing a row deleted in the meantime, or saving in mode 0 with no loaded row, ends with
        // the failure notice.
        QTest::newRow("edit, row gone") << 2 << "gone" << "UpZ" << "改名" << "ok" << "对不起,报表上传失败!" << false;
        QTest::newRow("no mode, no row") << 0 << "" << "UpZ" << "改名" << "ok" << "对不起,报表上传失败!" << false;
        QTest::newRow("file gone") << 2 << "UpA" << "UpA" << "改名" << "missing" << "" << false;
    }

    void upload()
    {
        QFETCH(int, mode);
        QFETCH(QString, tagOf);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(bool, stored);
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tReport WHERE FrmName=?"), {QStringLiteral("fm_Test")}));
        // UpA holds version 3 and is the default, UpB is another row, and UpG is inserted and
        // deleted so its AutoID names a row that is gone.
        const qint64 a = addTemplate(QStringLiteral("fm_Test"), QStringLiteral("UpA"), 1, 0, QStringLiteral("3"), "A");
        addTemplate(QStringLiteral("fm_Test"), QStringLiteral("UpB"), 0, 0, QStringLiteral("1"), "B");
        const qint64 gone = addTemplate(QStringLiteral("fm_Test"), QStringLiteral("UpG"), 0, 0);
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tReport WHERE AutoID=?"), {gone}));
        // The row count before saving shows later whether a row was added.
        const int before = fm_DM->query(QStringLiteral("SELECT COUNT(*) FROM tReport")).value(0, 0).toInt();

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.rmf"));
        writeFile(path, rmf(QStringLiteral("新")));
        // The user name keeps its blanks in upname, while the memo below is stored trimmed.
        gUserName = QStringLiteral(" 上传 员 ");

        Tfm_UpReport dlg;
        dlg.UploadMode = mode;
        dlg.FrmName = QStringLiteral("fm_Test");
        if (tagOf == QLatin1String("UpA"))
            dlg.LoadRow(templateRow(QStringLiteral("UpA")), 0);
        else if (tagOf == QLatin1String("gone"))
            dlg.setCodeTag(gone);
        dlg.show();
        dlg.edt_Code->setText(code);
        dlg.edt_Name->setText(name);
        dlg.edt_File->setText(file == QLatin1String("ok") ? path : file == QLatin1String("missing") ? dir.filePath(QStringLiteral("x.rmf")) : QString());
        dlg.edt_Memo->setText(QStringLiteral(" 备注 "));
        // A new upload is given version 1, an edit version 4, above UpA's 3.
        dlg.edt_Ver->setValue(mode == 1 ? 1 : 4);
        // The save slot is called directly, so every row goes through the same checks.
        dlg.btn_SaveClick();

        // Each case shows exactly one message; for a missing file only its not being the success
        // notice is checked.
        QCOMPARE(msgs->texts.size(), 1);
        if (!message.isEmpty())
            QCOMPARE(msgs->last(), message);
        else
            QVERIFY(msgs->last() != Uploaded);
        QCOMPARE(dlg.result(), stored ? int(QDialog::Accepted) : int(QDialog::Rejected));
        const int after = fm_DM->query(QStringLiteral("SELECT COUNT(*) FROM tReport")).value(0, 0).toInt();
        // The row count grows by one only for a successful new upload; an edit updates in place.
        QCOMPARE(after, before + (stored && mode == 1 ? 1 : 0));
        const DbResult a2 = fm_DM->query(QStringLiteral("SELECT * FROM tReport WHERE AutoID=?"), {a});
        // On refusal UpA keeps its code, bytes and version.
        if (!stored) {
            QCOMPARE(a2.text(0, QStringLiteral("code")), QStringLiteral("UpA"));
            QCOMPARE(a2.value(0, QStringLiteral("REPORT")).toByteArray(), QByteArray("A"));
            QCOMPARE(a2.text(0, QStringLiteral("ver")), QStringLiteral("3"));
            return;
        }
        // The stored row is looked up by the code typed, so "edit, new code" finds it as UpA2.
        const DbResult row = templateRow(code);
        QCOMPARE(row.size(), 1);
        QCOMPARE(row.value(0, QStringLiteral("REPORT")).toByteArray(), rmf(QStringLiteral("新")));
        QCOMPARE(row.text(0, QStringLiteral("name")), name);
        QCOMPARE(row.text(0, QStringLiteral("FrmName")), QStringLiteral("fm_Test"));
        QCOMPARE(row.value(0, QStringLiteral("upname")).toString(), QStringLiteral(" 上传 员 "));
        QCOMPARE(row.text(0, QStringLiteral("cmemo")), QStringLiteral("备注"));
        QCOMPARE(row.dateTime(0, QStringLiteral("dtdate")).date(), QDate::currentDate());
        if (mode == 1) {
            QCOMPARE(row.text(0, QStringLiteral("ver")), QStringLiteral("1"));
            // Grey check boxes count as not ticked.
            QCOMPARE(row.text(0, QStringLiteral("isDef")), QStringLiteral("0"));
            QCOMPARE(row.text(0, QStringLiteral("flag")), QStringLiteral("0"));
        } else {
            // An edit keeps UpA's AutoID and takes the version typed.
            QCOMPARE(row.value(0, QStringLiteral("AutoID")).toLongLong(), a);
            QCOMPARE(row.text(0, QStringLiteral("ver")), QStringLiteral("4"));
            QCOMPARE(row.text(0, QStringLiteral("isDef")), QStringLiteral("1")); // as loaded
        }
    }

    // Only a template is stored: no pipe, device, folder or link, nothing empty, too large or
    // unreadable; each refused with its reason and the stored file left as it was.
    void uploadRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pipe") << "fifo" << "不是普通文件";
        QTest::newRow("device") << "device" << "不是普通文件";
        QTest::newRow("folder") << "folder" << "不是普通文件";
        QTest::newRow("link to a template") << "symlink" << "不是普通文件";
        // 200 MB lies far above the 4 MB limit named in the reason.
        QTest::newRow("200 MB") << "huge" << "超过 4 MB";
        QTest::newRow("empty") << "empty" << "文件是空的";
        QTest::newRow("binary") << "binary" << "不是本系统的报表模板文件";
        QTest::newRow("other XML") << "xml" << "不是本系统的报表模板文件";
        QTest::newRow("damaged template") << "truncated" << "文件格式错误";
    }

    void uploadRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tReport WHERE FrmName=?"), {QStringLiteral("fm_Test")}));
        addTemplate(QStringLiteral("fm_Test"), QStringLiteral("UpA"), 1, 0, QStringLiteral("3"), "A");
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("u.rmf"));
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            // The device reads without end, so it has to be refused by its type before any
            // reading.
            path = QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("symlink")) {
            writeFile(dir.filePath(QStringLiteral("real.rmf")), rmf(QStringLiteral("真")));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("real.rmf")), path));
        } else if (kind == QLatin1String("huge")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(200 * 1024 * 1024)); // sparse: no disk is spent on it
        } else if (kind == QLatin1String("empty")) {
            writeFile(path, QByteArray());
        } else if (kind == QLatin1String("binary")) {
            // The explicit length of 16 keeps the bytes after the first zero, which the plain
            // C-string constructor would cut off.
            writeFile(path, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        } else if (kind == QLatin1String("xml")) {
            writeFile(path, "<report>新</report>");
        } else {
            // The first 200 bytes of a valid template make a file that starts right but cannot be
            // read.
            writeFile(path, rmf(QStringLiteral("新")).left(200));
        }

        Tfm_UpReport dlg;
        dlg.UploadMode = 2;
        dlg.FrmName = QStringLiteral("fm_Test");
        dlg.LoadRow(templateRow(QStringLiteral("UpA")), 0);
        dlg.show();
        dlg.edt_Name->setText(QStringLiteral("改名"));
        dlg.edt_File->setText(path);
        dlg.edt_Ver->setValue(4);
        dlg.btn_SaveClick();
        QCOMPARE(msgs->texts.size(), 1);
        // The message opens with the refusal text for this path and carries the reason after it.
        QVERIFY2(msgs->last().startsWith(ReportStore::UploadRefusedText(path, QString())), qPrintable(msgs->last()));
        QVERIFY2(msgs->last().contains(reason), qPrintable(msgs->last()));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        const DbResult row = templateRow(QStringLiteral("UpA"));
        // Name, bytes and version are unchanged, so nothing is written before the file passes
        // every check.
        QCOMPARE(row.value(0, QStringLiteral("REPORT")).toByteArray(), QByteArray("A"));
        QCOMPARE(row.text(0, QStringLiteral("ver")), QStringLiteral("3"));
        QCOMPARE(row.text(0, QStringLiteral("name")), QStringLiteral("UpA名"));
    }

    void uploadDialogProposesNextCode()
    {
        // With a row Zz09 present the dialog offers Zz10 as the next code.
        addTemplate(QStringLiteral("fm_Test"), QStringLiteral("Zz09"), 0, 0);
        Tfm_UpReport dlg;
        dlg.UploadMode = 1;
        dlg.show();
        QCOMPARE(dlg.edt_Code->text(), QStringLiteral("Zz10"));
        QCOMPARE(dlg.edt_Ver->value(), 1);
        QCOMPARE(dlg.edt_Ver->minimum(), 1);
        // Both check boxes start partially checked, which a new upload stores as 0.
        QCOMPARE(dlg.chk_Defalut->checkState(), Qt::PartiallyChecked);
        QCOMPARE(dlg.chk_Stop->checkState(), Qt::PartiallyChecked);
        QVERIFY(dlg.edt_File->isReadOnly());
        QVERIFY(dlg.dt_Date->isReadOnly());
        QCOMPARE(dlg.btn_Save->text(), QStringLiteral("上传(&U)"));
        QCOMPARE(dlg.btn_Exit->text(), QStringLiteral("退出(&X)"));
    }

    // ---- the chooser's management --------------------------------------------------------------

    void management()
    {
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tReport WHERE FrmName=?"), {QStringLiteral("fm_Mgmt")}));
        Tfm_ReportGL gl;
        // The form name is given with blanks; the upload dialog later receives it trimmed.
        gl.FrmName = QStringLiteral(" fm_Mgmt ");
        gl.CanManage = true;
        gl.show();
        // An empty list: choosing does nothing, the commands say so.
        gl.btn_SaveClick();
        QVERIFY(gl.isVisible());
        for (QPushButton *b : {gl.btn_Edit, gl.btn_Del, gl.btn_Default, gl.btn_Stop}) {
            msgs->clear();
            b->click();
            QCOMPARE(msgs->texts, QStringList{NoData});
        }

        // M1 has NULL in both isDef and flag, so the first default click sets it to 1.
        const qint64 m1 = addTemplate(QStringLiteral("fm_Mgmt"), QStringLiteral("M1"), QVariant(), QVariant());
        addTemplate(QStringLiteral("fm_Mgmt"), QStringLiteral("M2"), 1, 0);
        gl.LoadReportList();
        QCOMPARE(gl.qry_List->recordCount(), 2);
        // The list query leaves out the REPORT column, so template files are not loaded with the
        // list.
        QCOMPARE(gl.qry_List->result().column(QStringLiteral("REPORT")), -1); // the files stay in the store
        selectCode(&gl, QStringLiteral("M1"));

        const auto value = [](qint64 id, const char *field) {
            return fm_DM->query(QStringLiteral("SELECT %1 FROM tReport WHERE AutoID=?").arg(QLatin1String(field)), {id})
                .text(0, QLatin1String(field));
        };
        msgs->clear();
        gl.btn_Default->click();
        // Each setting asks first and then reports success; the default switches on and the next
        // click switches it off again.
        QCOMPARE(msgs->texts, (QStringList{"请确认是否把报表〖M1〗设置为默认状态", "设置成功!"}));
        QCOMPARE(value(m1, "isDef"), QStringLiteral("1"));
        QCOMPARE(gl.qry_List->text(gl.currentRecord(), QStringLiteral("code")), QStringLiteral("M1")); // still on it
        msgs->clear();
        gl.btn_Default->click();
        QCOMPARE(msgs->texts, (QStringList{"请确认是否取消报表〖M1〗的默认状态", "设置成功!"}));
        QCOMPARE(value(m1, "isDef"), QStringLiteral("0"));
        msgs->clear();
        gl.btn_Stop->click();
        QCOMPARE(msgs->texts, (QStringList{"请确认是否把报表〖M1〗设置为停用状态", "设置成功!"}));
        QCOMPARE(value(m1, "flag"), QStringLiteral("1"));
        msgs->clear();
        // Declining the question leaves the flag at 1 and shows no success notice.
        msgs->answers = {false};
        gl.btn_Stop->click();
        QCOMPARE(msgs->texts, (QStringList{"请确认是否取消报表〖M1〗的停用状态"}));
        QCOMPARE(value(m1, "flag"), QStringLiteral("1"));

        // A template deleted elsewhere in the meantime is not reported as set.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tReport WHERE AutoID=?"), {m1}));
        msgs->clear();
        gl.btn_Default->click();
        QCOMPARE(msgs->texts.size(), 2);
        // The failure notice is followed by two carriage returns and then the details.
        QVERIFY(msgs->last().startsWith(QStringLiteral("对不起,设置失败!\r\r")));
        gl.LoadReportList();
        selectCode(&gl, QStringLiteral("M2"));

        msgs->clear();
        msgs->answers = {false};
        gl.btn_Del->click();
        QCOMPARE(msgs->texts, (QStringList{"请确认是否删除报表〖M2〗"}));
        QCOMPARE(templateRow(QStringLiteral("M2")).size(), 1);
        msgs->clear();
        gl.btn_Del->click();
        // Declining the delete keeps the row; accepting removes it and reloads the list, which is
        // then empty.
        QCOMPARE(msgs->texts, (QStringList{"请确认是否删除报表〖M2〗", "删除成功!"}));
        QCOMPARE(templateRow(QStringLiteral("M2")).size(), 0);
        QCOMPARE(gl.qry_List->recordCount(), 0);

        // New: the upload dialog in mode 1 for this form; the list shows the new row.
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("m.rmf")), rmf(QStringLiteral("m")));
        onUpload = [&](Tfm_UpReport *up) {
            QCOMPARE(up->windowTitle(), QStringLiteral("报表上传(新建)"));
            QCOMPARE(up->UploadMode, 1);
            QCOMPARE(up->FrmName, QStringLiteral("fm_Mgmt"));
            up->edt_Code->setText(QStringLiteral("M3"));
            up->edt_Name->setText(QStringLiteral("新报表"));
            up->edt_File->setText(dir.filePath(QStringLiteral("m.rmf")));
            // Ticking the default box stores isDef as 1 for the new row.
            up->chk_Defalut->setCheckState(Qt::Checked);
            up->btn_Save->click();
        };
        gl.btn_New->click();
        grab(&gl, QStringLiteral("report_chooser"));
        QCOMPARE(uploadCalls, 1);
        QCOMPARE(gl.qry_List->recordCount(), 1);
        QCOMPARE(templateRow(QStringLiteral("M3")).text(0, QStringLiteral("isDef")), QStringLiteral("1"));

        // Edit: the boxes come from the row, code and name stay editable, the check boxes visible.
        onUpload = [&](Tfm_UpReport *up) {
            QCOMPARE(up->windowTitle(), QStringLiteral("报表上传(编辑)"));
            QCOMPARE(up->UploadMode, 2);
            QCOMPARE(up->edt_Code->text(), QStringLiteral("M3"));
            QCOMPARE(up->edt_Name->text(), QStringLiteral("新报表"));
            QVERIFY(!up->edt_Code->isReadOnly());
            QVERIFY(up->chk_Defalut->isVisible());
            QCOMPARE(up->chk_Defalut->checkState(), Qt::Checked);
            QCOMPARE(up->chk_Stop->checkState(), Qt::Unchecked);
            QCOMPARE(up->dt_Date->date(), QDate::currentDate());
            grab(up, QStringLiteral("report_upload"));
            // Leaving the edit dialog through exit stores nothing.
            up->btn_Exit->click();
        };
        gl.btn_Edit->click();
        QCOMPARE(uploadCalls, 2);

        // Double click chooses the focused row.
        gl.gd_listCellDblClick();
        QCOMPARE(gl.result(), int(QDialog::Accepted));
        QCOMPARE(gl.SelectedCode, QStringLiteral("M3"));
    }

    // A template list that cannot be read ends the command after its message: the chooser closes
    // by itself and nothing is designed.
    void chooserReadFailure()
    {
        Tfm_User list;
        list.show();
        // Renaming the table makes reading the template list fail; it is renamed back before any
        // check, so a failing check cannot leave later slots without the table.
        QVERIFY(fm_DM->exec(QStringLiteral("ALTER TABLE tReport RENAME TO tReportGone")));
        bool closedItself = false;
        msgs->onPick = [&](QDialog *dialog) -> int {
            ++chooserCalls;
            dialog->show();
            // Nobody answers: the window's own loop would run now.
            QDeadlineTimer deadline(2000);
            // Waits at most two seconds for the chooser to close itself after showing the error.
            while (dialog->isVisible() && !deadline.hasExpired())
                QTest::qWait(10);
            closedItself = !dialog->isVisible();
            return dialog->result();
        };
        trigger(&list, "btn_Design");
        QVERIFY(fm_DM->exec(QStringLiteral("ALTER TABLE tReportGone RENAME TO tReport")));
        // This slot replaced onPick, so the usual answering is put back.
        installPicker();
        QCOMPARE(chooserCalls, 1);
        QVERIFY(closedItself);
        QCOMPARE(msgs->texts.size(), 1);
        QVERIFY2(msgs->last().startsWith(QStringLiteral("对不起,读取数据表失败\r\r")), qPrintable(msgs->last()));
        QCOMPARE(design.calls, 0);
    }

    void chooserWithoutManagement()
    {
        Tfm_ReportGL gl;
        gl.FrmName = QStringLiteral("fm_User");
        gl.show();
        // A chooser without CanManage has all five management buttons off, with choosing still
        // possible.
        QCOMPARE(gl.windowTitle(), QStringLiteral("报表管理"));
        for (QPushButton *b : {gl.btn_New, gl.btn_Edit, gl.btn_Del, gl.btn_Default, gl.btn_Stop})
            QVERIFY(!b->isEnabled());
        QVERIFY(gl.btn_Save->isEnabled());
        QCOMPARE(gl.btn_Save->text(), QStringLiteral("选择(&S)"));
        QStringList headers;
        for (int c = 0; c < gl.qry_List->columnCount(); ++c)
            headers << gl.qry_List->headerData(c, Qt::Horizontal).toString();
        // The list shows these eight columns in this order.
        QCOMPARE(headers, (QStringList{"编码", "名称", "版本号", "上传人", "上传日期", "默认", "停用", "备注"}));
        gl.btn_Exit->click();
        QCOMPARE(gl.result(), int(QDialog::Rejected));
    }

    // ---- the commands in the windows -----------------------------------------------------------

    void commands_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("module");
        // True where printing turns off the grid's multi-selection and turns it back on
        // afterwards.
        QTest::addColumn<bool>("multiSelect"); // the grid's multi-selection is off while printing
        QTest::newRow("flat list") << "product" << "fm_Product" << "0206" << "物品信息" << true;
        QTest::newRow("tree list") << "dept" << "fm_Dept" << "0202" << "部门信息" << false;
        QTest::newRow("bill query") << "query" << "fm_LSDJCX" << "0505" << "单据查询" << true;
        QTest::newRow("bill window") << "bill" << "fm_LSGLEdit" << "0501" << "零售出库单" << false;
    }

    void commands()
    {
        QFETCH(QString, host);
        QFETCH(QString, form);
        QFETCH(QString, right);
        QFETCH(QString, module);
        QFETCH(bool, multiSelect);
        clearCache();
        // Emptying these tables makes the window open with no rows.
        for (const char *t : {"tProduct", "tDepartment", "tRKDetail", "tRKMaster", "tEmployee"})
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        // The seeded template for this form, printed later without a chooser.
        const QString code = fm_DM->query(QStringLiteral("SELECT code FROM tReport WHERE FrmName=?"), {form})
                                 .text(0, QStringLiteral("code"));
        QVERIFY(!code.isEmpty());
        // Blanks around the values and special characters check that the print trims them and
        // passes the rest unchanged.
        gCompanyName = QStringLiteral("  \"诺瓦\"[公司] 1+1's  ");
        gCompanyAddress = QStringLiteral(" 东路 ");
        gUserName = QStringLiteral(" 小王 ");
        gQueryMonths = 1;

        // The window, first without rows.
        std::unique_ptr<QWidget> w;
        const auto open = [&] {
            // The old window is destroyed before the next one opens, so two windows of the same
            // form never exist together.
            w.reset(); // the one before goes first
            w = openHost(host);
        };
        open();
        checkReportMenu(w.get(), host);
        // A failed check inside a helper returns only from that helper, so the slot stops here
        // itself.
        if (QTest::currentTestFailed())
            return;

        checkRights(w.get(), module);
        if (QTest::currentTestFailed())
            return;

        // No rows: print says so; design still opens the chooser.
        grantOnly({right + QStringLiteral("05"), right + QStringLiteral("06"), right + QStringLiteral("07")});
        resetDialogs();
        // With no rows the print shows the no-data notice and opens no chooser; design still opens
        // one, without management, and the designer is not started.
        trigger(w.get(), "btn_Print");
        QCOMPARE(msgs->texts, QStringList{NoData});
        QCOMPARE(chooserCalls, 0);
        trigger(w.get(), "btn_Design");
        QCOMPARE(chooserCalls, 1);
        QVERIFY(!chooserCanManage);
        QCOMPARE(design.calls, 0);

        // A row to print.
        addRowToPrint(host);
        if (QTest::currentTestFailed())
            return;
        // Reopening makes the window load the row just added.
        open();

        // Print: the seeded default, without a chooser, fetched into the cache.
        resetDialogs();
        // The window is resized before its picture is taken.
        w->resize(1100, 500);
        grab(w.get(), QStringLiteral("report_host_") + host);
        w->findChild<QToolButton *>(QStringLiteral("btn_Report"))->click();
        QCOMPARE(msgs->texts, QStringList());
        QCOMPARE(chooserCalls, 0);
        QCOMPARE(preview.calls, 1);
        QCOMPARE(preview.path, ReportStore::CacheFile(code));
        QCOMPARE(preview.bytes, defaultTemplateFor(form));
        // The first print fetched version 1 from the store into the cache and wrote its key.
        QCOMPARE(cacheKey(code), QStringLiteral("1"));
        QCOMPARE(preview.masterAlias, QStringLiteral("报表字段"));
        QCOMPARE(preview.masterRows, 1);
        // Grids with multi-selection have it off while the preview is open; hosts without such a
        // grid report true.
        QCOMPARE(preview.multiSelect, !multiSelect);
        // The print is named after the window, and the bill's after the bill too.
        QCOMPARE(preview.data.title, host == QLatin1String("bill") ? QStringLiteral("单据录入 20260101-0001") : w->windowTitle());
        QVERIFY(!preview.data.title.isEmpty());
        auto *grid = w->findChild<QTableView *>(QStringLiteral("gd_List"));
        // Once the preview returns, the grid's multi-selection is on again.
        if (multiSelect)
            QCOMPARE(grid->selectionMode(), QAbstractItemView::ExtendedSelection); // back on
        checkPrinted(host);
        if (QTest::currentTestFailed())
            return;

        // Design: the chooser (management for administrators only), the cached file, the samples.
        resetDialogs();
        choose = code;
        trigger(w.get(), "btn_Design");
        QCOMPARE(chooserCalls, 1);
        QVERIFY(!chooserCanManage);
        QCOMPARE(chooserButtons, (QList<bool>{false, false, false, false, false}));
        QCOMPARE(design.calls, 1);
        QCOMPARE(design.path, ReportStore::CacheFile(code));
        // The designer receives sample values for the variables rather than the company name set
        // above.
        QCOMPARE(design.variable(QStringLiteral("单位名称")), QStringLiteral("Norvale软件"));
        QCOMPARE(design.variables.size(), host == QLatin1String("bill") ? 6 : 2);
        // With the administrator flag set, design opens the chooser with management and all five
        // buttons enabled.
        gIsAdmin = true;
        trigger(w.get(), "btn_Design");
        QVERIFY(chooserCanManage);
        QCOMPARE(chooserButtons, (QList<bool>{true, true, true, true, true}));

        // Upload replaces the chosen template only: no management, code and name fixed.
        uploadOver(w.get(), right, form, code);
        if (QTest::currentTestFailed())
            return;

        // Download: the chooser, the question, the file and its version.
        resetDialogs();
        choose = code;
        // A declined download leaves the cached default file as it was.
        msgs->answers = {false};
        trigger(w.get(), "btn_Down");
        QCOMPARE(msgs->texts, QStringList{"请确认是否下载模板文件"});
        QCOMPARE(readFile(ReportStore::CacheFile(code)), defaultTemplateFor(form));
        msgs->clear();
        trigger(w.get(), "btn_Down");
        QCOMPARE(msgs->texts, (QStringList{"请确认是否下载模板文件", "报表下载成功!"}));
        // The accepted download writes the uploaded file and its version 2 to the cache.
        QCOMPARE(readFile(ReportStore::CacheFile(code)), rmf("uploaded"));
        QCOMPARE(cacheKey(code), QStringLiteral("2"));

        // The printed copy follows the store's version.
        resetDialogs();
        // The next print finds the cache at the store's version and prints it without a message.
        trigger(w.get(), "btn_Print");
        QCOMPARE(preview.bytes, rmf("uploaded"));
        QCOMPARE(msgs->texts, QStringList());

        // The function holds the grid's pointer, so it is dropped before the window is destroyed.
        multiSelectNow = nullptr;
        w.reset();
        gCompanyName.clear();
        gCompanyAddress.clear();
    }

    // ---- the default templates over a firm's rows ----------------------------------------------

    // Rows as wide as a trading firm's: long names and addresses, 18-digit ID cards, 19-digit
    // accounts, codes of 16 digits, amounts to 99,999,999.99, quantities to 1,000,000.
    void insertWideRows()
    {
        // Empties the tables the default templates read and keeps only the ADMIN user.
        for (const char *t : {"tDepartment", "tEmployee", "tProductClass", "tProduct", "tUnitClass", "tUnit", "tBase",
                              "tRKMaster", "tRKDetail"})
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tUser WHERE OptCode<>?"), {QStringLiteral("ADMIN")}));
        const QString remark = QStringLiteral("每月25日前对账，货到付款；节假日请提前两天电话预约送货时间 Please call ahead.");
        const QString address = QStringLiteral("江苏省南京市玄武区中山路100号金鹰国际商城写字楼28层2801室");
        const QString firm = QStringLiteral("南京市玄武区城东五金机电设备批发有限责任公司");
        const QString person = QStringLiteral("欧阳建国");
        const QString phone = QStringLiteral("025-88886666-8001");
        // Inserts a row and returns its autoid, or -1 on failure, which each call checks with ">
        // 0".
        const auto insert = [](const QString &sql, const QVariantList &values) -> qint64 {
            const DbResult r = fm_DM->query(sql + QStringLiteral(" RETURNING autoid"), values);
            if (!r.ok)
                qWarning("%s", qPrintable(r.error));
            return r.ok && !r.isEmpty() ? r.value(0, 0).toLongLong() : -1;
        };
        const qint64 dept = insert(QStringLiteral("INSERT INTO tDepartment (id,code,name,py,pid,phone,fzr,stop,memo)"
                                                  " VALUES (?,?,?,?,0,?,?,0,?)"),
                                   {"001", "001", QStringLiteral("华东大区销售管理部（南京、苏州、无锡）"), "HDDQXSGLB", phone,
                                    person, remark});
        const qint64 goods = insert(QStringLiteral("INSERT INTO tProductClass (id,code,name,py,pid,stop,memo) VALUES (?,?,?,?,0,0,?)"),
                                    {"001", "001", QStringLiteral("方便食品及休闲零食类"), "FBSP", remark});
        const qint64 customers = insert(QStringLiteral("INSERT INTO tUnitClass (id,code,name,py,pid,stop,memo) VALUES (?,?,?,?,0,0,?)"),
                                        {"001", "001", QStringLiteral("长三角地区批发零售客户"), "CSJ", remark});
        QVERIFY(insert(QStringLiteral("INSERT INTO tEmployee (code,name,py,sex,birthday,deptid,duty,cardno,address,phone,mobile,"
                                      "stop,memo) VALUES (?,?,?,?,?,?,?,?,?,?,?,0,?)"),
                       {"E2026000123", person, "OYJG", QStringLiteral("男"), QDate(1985, 12, 31).startOfDay(), dept,
                        QStringLiteral("华东大区销售经理兼仓储主管"), "32010219851231123X", address, phone, "13912345678", remark})
                > 0);
        QVERIFY(insert(QStringLiteral("INSERT INTO tProduct (code,name,py,typeid,sppp,spxh,spdw,spcd,spcj,lsj,stop,memo)"
                                      " VALUES (?,?,?,?,?,?,?,?,?,?,0,?)"),
                       {"6901234567890123", QStringLiteral("康师傅红烧牛肉面经典五连包（120g×5袋）加量不加价"), "KSFHSNRM", goods,
                        QStringLiteral("康师傅（Master Kong）"), QStringLiteral("120g×5袋/包×6包/箱"), QStringLiteral("箱"),
                        QStringLiteral("天津市西青经济技术开发区"), QStringLiteral("康师傅控股有限公司天津顶益食品分公司"),
                        99999999.99, remark})
                > 0);
        QVERIFY(insert(QStringLiteral("INSERT INTO tUnit (code,name,py,typeid,address,contact,phone,fax,post,kfh,zh,mobile,stop,"
                                      "memo) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,0,?)"),
                       {"KH2026000001", firm, "NJSXWQ", customers, address, person, phone, "025-88887777", "210008",
                        QStringLiteral("中国工商银行股份有限公司南京玄武支行"), "6222021234567890123", "13912345678", remark})
                > 0);
        // A built-in brand (stop 2) and a plain one.
        for (const QVariantList &b : {QVariantList{"3001", QStringLiteral("康师傅控股有限公司（天津顶益）"), "KSF", 2},
                                      QVariantList{"3002", QStringLiteral("统一企业（中国）投资有限公司"), "TY", 0}})
            QVERIFY(insert(QStringLiteral("INSERT INTO tBase (code,name,py,stop,memo,ccode) VALUES (?,?,?,?,?,3)"), b + QVariantList{remark})
                    > 0);
        QVERIFY(insert(QStringLiteral("INSERT INTO tUser (OptCode,OptName,OptPY,bAdmin,Stop) VALUES (?,?,?,1,0)"),
                       {"CASHIER2026", person, "OYJG"})
                > 0);
        // A bill without a discount (NULL) whose lines add up to 99,999,999.99.
        const QString billNo = QStringLiteral("XS-20261213-000123");
        // The discount is NULL, which the bill must print as 0.00.
        QVERIFY(insert(QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,OptName,Handler,CusName,ConName,Phone,Address,fkfs,"
                                      "InvoiceNo,zje,yhe,fkje,memo,UpdateTime) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)"),
                       {billNo, QDate::currentDate().startOfDay(), person, QStringLiteral("司马相如"), firm, person, phone, address,
                        QStringLiteral("月结（每月25日对账）"), "No.04400123456789012345", 99999999.99, QVariant(), 99999999.99,
                        remark})
                > 0);
        const struct
        {
            double sl, dj, je;
        } lines[] = {{1000000, 99.99, 99990000.00}, {12, 8.5, 102.00}, {1, 9897.99, 9897.99}};
        for (const auto &l : lines)
            QVERIFY(insert(QStringLiteral("INSERT INTO tRKDetail (BillNo,spcode,spname,spxh,sppp,spdw,sl,dj,je,memo)"
                                          " VALUES (?,?,?,?,?,?,?,?,?,?)"),
                           {billNo, "6901234567890123", QStringLiteral("康师傅红烧牛肉面经典五连包（120g×5袋）加量不加价"),
                            QStringLiteral("120g×5袋/包×6包/箱"), QStringLiteral("康师傅（Master Kong）"), QStringLiteral("箱"), l.sl,
                            l.dj, l.je, remark})
                    > 0);
    }

    void defaultTemplatesFit_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("printed"); // texts that stand whole in cells of their own
        QTest::addColumn<QString>("orientation"); // empty: either
        // Each row lists texts that must print whole and the page orientation the template must
        // use.
        QTest::newRow("departments") << "fm_Dept" << QStringList{"025-88886666-8001", "否"} << "portrait";
        QTest::newRow("product classes") << "fm_ProductClass" << QStringList{"方便食品及休闲零食类", "否"} << "portrait";
        QTest::newRow("partner classes") << "fm_UnitClass" << QStringList{"长三角地区批发零售客户", "否"} << "portrait";
        QTest::newRow("employees") << "fm_Employee" << QStringList{"32010219851231123X", "13912345678", "1985-12-31", "否"}
                                   << "landscape";
        QTest::newRow("products") << "fm_Product" << QStringList{"6901234567890123", "99999999.99", "否"} << "";
        QTest::newRow("partners") << "fm_Units" << QStringList{"6222021234567890123", "KH2026000001", "025-88887777", "否"}
                                  << "landscape";
        QTest::newRow("dictionary") << "fm_Dictionary" << QStringList{"字典类别：商品品牌", "3001", "否"} << "portrait";
        QTest::newRow("users") << "fm_User" << QStringList{"CASHIER2026", "是", "否"} << "portrait";
        QTest::newRow("bill query") << "fm_LSDJCX" << QStringList{"XS-20261213-000123", "99999999.99", "0.00"} << "landscape";
        QTest::newRow("line query") << "fm_LSMXCX" << QStringList{"6901234567890123", "1000000.00", "99990000.00", "9897.99"}
                                    << "landscape";
        QTest::newRow("bill") << "fm_LSGLEdit"
                              << QStringList{"单据编号：XS-20261213-000123", "6901234567890123", "1000000.00", "99990000.00",
                                             "1000013.00", "优惠金额：0.00", "应收金额：99999999.99"}
                              << "portrait";
    }

    // Every default template, printed over such rows: each text fits its cell or wraps within it,
    // numbers, codes and dates whole; checks as 是/否; the dictionary's category; a blank discount
    // as 0.00.
    void defaultTemplatesFit()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, printed);
        QFETCH(QString, orientation);
        insertWideRows();
        clearCache();
        // The form's templates are replaced by its default one, so the print takes it without a
        // chooser.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tReport WHERE FrmName=?"), {form}));
        for (const DefaultReport &d : DefaultReports())
            if (d.FormKey == form)
                QVERIFY(addTemplate(form, d.Code, 1, 0, QStringLiteral("1"), defaultTemplateFor(form)) > 0);
        gQueryMonths = 1;
        gCompanyName = QStringLiteral("南京诺华五金机电设备有限公司");

        std::unique_ptr<QWidget> w(WindowRegistry::create(form));
        QVERIFY(w);
        if (form == QLatin1String("fm_LSGLEdit")) {
            w->setProperty("BillMode", 0);
            // The bill window opens on the wide bill just inserted.
            w->setProperty("BillID", fm_DM->query(QStringLiteral("SELECT autoid FROM tRKMaster")).text(0, QStringLiteral("autoid")));
        }
        w->show();
        trigger(w.get(), "btn_Print");
        QCOMPARE(msgs->texts, QStringList());
        QCOMPARE(preview.calls, 1);
        QVERIFY(preview.data.master.rowCount > 0);

        ReportModel::Template t;
        QString error;
        // The file the preview was given is read back and laid out over the same data, as a print
        // would be.
        QVERIFY2(ReportEngine::readForPrint(preview.path, preview.data, &t, &error), qPrintable(error));
        const ReportLayout::Document doc = ReportLayout::layout(t, preview.data);
        const QStringList bad = overflows(doc);
        // Every text that overflows its cell is listed in the failure message.
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
        QStringList texts;
        for (int p = 0; p < doc.pages.size(); ++p)
            texts += doc.pageTexts(p);
        for (const QString &s : printed)
            QVERIFY2(texts.contains(s), qPrintable(s + QStringLiteral(" not printed in:\n") + texts.join(QLatin1Char('|'))));
        // Check boxes print 是 or 否, never their stored numbers.
        for (const char *n : {"0", "1", "2"})
            QVERIFY2(!texts.contains(QLatin1String(n)), n);
        if (!orientation.isEmpty())
            QCOMPARE(doc.landscape, orientation == QLatin1String("landscape"));
        // The columns stay within the paper.
        double columns = 0;
        for (double c : t.columns)
            columns += c;
        QVERIFY2(columns <= t.printableWidth() + 0.01, qPrintable(QString::number(columns)));

        if (!qEnvironmentVariableIsEmpty("NVKD_REPORT_KEEP")) { // the PDFs, for a person to look at
            const QString pdf = qEnvironmentVariable("NVKD_REPORT_KEEP") + QLatin1Char('/') + form + QStringLiteral(".pdf");
            QVERIFY2(ReportEngine::renderPdf(preview.path, preview.data, pdf, &error), qPrintable(error));
        }
        w.reset();
        gCompanyName.clear();
    }

    void designWithoutFile()
    {
        clearCache();
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tReport WHERE FrmName=?"), {QStringLiteral("fm_User")}));
        // The template row has no file, so the download in the design command cannot fetch one.
        addTemplate(QStringLiteral("fm_User"), QStringLiteral("Empty1"), 1, 0, QStringLiteral("1"), QByteArray());
        Tfm_User list;
        list.show();
        choose = QStringLiteral("Empty1");
        trigger(&list, "btn_Design");
        // The download says the file is missing, then the designer starts on a new layout.
        QCOMPARE(msgs->texts, QStringList{notUploaded(QStringLiteral("Empty1"))});
        QCOMPARE(design.calls, 1);
        QCOMPARE(design.path, QString());
        QCOMPARE(design.variables.size(), 2);
        QVERIFY(chooserCanManage); // an administrator manages templates here
    }

    void dictionaryVariable()
    {
        auto *w = qobject_cast<TBaseListCore *>(WindowRegistry::create(QStringLiteral("fm_Dictionary")));
        QVERIFY(w);
        w->show();
        auto *type = w->findChild<QComboBox *>(QStringLiteral("cmb_Type"));
        // The third entry of the type box selects the dictionary category that the print carries
        // as its third variable.
        type->setCurrentIndex(2);
        gCompanyName = QStringLiteral("公司");
        // Defining the variables fills in sample values for design; setting them afterwards
        // replaces these with the current company and user names and keeps the category.
        w->DefineReportVariables();
        QCOMPARE(w->rmrpt_List->report().variables,
                 (QVector<QPair<QString, QString>>{{"单位名称", "Norvale软件"}, {"操作员", "张三"}, {"字典类别", "计量单位"}}));
        w->SetReportVariables();
        QCOMPARE(w->rmrpt_List->report().variables,
                 (QVector<QPair<QString, QString>>{{"单位名称", "公司"}, {"操作员", "管理员"}, {"字典类别", "计量单位"}}));
        QCOMPARE(w->rmrpt_List->report().category, QStringLiteral("报表变量"));
        // The window was created by the registry and is deleted here by hand.
        delete w;
        gCompanyName.clear();
    }

    // A picker has neither the print drop-down nor the export in it.
    void pickersHideReport_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("mode");
        QTest::newRow("users, all records") << "fm_User" << 2;
        QTest::newRow("employees, active ones") << "fm_Employee" << 1;
    }
    void pickersHideReport()
    {
        QFETCH(QString, form);
        QFETCH(int, mode);
        std::unique_ptr<QWidget> w(WindowRegistry::create(form));
        auto *list = qobject_cast<Tfm_BaseSingle *>(w.get());
        QVERIFY(list);
        list->SelectMode = mode;
        // Opened as a picker, the window hides its print button, for all records and for active
        // ones alike.
        list->OpenPicker();
        QVERIFY(!list->btn_Report->isVisible());
        list->reject();
    }
};

QTEST_MAIN(tst_report_store)
#include "tst_report_store.moc"
