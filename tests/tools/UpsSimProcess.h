#pragma once

#include "WaitFor.h"

#include <QDateTime>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace korva::testing {

// One command of upssim's log: when it arrived, and its text.
struct LoggedCommand {
    QDateTime at;
    QString text;
};

// Runs tools/upssim for a test: starts it with a command log in a temporary
// folder, knows the pseudo-terminal it plays the UPS on, and sends control
// commands over its standard input, waiting for each answer.
//
//   UpsSimProcess sim;
//   ASSERT_TRUE(sim.start({"--command", "mains fail"})) << sim.errorText();
//   PortMap / SerialLink ... open sim.devicePath() ...
//   EXPECT_EQ(sim.control("battery low"), "ok");
//   EXPECT_EQ(sim.loggedCommands(), QStringList({"Q1", "F"}));
class UpsSimProcess {
public:
    UpsSimProcess() = default;
    UpsSimProcess(const UpsSimProcess&) = delete;
    UpsSimProcess& operator=(const UpsSimProcess&) = delete;
    ~UpsSimProcess();

    // The upssim executable of this build.
    static QString programPath();

    // Starts upssim with "--log <temp>/commands.log", "--link <temp>/ttyUPS"
    // (unless the arguments name their own link) and the given extra
    // arguments; returns once the device line has arrived (false and
    // errorText() when upssim did not start or ended at once).
    bool start(const QStringList& arguments = {}, int timeoutMs = GenerousWaitMs);

    // Sends one control command and returns upssim's answer line ("ok",
    // "state ..." or "error: ..."); empty when no answer came in time.
    QString control(const QString& command, int timeoutMs = GenerousWaitMs);

    // The commands in the log so far, oldest first: only whole lines, so a
    // line upssim is still writing is left for the next look.
    QList<LoggedCommand> commandLog() const;
    // The same, their texts alone.
    QStringList loggedCommands() const;

    // Ends upssim ("quit", then SIGTERM, then SIGKILL) and returns its exit code.
    int stop(int timeoutMs = GenerousWaitMs);

    // What a program under test opens: upssim's link to its pseudo-terminal.
    // upssim removes the link when it ends, so a later open fails instead of
    // reaching the same pts number given meanwhile to another test process.
    QString devicePath() const { return m_link; }
    // The pseudo-terminal itself, as upssim printed it (/dev/pts/N).
    QString terminalPath() const { return m_terminal; }
    QString logPath() const;
    QString folder() const { return m_folder.path(); }
    QString errorText() const { return m_error; }
    QProcess& process() { return m_process; }

private:
    QString readLine(int timeoutMs);

    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_terminal;
    QString m_link;
    QString m_error;
};

} // namespace korva::testing
