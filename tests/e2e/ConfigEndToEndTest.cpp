// config.kvx after an in-place save was killed at one of its writes, what
// an administrator's script then does to the file, and the real monitor's
// next start: what stays on disk, judged by its bytes, and what the start
// says on standard error.

#include "StoppedWrites.h"
#include "TestProgram.h"

#include "core/DataCenterConfig.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <ostream>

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

struct Script {
    const char *name;
    const char *command;   // empty: the file as the stopped save left it
};

void PrintTo(const Script &script, std::ostream *os)
{
    *os << script.name;
}

class ConfigProcess : public ::testing::TestWithParam<Script> {};

} // namespace

// A save of new settings (mail on power failure, a mail server, long mail
// texts, the minutes of line 49 from 1 to 30) is killed at each of its
// writes, then the script runs and the monitor starts. Where the script
// left the file as the save did, the file ends as the old settings (the
// save had not begun) or the new ones (the start finished it, or the save
// was done), whole. Where the script changed it, every byte it left stays,
// and where a journal was kept the start says the file is the
// administrator's.
TEST_P(ConfigProcess, AStoppedSaveAndAScriptAfterItLeaveTheFileWholeOrAsTheScriptLeftIt)
{
    const Script &script = GetParam();
    TestProgram program;
    program.writeConfig(false, 0);
    korva::ProgramFolder::setPath(program.folder());
    const QString config = program.path(QStringLiteral("config.kvx"));
    QStringList lines = program.configLines();
    lines[5] = QStringLiteral("19160");
    lines[48] = QStringLiteral("1");
    const QByteArray old = crLf(lines);
    lines[11] = QStringLiteral("FFFFFTFFFFFF");
    lines[12] = QStringLiteral("mail.example.net");
    for (int i = 18; i < 30; ++i)
        lines[i] = QStringLiteral("mail text %1, ").arg(i - 17).repeated(6);
    lines[48] = QStringLiteral("30");
    lines[52] = QStringLiteral("TFTFT");
    const QByteArray fresh = crLf(lines);
    const auto save = [&config, &fresh] {
        DataCenter::RewriteInPlace(config, fresh);
        return 0;
    };
    const auto writeOld = [&] {
        QFile::remove(program.path(QStringLiteral("database/config.kvx.journal")));
        program.writeFile(QStringLiteral("config.kvx"), old);
    };
    writeOld();
    const QStringList calls = korva::testing::countedCalls(program.folder(), save);
    if (calls.isEmpty())
        GTEST_SKIP() << "no system call filter here";
    for (int n = 1; n <= calls.size(); ++n) {
        SCOPED_TRACE("killed at " + calls[n - 1].toStdString());
        writeOld();
        ASSERT_FALSE(korva::testing::runStoppedAt(program.folder(), n, korva::testing::StopBy::Kill, save)
                         .stopped.isEmpty());
        const QByteArray leftBySave = readBytes(config);
        // The journal kept: the save has taken place, and the start
        // finishes it. Without it the save has not begun, or is done.
        const bool begun = QFile::exists(program.path(QStringLiteral("database/config.kvx.journal")));
        if (!begun) {
            ASSERT_TRUE(leftBySave == old || leftBySave == fresh);
        }
        if (*script.command) {
            ASSERT_TRUE(shell(program, QString::fromLatin1(script.command)));
        }
        const QByteArray left = readBytes(config);
        const bool changed = left != leftBySave && left != fresh;

        QProcess monitor;
        ASSERT_TRUE(program.start(monitor, QStringLiteral("Korva"))) << monitor.readAllStandardError().toStdString();
        EXPECT_EQ(TestProgram::terminate(monitor), 0);
        const QByteArray errors = monitor.readAllStandardError();

        EXPECT_EQ(readBytes(config), changed ? left : begun ? fresh : leftBySave) << errors.toStdString();
        EXPECT_EQ(errors.count("the file is read and kept as it stands"), begun && changed ? 1 : 0)
            << errors.toStdString();
        EXPECT_FALSE(QFile::exists(program.path(QStringLiteral("database/config.kvx.journal"))));
        EXPECT_FALSE(QFile::exists(program.path(QStringLiteral("database/config.kvx.journal.new"))));
    }
    korva::ProgramFolder::setPath(QString());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ConfigProcess,
    ::testing::Values(
        Script{"AsTheSaveLeftIt", ""},
        // A value both texts of the journal hold, and a line appended.
        Script{"SubstitutedAndAppended", "sed -i 's/19160/19161/' config.kvx && printf '# admin\\r\\n' >> config.kvx"},
        // The first byte of the new value, where the old one stood.
        Script{"Line49SetTo3", "sed -i '49s/^1\\r$/3\\r/' config.kvx"},
        Script{"LineEndsTurnedToLf", "sed -i 's/\\r$//' config.kvx"}),
    [](const auto &info) { return std::string(info.param.name); });
