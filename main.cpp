#include "AppPaths.h"
#include "ConnectConfig.h"
#include "DM.h"
#include "IniFile.h"
#include "Msg.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nvkd"));
    QApplication::setApplicationDisplayName(QStringLiteral("Norvale . 销售送货开单软件"));

    Tfm_DM dm;
    const ConnectConfig cfg = ConnectConfig::load(IniFile(AppPaths::configFile()));
    const ConnectParams params = cfg.params(cfg.ServerName);

    QString error;
    bool exists = false;
    if (!Tfm_DM::databaseExists(params, &exists, &error)) {
        Msg::info(QStringLiteral("对不起,连接数据库失败!\r") + error);
        return 1;
    }
    if (!exists) {
        bool ok = false;
        const QString pw = QInputDialog::getText(nullptr, QStringLiteral("新建数据库"), QStringLiteral("ADMIN 密码："),
                                                 QLineEdit::Password, QString(), &ok);
        const QString again = ok ? QInputDialog::getText(nullptr, QStringLiteral("新建数据库"),
                                                         QStringLiteral("再次输入密码："), QLineEdit::Password,
                                                         QString(), &ok)
                                 : QString();
        if (!ok || pw.trimmed().isEmpty() || pw != again) {
            Msg::info(QStringLiteral("对不起,两次输入的密码不一致!"));
            return 1;
        }
        if (!Tfm_DM::createDatabase(params, pw, &error)) {
            Msg::info(QStringLiteral("对不起,创建数据库失败!\r\r") + error);
            return 1;
        }
    }
    if (!dm.open(params, &error)) {
        Msg::info(QStringLiteral("对不起,连接数据库失败!\r") + error);
        return 1;
    }
    QString summary;
    for (const char *t : {"tUser", "TAUTHLIST", "tSysSet", "tCompany", "tBase", "tRKMaster", "tRKDetail"}) {
        const DbResult r = dm.query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t)));
        summary += QStringLiteral("%1: %2\n").arg(QLatin1String(t), r.ok ? r.value(0, 0).toString() : r.error);
    }
    Msg::info(QStringLiteral("数据库已就绪 (%1)\r\r").arg(SqlDialect::driverName(params.driver)) + summary);
    return 0;
}
