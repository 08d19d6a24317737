// Report templates: the store and the workstation cache (codes, freshness, download), the chooser
// with its management commands, the upload dialog, and the print, design, upload and download
// commands of a flat list, a tree list, a bill query and the bill window on both engines.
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

namespace {
const QString NoRight = QStringLiteral("对不起,您无该项操作权限!");
const QString NoData = QStringLiteral("对不起,当前无数据!");
const QString Uploaded = QStringLiteral("报表上传成功!");

QString notUploaded(const QString &code)
{
    return QStringLiteral("对不起,报表文件〔%1.rmf〕未上传!").arg(code);
}

// A template file that the engine reads, told apart by its title.
QByteArray rmf(const QString &title)
{
    return ReportEngine::defaultListTemplate(title, {});
}

QVariant blob(const QByteArray &bytes)
{
    return bytes.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
}

// One template row of a form; bytes null for a row without a file.
qint64 addTemplate(const QString &form, const QString &code, const QVariant &isDef, const QVariant &flag,
                   const QString &ver = QStringLiteral("1"), const QByteArray &bytes = rmf("T"))
{
    const DbResult r = fm_DM->query(QStringLiteral("INSERT INTO tReport (FrmName,code,name,ver,isDef,flag,REPORT)"
                                                   " VALUES (?,?,?,?,?,?,?) RETURNING AutoID"),
                                    {form, code, code + QStringLiteral("名"), ver, isDef, flag, blob(bytes)});
    if (!r.ok)
        qWarning("%s", qPrintable(r.error));
    return r.ok && !r.isEmpty() ? r.value(0, 0).toLongLong() : -1;
}

DbResult templateRow(const QString &code)
{
    return fm_DM->query(QStringLiteral("SELECT * FROM tReport WHERE code=?"), {code});
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString cacheKey(const QString &code)
{
    return IniFile::read(AppPaths::configFile(), QStringLiteral("Report"), code);
}

// What a report command handed to the engine, read while the preview or designer "is open".
struct Shown
{
    int calls = 0;
    QString path;
    QByteArray bytes;
    QVector<QPair<QString, QString>> variables;
    QString masterAlias, detailAlias;
    QStringList masterCaptions;
    int masterRows = -1, detailRows = -1;
    QHash<QString, QVariant> firstMaster; // caption -> value of row 0
    QHash<QString, QVariant> firstDetail;
    bool multiSelect = true; // the window's grid took several rows while shown

    void take(const QString &p, const ReportData &d)
    {
        ++calls;
        path = p;
        bytes = p.isEmpty() ? QByteArray() : readFile(p);
        variables = d.variables;
        masterAlias = d.master.alias;
        detailAlias = d.detail.alias;
        masterCaptions.clear();
        firstMaster.clear();
        firstDetail.clear();
        for (int c = 0; c < d.master.columns.size(); ++c) {
            masterCaptions << d.master.columns[c].caption;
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
    TestPrompter *msgs = nullptr;
    Shown preview, design;
    std::function<bool()> multiSelectNow;

    // The chooser and the upload dialog, answered here instead of a modal loop.
    int chooserCalls = 0;
    bool chooserCanManage = false;
    QList<bool> chooserButtons; // enabled state of new, edit, delete, default, stop
    QString chooserLabel;
    QStringList chooserCodes;
    QString choose; // the code to choose; empty: the user leaves
    int uploadCalls = 0;
    std::function<void(Tfm_UpReport *)> onUpload;

    void grantOnly(const QStringList &codes) { QVERIFY(TestDb::grantOnly(codes)); }

    void resetDialogs()
    {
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
        QDir(ReportStore::CacheFolder()).removeRecursively();
        IniFile ini(AppPaths::configFile());
        ini.eraseSection(QStringLiteral("Report"));
        QVERIFY(ini.save());
    }

    // Pictures of the windows as a person sees them, for a look after a change.
    void grab(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("NVKD_GRAB_DIR", QDir::tempPath() + QStringLiteral("/nvkd-shots"));
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    void selectCode(Tfm_ReportGL *gl, const QString &code)
    {
        const int record = gl->qry_List->findRecord(QStringLiteral("code"), code);
        if (record >= 0)
            gl->gd_list->setCurrentIndex(gl->qry_List->index(gl->qry_List->rowOfRecord(record), 0));
    }

private slots:
    void initTestCase()
    {
        db = new TestDb;
        QString error;
        QVERIFY2(db->setUp(&error), qPrintable(error));
        registerMasterDataWindows();
        registerBillWindows();
        msgs = new TestPrompter;
        gIsAdmin = true;
        gUserCode = QStringLiteral("ADMIN");
        gUserName = QStringLiteral("管理员");
        ReportEngine::setPreviewHook([this](const QString &p, const ReportData &d) {
            preview.take(p, d);
            preview.multiSelect = !multiSelectNow || multiSelectNow();
        });
        ReportEngine::setDesignHook([this](const QString &p, const ReportData &d) { design.take(p, d); });
        msgs->onPick = [this](QDialog *dialog) -> int {
            if (auto *gl = qobject_cast<Tfm_ReportGL *>(dialog)) {
                ++chooserCalls;
                gl->show();
                chooserCanManage = gl->CanManage;
                chooserLabel = gl->lbl_Form->text();
                chooserButtons.clear();
                for (QPushButton *b : {gl->btn_New, gl->btn_Edit, gl->btn_Del, gl->btn_Default, gl->btn_Stop})
                    chooserButtons << b->isEnabled();
                chooserCodes.clear();
                for (int r = 0; r < gl->qry_List->recordCount(); ++r)
                    chooserCodes << gl->qry_List->text(r, QStringLiteral("code"));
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
            return QDialog::Rejected;
        };
    }

    void cleanupTestCase()
    {
        ReportEngine::setPreviewHook(nullptr);
        ReportEngine::setDesignHook(nullptr);
        delete msgs;
        delete db;
    }

    void init()
    {
        gIsAdmin = true;
        gUserCode = QStringLiteral("ADMIN");
        gUserName = QStringLiteral("管理员");
        resetDialogs();
    }

    // ---- the seed ------------------------------------------------------------------------------

    void newDatabaseHasDefaultTemplates()
    {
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
        QCOMPARE(forms, (QStringList{"fm_Dept", "fm_ProductClass", "fm_UnitClass", "fm_Employee", "fm_Product",
                                     "fm_Units", "fm_Dictionary", "fm_User", "fm_LSDJCX", "fm_LSMXCX", "fm_LSGLEdit"}));
    }

    // ---- codes and cache paths -----------------------------------------------------------------

    void codes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::newRow("letters digits") << "Bill_01-a" << true;
        QTest::newRow("thirty") << QString(30, QLatin1Char('x')) << true;
        QTest::newRow("thirty-one") << QString(31, QLatin1Char('x')) << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent folder") << "../Config" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("dot") << "a.b" << false;
        QTest::newRow("blank inside") << "a b" << false;
        QTest::newRow("chinese") << "报表1" << false;
        QTest::newRow("ini bracket") << "[Connect]" << false;
        QTest::newRow("newline") << "a\nb" << false;
    }

    void codes()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(ReportStore::IsValidCode(code), valid);
        const QString file = ReportStore::CacheFile(code);
        if (!valid) {
            QVERIFY(file.isEmpty());
            return;
        }
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(ReportStore::CacheFolder()).absoluteFilePath());
        QCOMPARE(QFileInfo(file).fileName(), code + QStringLiteral(".rmf"));
    }

    void versions_data()
    {
        QTest::addColumn<QVariant>("ver");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("version");
        QTest::newRow("text") << QVariant(QStringLiteral("12")) << true << qint64(12);
        QTest::newRow("blanks") << QVariant(QStringLiteral(" 3 ")) << true << qint64(3);
        QTest::newRow("number") << QVariant(7) << true << qint64(7);
        QTest::newRow("fraction") << QVariant(QStringLiteral("1.5")) << false << qint64(0);
        QTest::newRow("word") << QVariant(QStringLiteral("v2")) << false << qint64(0);
        QTest::newRow("empty") << QVariant(QString()) << false << qint64(0);
        QTest::newRow("null") << QVariant() << false << qint64(0);
    }

    void versions()
    {
        QFETCH(QVariant, ver);
        QFETCH(bool, ok);
        QFETCH(qint64, version);
        qint64 v = 0;
        QCOMPARE(ReportStore::ParseVersion(ver, &v), ok);
        if (ok)
            QCOMPARE(v, version);
    }

    void storeInCacheWritesFileThenKey()
    {
        clearCache();
        QString error;
        QVERIFY2(ReportStore::StoreInCache(QStringLiteral("C1"), "abc", 4, &error), qPrintable(error));
        QCOMPARE(readFile(ReportStore::CacheFile(QStringLiteral("C1"))), QByteArray("abc"));
        QCOMPARE(cacheKey(QStringLiteral("C1")), QStringLiteral("4"));
        QCOMPARE(ReportStore::CachedVersion(QStringLiteral("C1")), qint64(4));
        QCOMPARE(ReportStore::CachedVersion(QStringLiteral("C2")), qint64(0));
        // No temporary file is left beside it.
        QCOMPARE(QDir(ReportStore::CacheFolder()).entryList(QDir::Files), QStringList{QStringLiteral("C1.rmf")});

        // A file that cannot be put in place leaves the key as it was.
        const QString blocked = ReportStore::CacheFile(QStringLiteral("C3"));
        QVERIFY(QDir().mkpath(blocked)); // a folder where the file should go
        QVERIFY(!ReportStore::StoreInCache(QStringLiteral("C3"), "x", 2, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(cacheKey(QStringLiteral("C3")), QString());
        QVERIFY(!ReportStore::StoreInCache(QStringLiteral("../C4"), "x", 2, &error));
        QVERIFY(!QFileInfo::exists(AppPaths::baseDir() + QStringLiteral("/C4.rmf")));
        QVERIFY(QDir(blocked).removeRecursively());
    }

    // ---- the choice of the template when printing ----------------------------------------------

    void templateChoice_data()
    {
        QTest::addColumn<QVariantList>("isDef"); // one entry per template, T1, T2, ...
        QTest::addColumn<QVariantList>("flag");
        QTest::addColumn<bool>("chooser");
        QTest::addColumn<QString>("printed");    // with the chooser answering T2 where it opens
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
        for (int i = 0; i < isDef.size(); ++i)
            addTemplate(QStringLiteral("fm_User"), QStringLiteral("T%1").arg(i + 1), isDef[i], flag[i],
                        QStringLiteral("1"), rmf(QStringLiteral("file %1").arg(i + 1)));

        Tfm_User list;
        list.show();
        choose = QStringLiteral("T2");
        list.btn_Report->click();
        QCOMPARE(chooserCalls, chooser ? 1 : 0);
        if (chooser) {
            // Stopped templates are listed and can be chosen.
            QCOMPARE(chooserCodes, (QStringList{"T1", "T2"}));
            QVERIFY(!chooserCanManage);
            QCOMPARE(chooserLabel, QStringLiteral("所属模块：〖用户信息〗"));
        }
        QCOMPARE(preview.calls, 1);
        QCOMPARE(preview.path, ReportStore::CacheFile(printed));
        QCOMPARE(list.ReportCode, printed);
        QCOMPARE(msgs->texts, QStringList());

        // Leaving the chooser prints nothing.
        if (chooser) {
            choose.clear();
            list.btn_Report->click();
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
        const QByteArray none;
        QTest::newRow("no cache") << none << "" << "2" << rmf("NEW") << rmf("NEW") << "2" << QStringList();
        QTest::newRow("missing key") << rmf("OLD") << "" << "1" << rmf("NEW") << rmf("NEW") << "1"
                                     << QStringList();
        QTest::newRow("equal") << rmf("OLD") << "3" << "3" << rmf("NEW") << rmf("OLD") << "3"
                               << QStringList();
        QTest::newRow("lower") << rmf("OLD") << "5" << "3" << rmf("NEW") << rmf("OLD") << "5"
                               << QStringList();
        QTest::newRow("higher") << rmf("OLD") << "3" << "4" << rmf("NEW") << rmf("NEW") << "4"
                                << QStringList();
        QTest::newRow("unreadable key") << rmf("OLD") << "x" << "1" << rmf("NEW") << rmf("NEW")
                                        << "1" << QStringList();
        QTest::newRow("no bytes, no cache") << none << "" << "1" << none << none << "" << QStringList{notUploaded("UsrT")};
        QTest::newRow("no bytes, newer, cached") << rmf("OLD") << "1" << "2" << none << rmf("OLD") << "1"
                                                 << QStringList{notUploaded("UsrT")};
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
        QTest::newRow("no code") << 1 << "" << " " << "n" << "ok" << "对不起,报表编码不能为空!" << false;
        QTest::newRow("no name") << 1 << "" << "UpN" << " " << "ok" << "对不起,报表名称不能为空!" << false;
        QTest::newRow("no file") << 1 << "" << "UpN" << "n" << "" << "对不起,报表文件不能为空!" << false;
        QTest::newRow("code leaves folder") << 1 << "" << "../UpN" << "n" << "ok" << ReportStore::InvalidCodeText << false;
        QTest::newRow("code with blank") << 1 << "" << "Up N" << "n" << "ok" << ReportStore::InvalidCodeText << false;
        QTest::newRow("new, code taken") << 1 << "" << "UpA" << "n" << "ok" << "对不起,读报表编码已存在!" << false;
        QTest::newRow("new, code taken in other case") << 1 << "" << "upa" << "n" << "ok" << "对不起,读报表编码已存在!"
                                                       << false;
        QTest::newRow("new") << 1 << "" << "UpN" << "新的" << "ok" << Uploaded << true;
        QTest::newRow("edit, own code") << 2 << "UpA" << "UpA" << "改名" << "ok" << Uploaded << true;
        QTest::newRow("edit, new code") << 2 << "UpA" << "UpA2" << "改名" << "ok" << Uploaded << true;
        QTest::newRow("edit, other's code") << 2 << "UpA" << "UpB" << "改名" << "ok" << "对不起,报表编码和已有编码重复!"
                                            << false;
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
        const qint64 a = addTemplate(QStringLiteral("fm_Test"), QStringLiteral("UpA"), 1, 0, QStringLiteral("3"), "A");
        addTemplate(QStringLiteral("fm_Test"), QStringLiteral("UpB"), 0, 0, QStringLiteral("1"), "B");
        const qint64 gone = addTemplate(QStringLiteral("fm_Test"), QStringLiteral("UpG"), 0, 0);
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tReport WHERE AutoID=?"), {gone}));
        const int before = fm_DM->query(QStringLiteral("SELECT COUNT(*) FROM tReport")).value(0, 0).toInt();

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.rmf"));
        writeFile(path, "<report>新</report>");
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
        dlg.edt_Ver->setValue(mode == 1 ? 1 : 4);
        dlg.btn_SaveClick();

        QCOMPARE(msgs->texts.size(), 1);
        if (!message.isEmpty())
            QCOMPARE(msgs->last(), message);
        else
            QVERIFY(msgs->last() != Uploaded);
        QCOMPARE(dlg.result(), stored ? int(QDialog::Accepted) : int(QDialog::Rejected));
        const int after = fm_DM->query(QStringLiteral("SELECT COUNT(*) FROM tReport")).value(0, 0).toInt();
        QCOMPARE(after, before + (stored && mode == 1 ? 1 : 0));
        const DbResult a2 = fm_DM->query(QStringLiteral("SELECT * FROM tReport WHERE AutoID=?"), {a});
        if (!stored) {
            QCOMPARE(a2.text(0, QStringLiteral("code")), QStringLiteral("UpA"));
            QCOMPARE(a2.value(0, QStringLiteral("REPORT")).toByteArray(), QByteArray("A"));
            QCOMPARE(a2.text(0, QStringLiteral("ver")), QStringLiteral("3"));
            return;
        }
        const DbResult row = templateRow(code);
        QCOMPARE(row.size(), 1);
        QCOMPARE(row.value(0, QStringLiteral("REPORT")).toByteArray(), QByteArray("<report>新</report>"));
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
            QCOMPARE(row.value(0, QStringLiteral("AutoID")).toLongLong(), a);
            QCOMPARE(row.text(0, QStringLiteral("ver")), QStringLiteral("4"));
            QCOMPARE(row.text(0, QStringLiteral("isDef")), QStringLiteral("1")); // as loaded
        }
    }

    void uploadDialogProposesNextCode()
    {
        addTemplate(QStringLiteral("fm_Test"), QStringLiteral("Zz09"), 0, 0);
        Tfm_UpReport dlg;
        dlg.UploadMode = 1;
        dlg.show();
        QCOMPARE(dlg.edt_Code->text(), QStringLiteral("Zz10"));
        QCOMPARE(dlg.edt_Ver->value(), 1);
        QCOMPARE(dlg.edt_Ver->minimum(), 1);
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

        const qint64 m1 = addTemplate(QStringLiteral("fm_Mgmt"), QStringLiteral("M1"), QVariant(), QVariant());
        addTemplate(QStringLiteral("fm_Mgmt"), QStringLiteral("M2"), 1, 0);
        gl.LoadReportList();
        QCOMPARE(gl.qry_List->recordCount(), 2);
        QCOMPARE(gl.qry_List->result().column(QStringLiteral("REPORT")), -1); // the files stay in the store
        selectCode(&gl, QStringLiteral("M1"));

        const auto value = [](qint64 id, const char *field) {
            return fm_DM->query(QStringLiteral("SELECT %1 FROM tReport WHERE AutoID=?").arg(QLatin1String(field)), {id})
                .text(0, QLatin1String(field));
        };
        msgs->clear();
        gl.btn_Default->click();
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
        msgs->answers = {false};
        gl.btn_Stop->click();
        QCOMPARE(msgs->texts, (QStringList{"请确认是否取消报表〖M1〗的停用状态"}));
        QCOMPARE(value(m1, "flag"), QStringLiteral("1"));

        // A template deleted elsewhere in the meantime is not reported as set.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tReport WHERE AutoID=?"), {m1}));
        msgs->clear();
        gl.btn_Default->click();
        QCOMPARE(msgs->texts.size(), 2);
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
        QCOMPARE(msgs->texts, (QStringList{"请确认是否删除报表〖M2〗", "删除成功!"}));
        QCOMPARE(templateRow(QStringLiteral("M2")).size(), 0);
        QCOMPARE(gl.qry_List->recordCount(), 0);

        // New: the upload dialog in mode 1 for this form; the list shows the new row.
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("m.rmf")), "m");
        onUpload = [&](Tfm_UpReport *up) {
            QCOMPARE(up->windowTitle(), QStringLiteral("报表上传(新建)"));
            QCOMPARE(up->UploadMode, 1);
            QCOMPARE(up->FrmName, QStringLiteral("fm_Mgmt"));
            up->edt_Code->setText(QStringLiteral("M3"));
            up->edt_Name->setText(QStringLiteral("新报表"));
            up->edt_File->setText(dir.filePath(QStringLiteral("m.rmf")));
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
            up->btn_Exit->click();
        };
        gl.btn_Edit->click();
        QCOMPARE(uploadCalls, 2);

        // Double click chooses the focused row.
        gl.gd_listCellDblClick();
        QCOMPARE(gl.result(), int(QDialog::Accepted));
        QCOMPARE(gl.SelectedCode, QStringLiteral("M3"));
    }

    void chooserWithoutManagement()
    {
        Tfm_ReportGL gl;
        gl.FrmName = QStringLiteral("fm_User");
        gl.show();
        QCOMPARE(gl.windowTitle(), QStringLiteral("报表管理"));
        for (QPushButton *b : {gl.btn_New, gl.btn_Edit, gl.btn_Del, gl.btn_Default, gl.btn_Stop})
            QVERIFY(!b->isEnabled());
        QVERIFY(gl.btn_Save->isEnabled());
        QCOMPARE(gl.btn_Save->text(), QStringLiteral("选择(&S)"));
        QStringList headers;
        for (int c = 0; c < gl.qry_List->columnCount(); ++c)
            headers << gl.qry_List->headerData(c, Qt::Horizontal).toString();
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
        for (const char *t : {"tProduct", "tDepartment", "tRKDetail", "tRKMaster", "tEmployee"})
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        const QString code = fm_DM->query(QStringLiteral("SELECT code FROM tReport WHERE FrmName=?"), {form})
                                 .text(0, QStringLiteral("code"));
        QVERIFY(!code.isEmpty());
        gCompanyName = QStringLiteral("  \"诺瓦\"[公司] 1+1's  ");
        gCompanyAddress = QStringLiteral(" 东路 ");
        gUserName = QStringLiteral(" 小王 ");
        gQueryMonths = 1;

        // The window, first without rows.
        std::unique_ptr<QWidget> w;
        const auto open = [&] {
            w.reset();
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
            multiSelectNow = [grid] { return !grid || grid->selectionMode() == QAbstractItemView::ExtendedSelection; };
        };
        open();
        auto *button = w->findChild<QToolButton *>(QStringLiteral("btn_Report"));
        QVERIFY(button);
        QCOMPARE(button->text(), host == QLatin1String("bill") ? QStringLiteral("打印") : QStringLiteral("打 印"));
        QMenu *menu = button->menu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), host == QLatin1String("bill") ? QStringLiteral("pm_Print") : QStringLiteral("pop_Print"));
        QStringList entries;
        for (QAction *a : menu->actions())
            entries << (a->isSeparator() ? QStringLiteral("|") : a->text());
        QCOMPARE(entries, host == QLatin1String("bill")
                              ? (QStringList{"报表打印", "|", "报表设计", "|", "报表上传", "报表下载"})
                              : (QStringList{"报表打印", "报表导出", "|", "报表设计", "|", "报表上传", "报表下载"}));

        // Rights: print, design and upload each need their own; download needs none.
        grantOnly({});
        for (const char *a : {"btn_Print", "btn_Design", "btn_Up"}) {
            msgs->clear();
            trigger(w.get(), a);
            QCOMPARE(msgs->texts, QStringList{NoRight});
        }
        QCOMPARE(chooserCalls, 0);
        trigger(w.get(), "btn_Down");
        QCOMPARE(chooserCalls, 1);
        QCOMPARE(chooserLabel, QStringLiteral("所属模块：〖") + module + QStringLiteral("〗"));

        // No rows: print says so; design still opens the chooser.
        grantOnly({right + QStringLiteral("05"), right + QStringLiteral("06"), right + QStringLiteral("07")});
        resetDialogs();
        trigger(w.get(), "btn_Print");
        QCOMPARE(msgs->texts, QStringList{NoData});
        QCOMPARE(chooserCalls, 0);
        trigger(w.get(), "btn_Design");
        QCOMPARE(chooserCalls, 1);
        QVERIFY(!chooserCanManage);
        QCOMPARE(design.calls, 0);

        // A row to print.
        if (host == QLatin1String("product"))
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tProduct (code,name,py,stop,lsj) VALUES ('P1','螺丝''s','LS',0,2.5)")));
        else if (host == QLatin1String("dept"))
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tDepartment (id,code,name,py,pid,stop) VALUES ('001','001','销售部','XSB',0,0)")));
        else {
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,CusName,zje,yhe,fkje,UpdateTime)"
                                               " VALUES (?,?,?,?,?,?,0)"),
                                {QStringLiteral("20260101-0001"), QDate::currentDate().startOfDay(), QStringLiteral("[甲]公司"),
                                 12.5, 0.5, 12.0}));
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tRKDetail (BillNo,spcode,spname,sl,dj,je) VALUES (?,?,?,?,?,?)"),
                                {QStringLiteral("20260101-0001"), QStringLiteral("P1"), QStringLiteral("螺丝"), 2.5, 5, 12.5}));
        }
        open();

        // Print: the seeded default, without a chooser, fetched into the cache.
        resetDialogs();
        w->resize(1100, 500);
        grab(w.get(), QStringLiteral("report_host_") + host);
        button = w->findChild<QToolButton *>(QStringLiteral("btn_Report"));
        button->click();
        QCOMPARE(msgs->texts, QStringList());
        QCOMPARE(chooserCalls, 0);
        QCOMPARE(preview.calls, 1);
        QCOMPARE(preview.path, ReportStore::CacheFile(code));
        QCOMPARE(preview.bytes, defaultTemplateFor(form));
        QCOMPARE(cacheKey(code), QStringLiteral("1"));
        QCOMPARE(preview.masterAlias, QStringLiteral("报表字段"));
        QCOMPARE(preview.masterRows, 1);
        QCOMPARE(preview.multiSelect, !multiSelect);
        auto *grid = w->findChild<QTableView *>(QStringLiteral("gd_List"));
        if (multiSelect)
            QCOMPARE(grid->selectionMode(), QAbstractItemView::ExtendedSelection); // back on
        if (host == QLatin1String("bill")) {
            QCOMPARE(preview.variables.size(), 6);
            QCOMPARE(preview.variable(QStringLiteral("单位名称")), QStringLiteral("\"诺瓦\"[公司] 1+1's"));
            QCOMPARE(preview.variable(QStringLiteral("单位地址")), QStringLiteral("东路"));
            QCOMPARE(preview.variable(QStringLiteral("操作员")), QStringLiteral("小王"));
            QCOMPARE(preview.variable(QStringLiteral("Author")), gDefaultCompanyCaption.trimmed());
            QCOMPARE(preview.detailAlias, QStringLiteral("明细字段"));
            QCOMPARE(preview.detailRows, 1);
            QCOMPARE(preview.firstMaster.value(QStringLiteral("单据编号")).toString(), QStringLiteral("20260101-0001"));
            QCOMPARE(preview.firstMaster.value(QStringLiteral("应收金额")).toDouble(), 12.0);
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

        // Design: the chooser (management for administrators only), the cached file, the samples.
        resetDialogs();
        choose = code;
        trigger(w.get(), "btn_Design");
        QCOMPARE(chooserCalls, 1);
        QVERIFY(!chooserCanManage);
        QCOMPARE(chooserButtons, (QList<bool>{false, false, false, false, false}));
        QCOMPARE(design.calls, 1);
        QCOMPARE(design.path, ReportStore::CacheFile(code));
        QCOMPARE(design.variable(QStringLiteral("单位名称")), QStringLiteral("Norvale软件"));
        QCOMPARE(design.variables.size(), host == QLatin1String("bill") ? 6 : 2);
        gIsAdmin = true;
        trigger(w.get(), "btn_Design");
        QVERIFY(chooserCanManage);
        QCOMPARE(chooserButtons, (QList<bool>{true, true, true, true, true}));

        // Upload replaces the chosen template only: no management, code and name fixed.
        resetDialogs();
        grantOnly({right + QStringLiteral("05"), right + QStringLiteral("06"), right + QStringLiteral("07")});
        choose = code;
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("u.rmf")), rmf("uploaded"));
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
            up->edt_Ver->setValue(2);
            up->edt_File->setText(dir.filePath(QStringLiteral("u.rmf")));
            up->btn_Save->click();
        };
        trigger(w.get(), "btn_Up");
        QCOMPARE(chooserButtons, (QList<bool>{false, false, false, false, false}));
        QCOMPARE(uploadCalls, 1);
        QCOMPARE(msgs->texts, QStringList{Uploaded});
        const DbResult row = templateRow(code);
        QCOMPARE(row.value(0, QStringLiteral("REPORT")).toByteArray(), rmf("uploaded"));
        QCOMPARE(row.text(0, QStringLiteral("isDef")), QStringLiteral("1")); // written back unchanged
        QCOMPARE(row.text(0, QStringLiteral("FrmName")), form);

        // Download: the chooser, the question, the file and its version.
        resetDialogs();
        choose = code;
        msgs->answers = {false};
        trigger(w.get(), "btn_Down");
        QCOMPARE(msgs->texts, QStringList{"请确认是否下载模板文件"});
        QCOMPARE(readFile(ReportStore::CacheFile(code)), defaultTemplateFor(form));
        msgs->clear();
        trigger(w.get(), "btn_Down");
        QCOMPARE(msgs->texts, (QStringList{"请确认是否下载模板文件", "报表下载成功!"}));
        QCOMPARE(readFile(ReportStore::CacheFile(code)), rmf("uploaded"));
        QCOMPARE(cacheKey(code), QStringLiteral("2"));

        // The printed copy follows the store's version.
        resetDialogs();
        trigger(w.get(), "btn_Print");
        QCOMPARE(preview.bytes, rmf("uploaded"));
        QCOMPARE(msgs->texts, QStringList());

        multiSelectNow = nullptr;
        w.reset();
        gCompanyName.clear();
        gCompanyAddress.clear();
    }

    void designWithoutFile()
    {
        clearCache();
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tReport WHERE FrmName=?"), {QStringLiteral("fm_User")}));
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
        type->setCurrentIndex(2);
        gCompanyName = QStringLiteral("公司");
        w->DefineReportVariables();
        QCOMPARE(w->rmrpt_List->report().variables,
                 (QVector<QPair<QString, QString>>{{"单位名称", "Norvale软件"}, {"操作员", "张三"}, {"字典类别", "计量单位"}}));
        w->SetReportVariables();
        QCOMPARE(w->rmrpt_List->report().variables,
                 (QVector<QPair<QString, QString>>{{"单位名称", "公司"}, {"操作员", "管理员"}, {"字典类别", "计量单位"}}));
        QCOMPARE(w->rmrpt_List->report().category, QStringLiteral("报表变量"));
        delete w;
        gCompanyName.clear();
    }

    void pickersHideReport()
    {
        Tfm_User list;
        list.SelectMode = 2;
        list.OpenPicker();
        QVERIFY(!list.btn_Report->isVisible());
        list.reject();
    }
};

QTEST_MAIN(tst_report_store)
#include "tst_report_store.moc"
