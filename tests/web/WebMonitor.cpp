#include "WebMonitor.h"

#include "FreePort.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;

namespace webtest {

namespace {

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

// Listening on the port, and linked to the UPS (its readings are in).
bool serving(int port, const UpsSimProcess &ups)
{
    return waitFor([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        return probe.waitForConnected(1000) && ups.loggedCommands().contains(QStringLiteral("I"));
    }, 30000);
}

} // namespace

bool startWebMonitor(int language, const UpsSimProcess &ups, TestProgram &program, QProcess &monitor, int *port,
                     QByteArray *why)
{
    for (const QString &folder : WebFolders)
        copyFolder(QStringLiteral(KORVA_PROGRAM_DIR "/") + folder, program.path(folder));
    QFile::copy(QStringLiteral(KORVA_PROGRAM_DIR "/database/LangData.db"), program.path(QStringLiteral("database/LangData.db")));
    program.mapPort(1, ups.devicePath());

    // A port that was free a moment ago may have been taken meanwhile by a
    // test running in parallel: then the monitor starts again on another.
    for (int attempt = 1;; ++attempt) {
        *port = freePort();
        program.writeConfig(false, 1);
        QStringList lines = program.configLines();
        lines[5] = QString::number(*port);
        lines[6] = QStringLiteral("T");
        lines[7] = BrowserLoginPassword;
        lines[8] = BrowserControlPassword;
        lines[10] = QString::number(language);
        program.writeFile(QStringLiteral("config.kvx"), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        if (program.start(monitor, QStringLiteral("Korva")) && serving(*port, ups))
            return true;
        *why = "the monitor did not come up: " + monitor.readAllStandardError();
        TestProgram::terminate(monitor);
        if (attempt == 3)
            return false;
    }
}

} // namespace webtest
