// config.kvx: reading, writing and the round trip, against real files.

#include "core/CoreTexts.h"
#include "core/DataCenterConfig.h"
#include "core/FrontWrite.h"
#include "core/MessageHistory.h"
#include "platform/ErrorList.h"
#include "platform/MsgBox.h"

#include "ConfigSample.h"
#include "EarlierConfigCopy.h"
#include "TempProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DataCenter;
using korva::testing::earlierConfigCopy;
using korva::testing::join;
using korva::testing::sampleLines;
using korva::testing::withLines;

namespace {

struct ReadResult {
    Settings values;
    QList<qint16> ports;
};

ReadResult read(const QByteArray &text)
{
    ReadResult r;
    ReadConfigText(text, r.values, [&r](qint16 port) { r.ports << port; });
    return r;
}

} // namespace

TEST(ConfigFile, SampleReadsIntoEverySetting)
{
    const ReadResult r = read(join(sampleLines()));
    const Settings &s = r.values;
    EXPECT_FALSE(s.FirstRun);
    EXPECT_EQ(r.ports, QList<qint16>{3});
    EXPECT_EQ(s.SysShuntDownDelay, 5);
    EXPECT_EQ(s.UPSShuntDownDelay, 1);
    EXPECT_TRUE(s.Celsius);
    EXPECT_EQ(s.WebPort, 1888);
    EXPECT_TRUE(s.NetworkOn);
    EXPECT_EQ(s.LoginPassword, "login pw");
    EXPECT_EQ(s.ControlPassword, "control pw");
    EXPECT_FALSE(s.AutoSaveOn);
    EXPECT_EQ(s.LanguageIndex, 1);
    EXPECT_EQ(s.HttpFolder, "httpBig5\\");
    EXPECT_TRUE(s.MailOn[0]);
    EXPECT_FALSE(s.MailOn[1]);
    EXPECT_TRUE(s.MailOn[11]);
    EXPECT_EQ(s.MailHost, "mail.example.org");
    EXPECT_EQ(s.MailSubject, "Test subject");
    EXPECT_EQ(s.MailText[0], "mail text 1");
    EXPECT_EQ(s.MailText[11], "mail text 12");
    EXPECT_TRUE(s.SmsOn[5]);
    EXPECT_FALSE(s.SmsOn[4]);
    EXPECT_EQ(s.SmsProvider, 1);
    EXPECT_EQ(s.SmsPass, "sms pw");
    EXPECT_EQ(s.SmsApiId, "3456");
    EXPECT_EQ(s.SmsText[11], QString::fromUtf8("sms text 12 電源"));
    EXPECT_EQ(s.PowerFailSysTime, 3);
    EXPECT_EQ(s.PowerFailUPSTime, 4);
    EXPECT_EQ(s.BatLowSysTime, 2);
    EXPECT_EQ(s.BatLowUPSTime, 1);
    EXPECT_TRUE(s.PowerFailSysOn);
    EXPECT_FALSE(s.PowerFailUPSOn);
    EXPECT_TRUE(s.BatLowSysOn);
    EXPECT_FALSE(s.BatLowUPSOn);
    EXPECT_TRUE(s.EventPopup);
}

TEST(ConfigFile, CanonicalFileWritesBackByteForByte)
{
    const QByteArray original = join(sampleLines());
    const ReadResult r = read(original);
    EXPECT_EQ(ConfigText(r.values, r.ports.value(0)), original);
}

// One line of the sample replaced: what it reads as, and what a save writes
// back on that line.
struct LineCase {
    const char *name;
    int line;              // 1-based
    const char *text;
    std::function<bool(const ReadResult &)> check;
    const char *written;   // the line as saved again
};

class ConfigLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConfigLine, ReadsAndWritesBack)
{
    const LineCase &c = GetParam();
    QStringList lines = sampleLines();
    lines[c.line - 1] = QString::fromUtf8(c.text);
    const ReadResult r = read(join(lines));
    EXPECT_TRUE(c.check(r));
    const QList<QByteArray> saved = ConfigText(r.values, r.ports.value(0)).split('\n');
    EXPECT_EQ(saved.at(c.line - 1), QByteArray(c.written) + "\r");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConfigLine,
    ::testing::Values(
        LineCase{"FirstRunOnlyForExactT", 1, "t", [](auto &r) { return !r.values.FirstRun; }, "F"},
        LineCase{"FirstRunWithBlankIsFalse", 1, "T ", [](auto &r) { return !r.values.FirstRun; }, "F"},
        LineCase{"PortUsb", 2, "800", [](auto &r) { return r.ports == QList<qint16>{800}; }, "800"},
        LineCase{"PortNone", 2, "0", [](auto &r) { return r.ports == QList<qint16>{0}; }, "0"},
        LineCase{"HalfToEvenDown", 3, "2.5", [](auto &r) { return r.values.SysShuntDownDelay == 2; }, "2"},
        LineCase{"HalfToEvenUp", 3, "3.5", [](auto &r) { return r.values.SysShuntDownDelay == 4; }, "4"},
        LineCase{"LeadingNumber", 3, " 12abc", [](auto &r) { return r.values.SysShuntDownDelay == 12; }, "12"},
        LineCase{"NoNumberIsZero", 4, "abc", [](auto &r) { return r.values.UPSShuntDownDelay == 0; }, "0"},
        LineCase{"Negative", 49, "-7", [](auto &r) { return r.values.PowerFailSysTime == -7; }, "-7"},
        LineCase{"SmallestNumber", 6, "-32768", [](auto &r) { return r.values.WebPort == -32768; }, "-32768"},
        LineCase{"CelsiusOnlyForC", 5, "T", [](auto &r) { return !r.values.Celsius; }, "F"},
        LineCase{"CelsiusLowerCase", 5, "c", [](auto &r) { return !r.values.Celsius; }, "F"},
        LineCase{"NetworkLowerCase", 7, "t", [](auto &r) { return !r.values.NetworkOn; }, "F"},
        LineCase{"ShortFlagString", 12, "TF",
                 [](auto &r) { return r.values.MailOn[0] && !r.values.MailOn[1] && !r.values.MailOn[11]; },
                 "TFFFFFFFFFFF"},
        LineCase{"LongFlagString", 31, "TTTTTTTTTTTTTT",
                 [](auto &r) { return r.values.SmsOn[11]; }, "TTTTTTTTTTTT"},
        LineCase{"DamagedFlagString", 12, "yes",
                 [](auto &r) { return !r.values.MailOn[0] && !r.values.MailOn[1]; }, "FFFFFFFFFFFF"},
        LineCase{"GatewayZero", 32, "0", [](auto &r) { return r.values.SmsProvider == 0; }, " 0 "},
        LineCase{"GatewayPrinted", 32, " 1 ", [](auto &r) { return r.values.SmsProvider == 1; }, " 1 "},
        LineCase{"LanguageOutsideKeepsFolder", 11, "7",
                 [](auto &r) { return r.values.LanguageIndex == 7 && r.values.HttpFolder == "httpEnglish\\"; },
                 "7"},
        LineCase{"LanguageSimplified", 11, "2",
                 [](auto &r) { return r.values.HttpFolder == "httpGB232\\"; }, "2"},
        LineCase{"SwitchesShort", 53, "FT",
                 [](auto &r) { return !r.values.PowerFailSysOn && r.values.PowerFailUPSOn && !r.values.EventPopup; },
                 "FTFFF"},
        LineCase{"TextKeepsBlanks", 13, "  host  ", [](auto &r) { return r.values.MailHost == "  host  "; },
                 "  host  "}),
    [](const auto &info) { return std::string(info.param.name); });

// Whole files that do not read: the failure reaches the start-up, and the
// lines before the failing one keep their new values.
struct BrokenCase {
    const char *name;
    std::function<QByteArray()> file;
    int lastGoodLine;
};

class ConfigBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(ConfigBroken, FailsTheRead)
{
    Settings s;
    EXPECT_THROW(ReadConfigText(GetParam().file(), s, {}), ConfigError);
    if (GetParam().lastGoodLine >= 3) {
        EXPECT_EQ(s.SysShuntDownDelay, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConfigBroken,
    ::testing::Values(
        BrokenCase{"FiftyTwoLines", [] { return join(sampleLines().mid(0, 52)); }, 52},
        BrokenCase{"Empty", [] { return QByteArray(); }, 0},
        BrokenCase{"TornMidLine", [] { return join(sampleLines()).left(150); }, 20},
        BrokenCase{"OverflowingNumber", [] { QStringList l = sampleLines(); l[5] = "40000"; return join(l); }, 5},
        BrokenCase{"RoundsIntoOverflow", [] { QStringList l = sampleLines(); l[49] = "32767.5"; return join(l); }, 49},
        BrokenCase{"ExponentOverflow", [] { QStringList l = sampleLines(); l[3] = "1e5"; return join(l); }, 3}),
    [](const auto &info) { return std::string(info.param.name); });

// Every line end a file may be given is one line end: CR LF, LF, CR, and
// one or more CR before LF (an editor or script that adds a CR to lines
// already ended by CR LF). A run of CRs with no LF after it stays a line
// end per CR, as a lone CR is.
TEST(ConfigFile, LineEndsCrLfLfCrAndCrsBeforeLfReadAlike)
{
    const QByteArray canonical = join(sampleLines());
    for (const char *end : {"\r\n", "\n", "\r", "\r\r\n", "\r\r\r\n"}) {
        SCOPED_TRACE(QByteArray(end).toPercentEncoding().toStdString());
        const ReadResult r = read(join(sampleLines(), end));
        EXPECT_EQ(ConfigText(r.values, r.ports.value(0)), canonical);
    }
    QStringList withEmptyLine = sampleLines();
    withEmptyLine[7] = QString();
    EXPECT_EQ(ConfigText(read(join(withEmptyLine, "\r")).values, 3), join(withEmptyLine));
}

TEST(ConfigFile, LastLineWithoutEndAndExtraLinesRead)
{
    QByteArray noEnd = join(sampleLines());
    noEnd.chop(2);
    EXPECT_NO_THROW(read(noEnd));
    const ReadResult extra = read(join(sampleLines() << "line 54" << "line 55"));
    EXPECT_EQ(ConfigText(extra.values, 3), join(sampleLines()));
}

TEST(ConfigFile, SaveRefusesLineBreaksInTexts)
{
    for (const char *broken : {"first\r\nsecond", "first\nsecond", "first\rsecond"}) {
        Settings s;
        s.MailText[3] = QString::fromUtf8(broken);
        EXPECT_THROW(ConfigText(s, 0), ConfigError) << broken;
        Settings t;
        t.SmsPass = QString::fromUtf8(broken);
        EXPECT_THROW(ConfigText(t, 0), ConfigError) << broken;
    }
}

// A program folder with its database folder, where an in-place save keeps
// its journal.
class ConfigFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir(dir.path()).mkdir("database")); }
    TempProgramFolder dir;
    QString path() const { return dir.filePath("config.kvx"); }
    QByteArray bytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QByteArray &bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

