// The program's start, from the process starting to the login window painted with its users
// listed from the embedded database, beside bench_empty_window, a program that links Qt Widgets
// only and shows an empty window. Each is timed from outside, as a fresh process, medians of
// interleaved runs. Prints one line:
//   BENCH <work> | <engine> | <program ms> | <bare ms> | <ratio> | <goal: holds or FAILS>
// Not a test.
#include "AppPaths.h"
#include "ConnectConfig.h"
#include "DM.h"
#include "EndWhenShown.h"
#include "IniFile.h"
#include "Login.h"
#include "ProgramStart.h"
#include "ReportDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
// The start as the program's main() runs it, up to the login window.
int login(int argc, char **argv)
{
    TuneRuntime();
    QApplication app(argc, argv);
    PrepareProgram();
    Tfm_DM dm;
    Tfm_Login login;
    EndWhenShown end(&login);
    app.installEventFilter(&end);
    login.exec();
    return 1; // never shown
}

// The login run of this program, or the empty window of its companion program bench_empty_window.
double timedRun(const QString &mode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    if (mode == QLatin1String("--empty") || mode == QLatin1String("--text"))
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_empty_window"),
                mode == QLatin1String("--text") ? QStringList{mode} : QStringList{});
    else
        p.start(QCoreApplication::applicationFilePath(), {mode});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s run failed\n", qPrintable(mode));
        std::exit(1);
    }
    return t.nsecsElapsed() / 1e6;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--login") == 0)
        return login(argc, argv);

    QCoreApplication app(argc, argv);
    // NVKD_BENCH_HOME=<folder> keeps the database there, for profiling a child run by hand
    // (NVKD_HOME=<folder> bench_start --login).
    QTemporaryDir temp;
    const QString home = qEnvironmentVariableIsSet("NVKD_BENCH_HOME") ? qEnvironmentVariable("NVKD_BENCH_HOME") : temp.path();
    if (home.isEmpty())
        return 1;
    qputenv("NVKD_HOME", home.toLocal8Bit());
    // The embedded database of the default configuration, as a first start leaves it.
    const ConnectParams params = ConnectConfig::load(IniFile(AppPaths::configFile())).params(QStringLiteral("127.0.0.1"));
    QString error;
    bool exists = false;
    Tfm_DM::setDefaultTemplates(DefaultTemplates());
    if (!Tfm_DM::databaseExists(params, &exists, &error)
        || (!exists && !Tfm_DM::createDatabase(params, QStringLiteral("bench-admin"), &error))) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        return 1;
    }
    timedRun(QStringLiteral("--login")); // the libraries into the page cache
    timedRun(QStringLiteral("--empty"));
    timedRun(QStringLiteral("--text"));
    // Interleaved, each in turn first.
    QList<double> program, empty, text;
    const QList<QPair<QString, QList<double> *>> runs = {
        {QStringLiteral("--login"), &program}, {QStringLiteral("--empty"), &empty}, {QStringLiteral("--text"), &text}};
    for (int i = 0; i < 11; ++i)
        for (int k = 0; k < runs.size(); ++k) {
            const auto &run = runs[(i + k) % runs.size()];
            *run.second << timedRun(run.first);
        }
    const double p = median(program), e = median(empty), t = median(text);
    // Offscreen, or on an X server (tools/bench.sh runs it again under Xvfb with openbox).
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb")
                                 ? QStringLiteral("under Xvfb + openbox")
                                 : QStringLiteral("offscreen");
    std::printf("BENCH start to login window vs empty Qt window, %s | sqlite | %.2f | %.2f | %.2f | -\n", qPrintable(platform), p,
                e, p / e);
    // The empty window draws no text, so it never reads the font database; a window must.
    std::printf("BENCH start to login window vs Qt window with a line of text, %s | sqlite | %.2f | %.2f | %.2f | "
                "<= 1.35 x or <= +50 ms: %s\n",
                qPrintable(platform), p, t, p / t, p <= 1.35 * t || p <= t + 50 ? "holds" : "FAILS");
    return 0;
}
