// config.kvx after a save stopped half way, as an administrator then
// treats the file, and the real monitor's next start: what stays on disk
// and what it says on standard error.

#include "FailingFrontWrite.h"
#include "TestProgram.h"

#include "core/ConfigCopy.h"
#include "core/DataCenterConfig.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using korva::testing::TestProgram;

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray crLf(const QStringList &lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// Runs a shell command in the program folder, as an administrator would.
bool shell(const TestProgram &program, const QString &command)
{
    QProcess sh;
    sh.setWorkingDirectory(program.folder());
    sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    return sh.waitForFinished() && sh.exitStatus() == QProcess::NormalExit && sh.exitCode() == 0;
}

} // namespace

// A save of new settings (mail on power failure, a mail server, shutdown
// minutes and switches) rewrote config.kvx in place and was stopped after
// adding its copy: the disk failed the front write. Then the administrator
// changes the file with a script, and the monitor starts on it. Whatever
// the line ends, the copy is found by its own lines and cut off at its own
// first line; the settings lines all stay, and lines added after the copy
// stay after the settings. Line ends that were changed make the lines above
// the copy an edit, said with the row 365 notice; a line added after the
// copy leaves the stopped save to be finished.
TEST(ConfigProcess, AStoppedSaveIsSettledWhateverAScriptDidToTheFileSince)
{
    const struct {
        const char *name;
        const char *script;
        bool finished;   // else the lines above the copy are read as an edit
        QByteArray added;
    } cases[] = {
        {"settings lines ended by CR CR LF", "sed -i '1,53s/\\r$/\\r\\r/' config.kvx", false, {}},
        {"a line appended", "printf '# checked\\r\\n' >> config.kvx", true, "# checked\r\n"},
        {"every line end turned to LF", "sed -i 's/\\r$//' config.kvx", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram program;
        program.writeConfig(false, 0);
        const QString config = program.path(QStringLiteral("config.kvx"));
        const QByteArray old = readBytes(config);
        QStringList lines = program.configLines();
        lines[11] = QStringLiteral("FFFFFTFFFFFF");
        lines[12] = QStringLiteral("mail.example.net");
        lines[48] = QStringLiteral("3");
        lines[52] = QStringLiteral("TFTFT");
        const QByteArray fresh = crLf(lines);

        const int stopped = korva::testing::withFailingFrontWrite(fresh.size(), [&config, &fresh] {
            DataCenter::RewriteInPlace(config, fresh);
            return 0;
        });
        if (stopped == 77)
            GTEST_SKIP() << "no system call filter here";
        ASSERT_EQ(stopped, 0);
        ASSERT_EQ(readBytes(config), old + DataCenter::ConfigCopy::block(old, fresh))
            << "the save did not stop after adding its copy";
        ASSERT_TRUE(shell(program, QString::fromLatin1(c.script)));
        const QByteArray edited = readBytes(config);
        // The lines above the copy's first line, on which its words begin.
        const QByteArray above = edited.left(edited.lastIndexOf('\n', edited.indexOf("Korva: ")) + 1);

        QProcess monitor;
        ASSERT_TRUE(program.start(monitor, QStringLiteral("Korva"))) << monitor.readAllStandardError().toStdString();
        EXPECT_EQ(TestProgram::terminate(monitor), 0);
        const QByteArray errors = monitor.readAllStandardError();

        EXPECT_EQ(readBytes(config), (c.finished ? fresh : above) + c.added) << errors.toStdString();
        const QByteArray said = c.finished ? "the save is finished now" : "the edited lines are read and kept";
        EXPECT_EQ(errors.count(said), 1) << errors.toStdString();
        EXPECT_EQ(errors.contains("were added after it"), !c.added.isEmpty()) << errors.toStdString();
    }
}