TEST_F(ConfigFolder, MissingFileAsksAndTakesFirstRunValues)
{
    korva::MsgBoxRecorder boxes;
    Settings s;
    s.LanguageIndex = 0;
    QList<qint16> ports;
    EXPECT_EQ(ReadConfigFile(path(), s, [&](qint16 p) { ports << p; }, QLocale(QLocale::Chinese, QLocale::China)),
              ConfigRead::Missing);
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_EQ(boxes.entries()[0].prompt, "LOAD CONFIG ERROR");
    EXPECT_EQ(boxes.entries()[0].title, "error!");
    EXPECT_EQ(boxes.entries()[0].buttons, korva::vbOKOnly | korva::vbExclamation);
    EXPECT_TRUE(s.FirstRun);
    EXPECT_EQ(s.SysShuntDownDelay, 5);
    EXPECT_EQ(s.UPSShuntDownDelay, 10);
    EXPECT_TRUE(s.Celsius);
    EXPECT_EQ(s.WebPort, 1888);
    EXPECT_TRUE(s.NetworkOn);
    EXPECT_TRUE(ports.isEmpty());
    // No language from the locale on a missing file.
    EXPECT_EQ(s.LanguageIndex, 0);
    EXPECT_EQ(s.HttpFolder, "httpEnglish\\");
}

TEST_F(ConfigFolder, FirstRunTakesTheLanguageFromTheLocale)
{
    struct Case {
        QLocale locale;
        const char *firstRun;
        qint16 language;
    };
    const Case cases[] = {
        {QLocale(QLocale::Chinese, QLocale::China), "T", 2},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), "T", 1},
        {QLocale(QLocale::Chinese, QLocale::HongKong), "T", 0},
        {QLocale(QLocale::English, QLocale::UnitedStates), "T", 0},
        {QLocale(QLocale::Chinese, QLocale::China), "F", 1}, // line 11 stands
    };
    for (const Case &c : cases) {
        QStringList lines = sampleLines();
        lines[0] = c.firstRun;
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(join(lines));
        f.close();
        Settings s;
        EXPECT_EQ(ReadConfigFile(path(), s, {}, c.locale), ConfigRead::Read);
        EXPECT_EQ(s.LanguageIndex, c.language) << c.locale.name().toStdString() << c.firstRun;
    }
}

// A save replaces the file whole and leaves it as its owner set it up: a
// file owned by another user with mode 0640 stays theirs, so that their
// next start can read it; a file saved for the first time is the saving
// user's, readable by nobody else.
TEST_F(ConfigFolder, SaveReplacesTheFileWholeKeepingItsOwnerAndMode)
{
    struct Case {
        const char *name;
        bool exists;
        mode_t mode;
        uid_t owner;
        gid_t group;
    };
    const bool root = ::geteuid() == 0;
    const Case cases[] = {
        {"a new file", false, 0600, ::geteuid(), ::getegid()},
        {"the user's own file, group readable", true, 0640, ::geteuid(), ::getegid()},
        {"a file readable by all", true, 0644, ::geteuid(), ::getegid()},
        {"another user's file", true, 0640, root ? 65534u : ::geteuid(), root ? 65534u : ::getegid()},
    };
    const QByteArray file = QFile::encodeName(path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        struct stat before {};
        if (c.exists) {
            QFile old(path());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old\r\n");
            old.close();
            ASSERT_EQ(::chown(file.constData(), c.owner, c.group), 0);
            ASSERT_EQ(::chmod(file.constData(), c.mode), 0);
            ASSERT_EQ(::stat(file.constData(), &before), 0);
        }

        Settings s = read(join(sampleLines())).values;
        SaveConfigFile(path(), s, 3);
        EXPECT_EQ(bytes(), join(sampleLines()));
        struct stat after {};
        ASSERT_EQ(::stat(file.constData(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        if (c.exists) {
            EXPECT_NE(after.st_ino, before.st_ino) << "the old file must be replaced, not rewritten in place";
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.kvx"});

        // A second save without changes gives the same bytes and file.
        SaveConfigFile(path(), s, 3);
        EXPECT_EQ(bytes(), join(sampleLines()));
        ASSERT_EQ(::stat(file.constData(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_uid, c.owner);
    }
}

// A config.kvx that is a symbolic link (into etc/, say): the save writes the
// file the link leads to, replacing it beside itself, and the link stays.
TEST_F(ConfigFolder, ALinkedFileIsSavedWhereItLeadsAndStaysALink)
{
    struct Case {
        const char *name;
        QString link;       // what config.kvx holds
        QString second;     // a second link in the chain ("" for none)
        bool targetExists;
        mode_t savedMode;
    };
    const QString target = dir.filePath("etc/config.kvx");
    const Case cases[] = {
        {"a relative link", "etc/config.kvx", {}, true, 0640},
        {"a chain of two links", dir.filePath("etc/second.kvx"), "config.kvx", true, 0644},
        {"a link to a file not made yet", "etc/config.kvx", {}, false, 0600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.filePath("etc")).removeRecursively();
        QFile::remove(path());
        ASSERT_TRUE(QDir(dir.path()).mkdir("etc"));
        if (c.targetExists) {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old\r\n");
            old.close();
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.savedMode), 0);
        }
        if (!c.second.isEmpty()) {
            ASSERT_EQ(::symlink(QFile::encodeName(c.second).constData(), QFile::encodeName(c.link).constData()), 0);
        }
        ASSERT_EQ(::symlink(QFile::encodeName(c.link).constData(), QFile::encodeName(path()).constData()), 0);

        Settings s = read(join(sampleLines())).values;
        SaveConfigFile(path(), s, 3);

        char held[4096] = {};
        ASSERT_GT(::readlink(QFile::encodeName(path()).constData(), held, sizeof held - 1), 0) << "not a link any more";
        EXPECT_EQ(QFile::decodeName(held), c.link);
        QFile saved(target);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), join(sampleLines()));
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &after), 0);
        EXPECT_TRUE(S_ISREG(after.st_mode));
        EXPECT_EQ(after.st_mode & 07777, c.savedMode);
        // Nothing left behind in either folder.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"config.kvx"});
        QStringList etc{"config.kvx"};
        if (!c.second.isEmpty())
            etc << "second.kvx";
        EXPECT_EQ(QDir(dir.filePath("etc")).entryList(QDir::Files | QDir::Hidden | QDir::System), etc);
    }
}

// The program folder reached through a link (the folder named by
// KORVA_HOME a link into another tree) and config.kvx a link whose target
// climbs out of it with "..": the save writes the file a start reads, the
// one the system opens through the path, never a file beside the folder
// the path merely names. With or without such a stray folder, through a
// chain, and through an absolute link that itself passes the linked folder.
TEST_F(ConfigFolder, ALinkedFileIsSavedWhereTheSystemReadsIt)
{
    struct Link {
        const char *at;       // the link, in the test folder
        const char *target;   // what it holds; %1 is the test folder
    };
    struct Case {
        const char *name;
        QList<Link> links;           // config.kvx in real/prog/ first
        const char *saved;           // the file the system reaches
        bool savedExists;
        QStringList strayFolders;    // folders where the path names lead
        const char *refused = nullptr;   // the save fails naming this
    };
    const Case cases[] = {
        {"a relative link with ..", {{"real/prog/config.kvx", "../etc/config.kvx"}}, "real/etc/config.kvx", true, {}},
        {"a relative link with .., the stray folder there", {{"real/prog/config.kvx", "../etc/config.kvx"}},
         "real/etc/config.kvx", true, {"link/etc"}},
        {"a chain, each link with ..",
         {{"real/prog/config.kvx", "../etc/first.kvx"}, {"real/etc/first.kvx", "../shared/config.kvx"}},
         "real/shared/config.kvx", true, {"link/etc", "link/shared"}},
        {"an absolute link through the linked folder", {{"real/prog/config.kvx", "%1/link/korva/../etc/config.kvx"}},
         "real/etc/config.kvx", true, {"link/etc"}},
        {"a link to a file not made yet", {{"real/prog/config.kvx", "../etc/config.kvx"}}, "real/etc/config.kvx", false,
         {}},
        {"a link to a file not made yet, the stray folder there", {{"real/prog/config.kvx", "../etc/config.kvx"}},
         "real/etc/config.kvx", false, {"link/etc"}},
        {"a link into a folder that does not exist", {{"real/prog/config.kvx", "../nowhere/config.kvx"}}, nullptr,
         false, {"link/nowhere"}, "real/prog/../nowhere/config.kvx"},
    };
    const QString top = QFileInfo(dir.path()).canonicalFilePath();
    const auto at = [&top](const QString &relative) { return top + QLatin1Char('/') + relative; };
    const QString typed = at("link/korva/config.kvx");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *tree : {"real", "link"})
            ASSERT_TRUE(QDir(at(tree)).removeRecursively());
        for (const QString &folder : QStringList{"real/prog", "real/etc", "real/shared", "link"} + c.strayFolders)
            ASSERT_TRUE(QDir(top).mkpath(folder));
        // KORVA_HOME=<top>/link/korva, a link to the real program folder.
        ASSERT_EQ(::symlink("../real/prog", QFile::encodeName(at("link/korva")).constData()), 0);
        for (const Link &link : c.links)
            ASSERT_EQ(::symlink(QFile::encodeName(QString::fromUtf8(link.target).replace(QStringLiteral("%1"), top)).constData(),
                                QFile::encodeName(at(link.at)).constData()),
                      0);
        if (c.savedExists) {
            QFile file(at(c.saved));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old\r\n");
            file.close();
            ASSERT_EQ(::chmod(QFile::encodeName(file.fileName()).constData(), 0640), 0);
        }

        const Settings s = read(join(sampleLines())).values;
        if (c.refused) {
            try {
                SaveConfigFile(typed, s, 3);
                ADD_FAILURE() << "saved";
            } catch (const ConfigError &e) {
                EXPECT_TRUE(QString::fromLocal8Bit(e.what()).contains(at(c.refused))) << e.what();
            }
        } else {
            SaveConfigFile(typed, s, 3);
            // What a start reads through the typed path is what was saved.
            QFile reread(typed);
            ASSERT_TRUE(reread.open(QIODevice::ReadOnly));
            EXPECT_EQ(reread.readAll(), join(sampleLines()));
            struct stat saved {};
            ASSERT_EQ(::lstat(QFile::encodeName(at(c.saved)).constData(), &saved), 0);
            EXPECT_TRUE(S_ISREG(saved.st_mode));
            EXPECT_EQ(saved.st_mode & 07777, c.savedExists ? 0640u : 0600u);
            EXPECT_EQ(QFileInfo(at(c.saved)).dir().entryList({".*"}, QDir::Files | QDir::Hidden | QDir::System),
                      QStringList{})
                << "a temporary file left beside the saved one";
        }
        // Every link stays, and nothing is made where the path merely points.
        for (const Link &link : c.links)
            EXPECT_TRUE(QFileInfo(at(link.at)).isSymLink()) << link.at;
        for (const QString &stray : c.strayFolders)
            EXPECT_TRUE(QDir(at(stray)).isEmpty()) << stray.toStdString();
    }
}

namespace {

// The lines above a copy a stopped save left: the file up to the line on
// which the copy's own words begin, after a CR or an LF (the whole file
// where none are left).
QByteArray linesAboveTheCopy(const QByteArray &bytes)
{
    const qsizetype words = bytes.indexOf("Korva: ");
    return words < 0 ? bytes
                     : bytes.left(std::max(bytes.lastIndexOf('\n', words), bytes.lastIndexOf('\r', words)) + 1);
}

// A start on a file: what it reads the settings as (written out as a save
// writes them) or why it fails, and the file once the start has finished or
// dropped what a stopped save left (a start that fails leaves it).
struct StartOn {
    QByteArray read;
    std::string failure;
    QByteArray file;
};

// What a start reads a plain file of these lines as, or why it fails.
StartOn readAsPlain(const QByteArray &bytes)
{
    try {
        return {ConfigText(read(bytes).values, 3), {}, {}};
    } catch (const ConfigError &e) {
        return {{}, e.what(), {}};
    }
}

} // namespace

// A file that the in-place save of an earlier release left, stopped at
// every moment where a crash or a failing write could stop it, and the
// start after it. Until the copy is whole (cut short, or its bytes reached
// the disk out of order) the front is untouched: the file is read as it
// stands and left as it is. From then on the copy is read, however many of
// the front's sectors hold the new text, and the start makes the file whole
// and plain: the save finished. Lines an administrator edited after the
// stop (the web port and the network switch, the port shorter) are read
// instead; above a whole copy they are kept alone (the copy cut off at its
// own first line), beside one not whole the file stays as it is. A new
// text longer than the old one and a shorter one.
TEST_F(ConfigFolder, AStoppedSaveOfAnEarlierReleaseIsMadeWholeOnlyFromAWholeCopy)
{
    QStringList longer = sampleLines();
    for (int i = 18; i < 30; ++i)
        longer[i] = QStringLiteral("a longer mail text %1, ").arg(i).repeated(4);
    QStringList shorter = sampleLines();
    for (int i = 36; i < 48; ++i)
        shorter[i] = QString();
    const struct {
        const char *name;
        QByteArray old;
        QByteArray fresh;
    } cases[] = {
        {"the new text longer", join(sampleLines()), join(longer)},
        {"the new text shorter", join(sampleLines()), join(shorter)},
    };
    const std::map<int, QByteArray> edits[] = {{{6, "8123"}, {7, "F"}}, {{6, "80"}}};
    // Each state a file of its own: one rewritten for each would be flushed
    // by the file system at every close. In a file system in memory where
    // there is one: every start flushes the file it settles, and thousands
    // of flushes to a disk would take the test's time.
    const QTemporaryDir memory(QStringLiteral("/dev/shm/korva-config-XXXXXX"));
    const QDir folder(memory.isValid() ? memory.path() : dir.path());
    int states = 0;
    const auto startOn = [&folder, &states](const QByteArray &bytes) {
        const QString name = folder.filePath(QStringLiteral("state%1.kvx").arg(++states));
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        Settings s;
        qint16 port = 0;
        StartOn start;
        try {
            ReadConfigFile(name, s, [&port](qint16 p) { port = p; });
            FinishStoppedSave();
            start.read = ConfigText(s, port);
        } catch (const ConfigError &e) {
            start.failure = e.what();
        }
        file.open(QIODevice::ReadOnly);
        start.file = file.readAll();
        file.close();
        file.remove();
        return start;
    };
    const auto check = [&](const QByteArray &bytes, const QByteArray &readsAs, bool wholeCopy,
                           const std::string &state) {
        SCOPED_TRACE(state);
        const StartOn plain = startOn(bytes);
        ASSERT_EQ(plain.read, readsAs) << plain.failure;
        ASSERT_EQ(plain.file, wholeCopy ? readsAs : bytes) << "not made whole and plain, or not left as it was";
        for (const auto &edit : edits) {
            // Read as a plain file of the lines above a whole copy is read,
            // or as the file as it stands beside one not whole: an edit of
            // lines mixed by the stop may leave them unreadable, which fails
            // the start and leaves the file to the administrator.
            const QByteArray edited = withLines(bytes, edit);
            const StartOn start = startOn(edited);
            const StartOn plainEdited = readAsPlain(wholeCopy ? linesAboveTheCopy(edited) : edited);
            ASSERT_EQ(start.failure, plainEdited.failure);
            ASSERT_EQ(start.read, plainEdited.read) << "the edit not read";
            if (!start.failure.empty()) {
                ASSERT_EQ(start.file, edited);
                continue;
            }
            ASSERT_EQ(read(start.read).values.WebPort, edit.at(6).toShort());
            ASSERT_EQ(start.file, wholeCopy ? linesAboveTheCopy(edited) : edited)
                << "the edit not kept alone, or not left as it was";
        }
    };
    // Where the copy's addition may stop, in `size` bytes written: every
    // byte near the start and the end (the closing line), every 13th
    // between.
    const auto stops = [](qsizetype size) {
        QList<qsizetype> at;
        for (qsizetype n = 0; n <= size; n += (n < 32 || n > size - 200) ? 1 : 13)
            at << n;
        return at;
    };
    using DataCenter::FrontWrite::SectorSize;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray copy = earlierConfigCopy(c.old, c.fresh);
        // The copy being added.
        for (qsizetype made : stops(copy.size() - 1))
            check(c.old + copy.left(made), c.old, false, std::to_string(made) + " bytes of the copy");
        QByteArray holed = c.old + copy;
        const qsizetype copiedTextEnd = holed.indexOf("Korva: the settings the save writes over");
        holed.replace(copiedTextEnd - 300, 200, QByteArray(200, '\0'));
        check(holed, c.old, false, "a copy whose middle never reached the disk");
        // The new text being written over the front, a sector at a time.
        const QByteArray withCopy = c.old + copy;
        for (qsizetype written = 0; written < c.fresh.size() + SectorSize; written += SectorSize) {
            QByteArray file = withCopy;
            file.replace(0, std::min(written, c.fresh.size()), c.fresh.left(written));
            check(file, c.fresh, true, std::to_string(written) + " bytes of the new text");
        }
        QByteArray everyOtherSector = withCopy;
        for (qsizetype at = 0; at < c.fresh.size(); at += 2 * SectorSize)
            everyOtherSector.replace(at, std::min(SectorSize, c.fresh.size() - at), c.fresh.mid(at, SectorSize));
        check(everyOtherSector, c.fresh, true, "the front's sectors written out of order");
        // Cut to size: the save is done.
        check(c.fresh, c.fresh, false, "done");
    }
}

// The start-up's read of a file a stopped save left, with the rows of the
// language table as their numbers ("row365"), and the error list and the
// message line cleared before and after.
class StoppedSaveStart : public ConfigFolder {
protected:
    void SetUp() override
    {
        ConfigFolder::SetUp();
        DataCenter::coreTexts().langText = [](int row) { return QStringLiteral("row%1").arg(row); };
        clearWhatWasSaid();
    }
    void TearDown() override
    {
        DataCenter::coreTexts().langText = {};
        clearWhatWasSaid();
    }
    static void clearWhatWasSaid()
    {
        korva::ErrorList::instance().clear();
        MessageHistory::instance().clear();
    }
    // A start on a file of these bytes: what it reads the settings as
    // (written out as a save writes them), once it has finished or dropped
    // what a stopped save left and said what it did.
    QByteArray startOn(const QByteArray &file) const
    {
        write(file);
        clearWhatWasSaid();
        Settings s;
        qint16 port = 0;
        EXPECT_EQ(ReadConfigFile(path(), s, [&port](qint16 p) { port = p; }), ConfigRead::Read);
        FinishStoppedSave();
        ReportConfigNotes();
        return ConfigText(s, port);
    }
    // The start said this once, and on the message line the row given
    // (0: nothing there; the rows' numbers are their texts) where the user
    // must act: row 365, a file changed after a stopped save; row 382, the
    // remains of a copy not whole.
    static void expectSaid(const char *said, int messageRow)
    {
        EXPECT_EQ(korva::ErrorList::instance().lines().filter(QString::fromUtf8(said)).size(), 1)
            << korva::ErrorList::instance().lines().join('\n').toStdString();
        const QString messageLine = MessageHistory::instance().entry(0);
        if (messageRow)
            EXPECT_TRUE(messageLine.endsWith(QStringLiteral("row%1").arg(messageRow))) << messageLine.toStdString();
        else
            EXPECT_FALSE(messageLine.contains(QStringLiteral("row"))) << messageLine.toStdString();
    }
};

// What a start found of a stopped save of an earlier release and did is
// said once it asks, and on the message line where the user must act:
// lines edited after the stop replaced that save's settings, or the copy
// is not whole (cut short at its first line, and a line appended since:
// both stay). A file that changed after the start read it is left.
TEST_F(StoppedSaveStart, WhatAStartDidWithAStoppedSaveIsSaid)
{
    const QByteArray old = join(sampleLines());
    QStringList changed = sampleLines();
    changed[12] = QStringLiteral("mail.example.net");
    const QByteArray fresh = join(changed);
    const QByteArray stopped = old + earlierConfigCopy(old, fresh);
    const struct {
        const char *name;
        QByteArray file;
        QByteArray changedMeanwhile;   // written between the read and the finish
        const char *said;
        int messageRow;
        QByteArray after;
    } cases[] = {
        {"stopped", stopped, {}, "the settings are read from the whole copy it kept at the file's end, and the save "
                                 "is finished now", 0, fresh},
        {"edited", withLines(stopped, {{6, "8123"}}), {}, "were edited after a save that rewrote it in place had "
                                                          "stopped; the edited lines are read and kept", 365,
         withLines(old, {{6, "8123"}})},
        {"cut short", old + earlierConfigCopy(old, fresh).left(40) + "# after torn\r\n", {},
         "holds from its line 54 on what a save of an earlier version, stopped while it rewrote the file in place, "
         "left at the file's end, but no whole copy",
         382, old + earlierConfigCopy(old, fresh).left(40) + "# after torn\r\n"},
        {"changed after the read", stopped, stopped + "\r\n", "changed after the start read it; what a stopped save "
                                                               "left stays for the next start", 0,
         stopped + "\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(c.file);
        clearWhatWasSaid();
        Settings s;
        ASSERT_EQ(ReadConfigFile(path(), s, {}), ConfigRead::Read);
        if (!c.changedMeanwhile.isEmpty())
            write(c.changedMeanwhile);
        FinishStoppedSave();
        EXPECT_TRUE(korva::ErrorList::instance().lines().isEmpty()) << "said before the start-up asked";
        ReportConfigNotes();
        expectSaid(c.said, c.messageRow);
        EXPECT_EQ(bytes(), c.after);
    }
}

// What an administrator's editor or script does to a file a stopped save
// of an earlier release left: a whole copy is known by its own first and
// closing lines whatever the line ends, the file is cut only at the copy's
// first line, and lines added after the copy stay; a copy not whole leaves
// the file as it is. Lines ended by CR CR LF are read as one line each (all
// 53 stay, the switches of line 53 with them); a front whose lines are the
// old text with other line ends is read as an edit; the new text with other
// line ends is the save finished.
TEST_F(StoppedSaveStart, AStoppedSavesCopyIsFoundByItsOwnLinesWhateverTheLineEnds)
{
    const QByteArray old = join(sampleLines());
    QStringList changed = sampleLines();
    changed[12] = QStringLiteral("a longer name of the mail server, mail.example.net");
    changed[52] = QStringLiteral("FFFFF");
    const QByteArray fresh = join(changed);
    const QByteArray copy = earlierConfigCopy(old, fresh);
    QByteArray frontWritten = old + copy;
    frontWritten.replace(0, fresh.size(), fresh);
    // The copy as the previous version wrote it: its first line, then blank
    // lines as long as the new text is longer.
    const auto sha = [](const QByteArray &text) { return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex(); };
    const QByteArray previousCopy =
        "Korva: a save of these settings stopped here. Below: the settings it writes, then those it writes over. The "
        "next start finishes the save, unless the lines above were edited since: it then keeps them and drops these "
        "lines\r\n"
        + QByteArray("\r\n").repeated((fresh.size() - old.size() + 1) / 2) + fresh
        + "Korva: the settings the save writes over:\r\n" + old + "Korva: end of the save's copy: "
        + QByteArray::number(fresh.size()) + " bytes to write, SHA-256 " + sha(fresh) + "; "
        + QByteArray::number(old.size()) + " bytes written over, SHA-256 " + sha(old) + "\r\n";
    const auto crCrLf = [](QByteArray bytes) { return bytes.replace("\r\n", "\r\r\n"); };
    const auto lf = [](QByteArray bytes) { return bytes.replace("\r\n", "\n"); };
    const QByteArray edited = withLines(old, {{6, "8123"}});
    const QByteArray added = "# checked\r\n";
    const struct {
        const char *name;
        QByteArray file;
        QByteArray readsAs;
        QByteArray after;
        const char *said;
        int messageRow;
    } cases[] = {
        {"the front's lines ended by CR CR LF", crCrLf(old) + copy, old, crCrLf(old), "edited lines are read and kept",
         365},
        {"an edited front's lines ended by CR CR LF", crCrLf(edited) + copy, edited, crCrLf(edited),
         "edited lines are read and kept", 365},
        {"a line added after the copy", old + copy + added, fresh, fresh + added,
         "the save is finished now; the lines after the copy's closing line (1) were added after it", 0},
        {"an edit and a line added after the copy", edited + copy + added, edited, edited + added,
         "edited lines are read and kept", 365},
        {"every line end turned to LF", lf(old + copy), old, lf(old), "edited lines are read and kept", 365},
        {"every line end turned to LF after the front was written", lf(frontWritten), fresh, lf(fresh),
         "the save is finished now", 0},
        {"a copy cut short after lines ended by CR CR LF", crCrLf(old) + copy.left(copy.size() / 3), old,
         crCrLf(old) + copy.left(copy.size() / 3), "but no whole copy", 382},
        {"the previous version's copy", old + previousCopy + added, fresh, fresh + added, "the save is finished now",
         0},
        {"the previous version's copy after lines ended by CR CR LF", crCrLf(edited) + previousCopy, edited,
         crCrLf(edited), "edited lines are read and kept", 365},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startOn(c.file), c.readsAs);
        EXPECT_EQ(bytes(), c.after);
        expectSaid(c.said, c.messageRow);
    }
}

// A file that the earliest release's save left: its copy holds the new
// text alone, so lines above it that are not that text cannot be told from
// an edit. The copy is read as that release read it, and the file stays,
// with a word on the message line; a front that already is the copy is
// finished; a copy not whole leaves the file as it is, and is said.
TEST_F(StoppedSaveStart, ACopyAnEarlierVersionLeftIsReadAsItReadIt)
{
    const QByteArray old = join(sampleLines());
    QStringList changed = sampleLines();
    changed[12] = QStringLiteral("a much longer name of the mail server, mail.example.net");
    const QByteArray fresh = join(changed);
    const QByteArray earlierCopy =
        "\r\n" + QByteArray(fresh.size() - old.size(), '\n')
        + "Korva: the lines below are a whole copy of the settings that a save is writing over the lines above; the "
          "save removes them when it ends\r\n"
        + fresh + "Korva: end of the copy, " + QByteArray::number(fresh.size()) + " bytes, SHA-256 "
        + QCryptographicHash::hash(fresh, QCryptographicHash::Sha256).toHex() + "\r\n";
    QByteArray frontWritten = old + earlierCopy;
    frontWritten.replace(0, fresh.size(), fresh);
    const struct {
        const char *name;
        QByteArray file;
        QByteArray readsAs;
        QByteArray after;
        int messageRow;
    } cases[] = {
        {"the front not written", old + earlierCopy, fresh, old + earlierCopy, 366},
        {"the front edited", withLines(old, {{6, "8123"}}) + earlierCopy, fresh,
         withLines(old, {{6, "8123"}}) + earlierCopy, 366},
        {"the front written", frontWritten, fresh, fresh, 0},
        {"the copy cut short", old + earlierCopy.left(earlierCopy.size() / 2), old,
         old + earlierCopy.left(earlierCopy.size() / 2), 382},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startOn(c.file), c.readsAs);
        EXPECT_EQ(bytes(), c.after);
        const QString messageLine = MessageHistory::instance().entry(0);
        EXPECT_EQ(messageLine.endsWith(QStringLiteral("row%1").arg(c.messageRow)), c.messageRow != 0)
            << messageLine.toStdString();
    }
}

// The rewrite itself, on a real file: done, it leaves the new text alone in
// the same file with its mode, and no journal; a write refused while the
// journal is written (a full disk, a size limit) fails the save with the
// system's reason and leaves the old text exactly as it was.
TEST_F(ConfigFolder, AnInPlaceRewriteLeavesTheNewTextOrOnAFailedWriteTheOld)
{
    struct FileSizeLimit {
        explicit FileSizeLimit(rlim_t bytes)
        {
            std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &saved);
            rlimit lowered = saved;
            lowered.rlim_cur = bytes;
            ::setrlimit(RLIMIT_FSIZE, &lowered);
        }
        ~FileSizeLimit()
        {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, SIG_DFL);
        }
        rlimit saved{};
    };
    QStringList longer = sampleLines();
    longer[18] = QStringLiteral("a much longer mail text").repeated(8);
    for (const QByteArray &fresh : {join(longer), join(sampleLines().mid(0, 53))}) {
        const QByteArray old = join(sampleLines()).replace("mail text", "old mail text");
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(old);
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0604), 0);
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &before), 0);

        try {
            FileSizeLimit limit(rlim_t(old.size() + 100));
            RewriteInPlace(path(), fresh);
            ADD_FAILURE() << "the file grew past its limit";
        } catch (const ConfigError &e) {
            const QString why = QString::fromLocal8Bit(e.what());
            EXPECT_TRUE(why.contains(QStringLiteral("nothing is written")) && why.contains(QStringLiteral("File too large")))
                << e.what();
        }
        EXPECT_EQ(bytes(), old);
        EXPECT_EQ(QDir(dir.filePath("database")).entryList(QDir::Files | QDir::Hidden), QStringList{});

        RewriteInPlace(path(), fresh);
        EXPECT_EQ(bytes(), fresh);
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, 0604u);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.kvx"});
        EXPECT_EQ(QDir(dir.filePath("database")).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
}

// Lines written in another code page (a Big5 mail host, a Latin-1
// password): a save writes every line nobody edited back byte for byte,
// and the error list names the lines, never their text.
TEST_F(ConfigFolder, LinesThatAreNotUtf8AreKeptByteForByte)
{
    QList<QByteArray> lines;
    for (const QString &line : sampleLines())
        lines << line.toUtf8();
    lines[7] = "caf\xE9";                  // LoginPassword, Latin-1
    lines[12] = "\xB4\xFA\xB8\xD5";        // MailHost, Big5
    lines[36] = "\xB9\x71\xB7\xBD \xFF";   // SmsText(0)
    const QByteArray original = lines.join("\r\n") + "\r\n";
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(original);
    f.close();

    korva::ErrorList::instance().clear();
    Settings s;
    ASSERT_EQ(ReadConfigFile(path(), s, {}), ConfigRead::Read);
    SaveConfigFile(path(), s, 3);
    EXPECT_EQ(bytes(), original);
    EXPECT_TRUE(korva::ErrorList::instance().lines().isEmpty()) << "said before the start-up asked";
    ReportConfigNotes();
    const QStringList errors = korva::ErrorList::instance().lines();
    EXPECT_EQ(errors.size(), 3);
    for (int line : {8, 13, 37})
        EXPECT_EQ(errors.filter(QStringLiteral("config.kvx: line %1 ").arg(line)).size(), 1) << line;
    EXPECT_TRUE(errors.filter(QStringLiteral("caf")).isEmpty()) << "a password never reaches the error list";

    // A line the user changed is written as the new text; the others stay.
    s.LoginPassword = QStringLiteral("café");
    SaveConfigFile(path(), s, 3);
    lines[7] = "caf\xC3\xA9";
    EXPECT_EQ(bytes(), lines.join("\r\n") + "\r\n");
}

TEST_F(ConfigFolder, RefusedSaveLeavesTheOldFile)
{
    Settings s = read(join(sampleLines())).values;
    SaveConfigFile(path(), s, 3);
    s.MailText[0] = "two\nlines";
    EXPECT_THROW(SaveConfigFile(path(), s, 3), ConfigError);
    EXPECT_EQ(bytes(), join(sampleLines()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.kvx"});
}

TEST_F(ConfigFolder, SaveIntoMissingFolderFails)
{
    EXPECT_THROW(SaveConfigFile(dir.filePath("no/such/config.kvx"), Settings{}, 0), ConfigError);
}

TEST_F(ConfigFolder, FirstRunFileAfterMissingFile)
{
    // A missing file, then the port search's save with what it found.
    korva::MsgBoxRecorder boxes;
    Settings s;
    ReadConfigFile(path(), s, {}, QLocale(QLocale::English));
    s.FirstRun = false;
    SaveConfigFile(path(), s, 3);
    const QList<QByteArray> lines = bytes().split('\n');
    ASSERT_EQ(lines.size(), 54); // 53 lines and the empty rest after the last LF
    const QList<QByteArray> head{"F\r", "3\r", "5\r", "10\r", "C\r", "1888\r", "T\r"};
    EXPECT_EQ(lines.mid(0, 7), head);
    EXPECT_EQ(lines.at(10), "0\r");
    EXPECT_EQ(lines.at(11), "FFFFFFFFFFFF\r");
    EXPECT_EQ(lines.at(31), " 0 \r");
    EXPECT_EQ(lines.at(52), "FFFFF\r");
}

TEST(ConfigLanguage, SetLanguageAndTexts)
{
    Settings &s = settings();
    const Settings saved = s;
    for (qint16 i : {qint16(0), qint16(1), qint16(2), qint16(9), qint16(-1)}) {
        qint16 index = i;
        SetLanguage(index);
        EXPECT_EQ(GetLanguageIndexText(), QString::number(i));
    }
    EXPECT_EQ(GetHttpFolder(), "httpGB232\\");
    s = saved;
}
