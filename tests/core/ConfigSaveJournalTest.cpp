// config.kvx rewritten in place, with the journal of the save in the
// database folder: the save stopped at each of its writes (the process
// killed there, or the write failing as on a failing disk), what an
// administrator does to the file after the stop, and the start after it,
// judged by the bytes on disk. Random edits run through RapidCheck with a
// fixed seed; the cases it shrank a failure to, and the faults that the
// copy kept inside the file let through, are kept as named cases.
//
// How many random trials run: KORVA_PROPERTY_RUNS (RapidCheck's own
// RC_PARAMS still takes precedence for everything it sets).

#include "core/ConfigJournal.h"
#include "core/CoreTexts.h"
#include "core/DataCenterConfig.h"
#include "core/MessageHistory.h"
#include "platform/ErrorList.h"

#include "ConfigSample.h"
#include "EarlierConfigCopy.h"
#include "StoppedWrites.h"
#include "TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace DataCenter;
using korva::testing::StopBy;
using korva::testing::StoppedRun;
using korva::testing::join;
using korva::testing::sampleLines;
using korva::testing::withLines;

namespace {

// The settings before the save: the web port 19160 (a value both texts of
// the journal hold), serial port 1.
QByteArray oldText()
{
    QStringList lines = sampleLines();
    lines[1] = QStringLiteral("1");
    lines[5] = QStringLiteral("19160");
    return join(lines);
}

// The settings the save writes: the USB port, another mail server, and
// mail texts `longer` times as long (a text over more sectors than the old
// one) or emptied (0: a shorter text).
QByteArray newText(int longer = 1)
{
    QStringList lines = sampleLines();
    lines[1] = QStringLiteral("800");
    lines[5] = QStringLiteral("19160");
    lines[12] = QStringLiteral("mail.example.net");
    for (int i = 18; i < 30; ++i)
        lines[i] = QStringLiteral("mail text %1, ").arg(i - 17).repeated(longer);
    return join(lines);
}

// What the start-up said and did.
struct Start {
    QByteArray read;         // the settings read, as a save writes them
    std::string failure;     // why the start failed
    QStringList said;        // the error list
    QString messageLine;     // the newest entry of the message line
};

// A program folder with config.kvx and the database folder, where an
// in-place save keeps its journal; the language rows are their numbers
// ("row365").
class SaveJournal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkdir("database"));
        coreTexts().langText = [](int row) { return QStringLiteral("row%1").arg(row); };
        clearWhatWasSaid();
    }
    void TearDown() override
    {
        coreTexts().langText = {};
        clearWhatWasSaid();
    }
    static void clearWhatWasSaid()
    {
        korva::ErrorList::instance().clear();
        MessageHistory::instance().clear();
    }

    QString path() const { return dir.filePath("config.kvx"); }
    QByteArray bytes() const { return read(path()); }
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QByteArray &bytes) const { write(path(), bytes); }
    static void write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // The files in the database folder: the journal, or one half written.
    QStringList databaseFiles() const
    {
        return QDir(dir.filePath("database")).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    bool journalKept() const { return QFile::exists(ConfigJournal::path()); }

    // The in-place save of `text` over the file as it stands, in a child
    // process stopped at its n-th write, flush, cut, rename or removal:
    // status 0 saved, 2 refused.
    StoppedRun saveStoppedAt(int n, StopBy how, const QByteArray &text) const
    {
        return korva::testing::runStoppedAt(dir.path(), n, how, save(text));
    }
    QStringList saveCalls(const QByteArray &text) const
    {
        return korva::testing::countedCalls(dir.path(), save(text));
    }
    // The number (from 1) of the save's write of the file among its calls.
    int fileWrite(const QStringList &calls) const
    {
        return int(calls.indexOf(QStringLiteral("pwrite ") + QFileInfo(path()).canonicalFilePath())) + 1;
    }
    std::function<int()> save(const QByteArray &text) const
    {
        return [this, text] {
            try {
                RewriteInPlace(path(), text);
                return 0;
            } catch (const ConfigError &) {
                return 2;
            }
        };
    }

    // The start-up's read of the file and what it settles and says once it
    // can no longer fail; a start that fails changes nothing.
    Start start() const
    {
        clearWhatWasSaid();
        Start result;
        Settings s;
        qint16 port = 0;
        try {
            ReadConfigFile(path(), s, [&port](qint16 p) { port = p; });
            FinishStoppedSave();
            ReportConfigNotes();
            result.read = ConfigText(s, port);
        } catch (const ConfigError &e) {
            result.failure = e.what();
        }
        result.said = korva::ErrorList::instance().lines();
        result.messageLine = MessageHistory::instance().entry(0);
        return result;
    }

    TempProgramFolder dir;
};

// The save's counted calls, in order, with the folder's name as "<folder>":
// every write of the journal made durable (its name too) before the file is
// touched; the file written, flushed, cut and flushed; then the journal
// removed for good.
TEST_F(SaveJournal, TheJournalIsDurableBeforeTheFileIsTouched)
{
    write(oldText());
    QStringList calls = saveCalls(newText(4));
    if (calls.isEmpty())
        GTEST_SKIP() << "no system call filter here";
    calls.replaceInStrings(QFileInfo(dir.path()).canonicalFilePath(), QStringLiteral("<folder>"));
    const QStringList expected{
        "open <folder>/database/config.kvx.journal.new",
        "pwrite <folder>/database/config.kvx.journal.new",
        "fsync <folder>/database/config.kvx.journal.new",
        "rename <folder>/database/config.kvx.journal",
        "fsync <folder>/database",
        "pwrite <folder>/config.kvx",
        "fsync <folder>/config.kvx",
        "ftruncate <folder>/config.kvx",
        "fsync <folder>/config.kvx",
        "unlink <folder>/database/config.kvx.journal",
        "unlink <folder>/database/config.kvx.journal.new",
        "fsync <folder>/database",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(bytes(), newText(4));
    EXPECT_EQ(databaseFiles(), QStringList{});
}

// A save killed at each of its writes, or failing there, and the start
// after it: the file is the old settings or the new ones, whole, and
// nothing is cut. Until the journal has its name the save has not begun
// (a failure refuses it, and the file is the old one); from then on it has
// taken place (a failure is said, and does not fail it), and the start
// finishes it. Nothing is said on the message line, and nothing is left in
// the database folder. A new text longer than the old one, over more
// sectors, and a shorter one.
TEST_F(SaveJournal, ASaveStoppedAtEachOfItsWritesLeavesTheOldOrTheNewSettingsWhole)
{
    write(oldText());
    const QStringList calls = saveCalls(newText(4));
    if (calls.isEmpty())
        GTEST_SKIP() << "no system call filter here";
    const qsizetype named = calls.indexOf(QRegularExpression(QStringLiteral("^rename .*journal$"))) + 1;
    ASSERT_GT(named, 0);
    for (const int longer : {4, 0}) {
        const QByteArray fresh = newText(longer);
        for (const StopBy how : {StopBy::Kill, StopBy::Failure}) {
            for (int n = 1; n <= calls.size(); ++n) {
                const std::string what = std::string(how == StopBy::Kill ? "killed at " : "failing at ")
                    + calls[n - 1].toStdString() + " (" + std::to_string(n) + ")";
                SCOPED_TRACE(what + (longer ? ", the new text longer" : ", the new text shorter"));
                QFile::remove(ConfigJournal::path());
                write(oldText());
                const StoppedRun run = saveStoppedAt(n, how, fresh);
                ASSERT_FALSE(run.stopped.isEmpty()) << "not stopped";
                // Killed at the journal's rename, it has not taken place; a
                // failing flush of its name refuses the save too.
                const bool begun = how == StopBy::Kill ? n > named : n > named + 1;
                if (how == StopBy::Failure) {
                    ASSERT_EQ(run.status, begun ? 0 : 2) << "0: saved; 2: refused";
                }
                const QByteArray left = bytes();
                ASSERT_TRUE(left == oldText() || begun) << "the file touched before the journal was kept";

                const Start started = start();
                ASSERT_EQ(started.failure, "");
                ASSERT_EQ(bytes(), begun ? fresh : oldText());
                ASSERT_EQ(started.read, bytes());
                ASSERT_EQ(databaseFiles(), QStringList{});
                ASSERT_FALSE(started.messageLine.contains(QStringLiteral("row"))) << started.messageLine.toStdString();
            }
        }
    }
}

// A failure after the journal was kept does not fail the save: the error
// list says where the new settings are, and the next start finishes it. A
// second save of the same run, stopped too, keeps its own journal over the
// first one's; a save that then replaces the file whole leaves no journal.
TEST_F(SaveJournal, SavesStoppedInARowAreFinishedByTheNextStart)
{
    write(oldText());
    const QStringList calls = saveCalls(newText(4));
    if (calls.isEmpty())
        GTEST_SKIP() << "no system call filter here";
    const int frontWrite = fileWrite(calls);
    ASSERT_GT(frontWrite, 0);
    write(oldText());
    const QByteArray first = newText(4);
    const QByteArray second = newText(0);
    ASSERT_EQ(saveStoppedAt(frontWrite, StopBy::Failure, first).status, 0);
    ASSERT_EQ(bytes(), oldText());
    ASSERT_EQ(saveStoppedAt(frontWrite, StopBy::Kill, second).stopped.isEmpty(), false);
    ASSERT_EQ(bytes(), oldText());
    const Start started = start();
    EXPECT_EQ(started.read, second);
    EXPECT_EQ(bytes(), second);
    EXPECT_EQ(started.said.filter(QStringLiteral("the save is finished now")).size(), 1) << started.said.join('\n').toStdString();
    EXPECT_EQ(databaseFiles(), QStringList{});

    // The error list of the save that failed says it; a whole save after it
    // leaves no journal for a start to take the file for an edited one.
    write(oldText());
    korva::ErrorList::instance().clear();
    const int status = korva::testing::runStoppedAt(dir.path(), frontWrite, StopBy::Failure, [this, &first] {
        RewriteInPlace(path(), first);
        const QStringList said = korva::ErrorList::instance().lines();
        return said.size() == 1 && said[0].contains(QStringLiteral("Input/output error; the new settings are kept "
                                                                   "whole in the journal"))
            ? 0
            : 3;
    }).status;
    ASSERT_EQ(status, 0) << "3: not said as it happened";
    ASSERT_TRUE(journalKept());
    Settings s;
    ReadConfigText(second, s, {});
    SaveConfigFile(path(), s, 800);
    EXPECT_EQ(bytes(), second);
    EXPECT_FALSE(journalKept());
}

// Where the journal cannot be kept (no database folder), the save is
// refused with the reason, and the file is not touched.
TEST_F(SaveJournal, ASaveWithoutItsJournalIsRefusedAndWritesNothing)
{
    write(oldText());
    ASSERT_TRUE(QDir(dir.filePath("database")).removeRecursively());
    try {
        RewriteInPlace(path(), newText());
        ADD_FAILURE() << "saved without a journal";
    } catch (const ConfigError &e) {
        const QString why = QString::fromLocal8Bit(e.what());
        EXPECT_TRUE(why.contains(QStringLiteral("is refused, and nothing is written")) && why.contains("No such file"))
            << e.what();
    }
    EXPECT_EQ(bytes(), oldText());
}

// What the file's bytes say of a save with its journal: the new text; the
// old text, or the new one written over it by whole sectors (a leading run,
// or sectors out of order; a file grown by sectors; not cut yet) is the
// save stopped; anything else is the administrator's, a few bytes that
// match the new text's among them.
TEST(SaveJournalJudge, OnlyWhatAStoppedWriteCanLeaveIsTheSaveStopped)
{
    using ConfigJournal::Found;
    const QByteArray old = oldText();
    const QByteArray longer = newText(4);
    const QByteArray shorter = newText(0);
    ASSERT_GT(old.size(), 512);
    ASSERT_GT(longer.size(), 2 * 512);
    ASSERT_LT(shorter.size(), old.size());
    const auto sectors = [](const QByteArray &before, const QByteArray &text, std::initializer_list<int> written) {
        QByteArray file = before;
        for (const int sector : written) {
            const QByteArray part = text.mid(sector * 512, 512);
            file.replace(sector * 512, std::min<qsizetype>(part.size(), file.size() - sector * 512), part);
        }
        return file;
    };
    const struct {
        const char *name;
        QByteArray before;
        QByteArray text;
        QByteArray file;
        Found found;
    } cases[] = {
        {"the new text", old, longer, longer, Found::Written},
        {"the old text", old, longer, old, Found::Stopped},
        {"the first sector written", old, longer, sectors(old, longer, {0}), Found::Stopped},
        {"the sectors out of order", old, longer, sectors(old, longer, {1}), Found::Stopped},
        {"grown by a sector", old, longer, longer.left(((old.size() + 511) / 512) * 512), Found::Stopped},
        {"grown by a part of a sector", old, longer, longer.left(old.size() + 100), Found::Changed},
        {"the shorter text written, not cut", old, shorter, shorter + old.mid(shorter.size()), Found::Stopped},
        {"the shorter text, its first sector written", old, shorter, sectors(old, shorter, {0}), Found::Stopped},
        {"line 2 set to 8 where the save writes 800", old, longer, withLines(old, {{2, "8"}}), Found::Changed},
        {"line 2 set to 800", old, longer, withLines(old, {{2, "800"}}), Found::Changed},
        {"the old text cut at a sector", old, longer, old.left(512), Found::Changed},
        {"the old text's line ends LF", old, longer, QByteArray(old).replace("\r\n", "\n"), Found::Changed},
        {"a line appended", old, longer, old + "# admin\r\n", Found::Changed},
        {"a BOM before the old text", old, longer, "\xEF\xBB\xBF" + old, Found::Changed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConfigJournal::judge(ConfigJournal::Entry{QStringLiteral("/f"), c.before, c.text}, c.file), c.found);
    }
}

// A journal is read only where it is whole: cut short anywhere, with a byte
// changed inside a text, or with bytes after its end, it is not one.
TEST(SaveJournalFormat, OnlyAWholeJournalIsRead)
{
    const ConfigJournal::Entry entry{QStringLiteral("/opt/korva/config.kvx"), oldText(), newText(4)};
    const QByteArray whole = ConfigJournal::encode(entry);
    const std::optional<ConfigJournal::Entry> read = ConfigJournal::decode(whole);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->file, entry.file);
    EXPECT_EQ(read->old, entry.old);
    EXPECT_EQ(read->text, entry.text);
    for (qsizetype size = 0; size < whole.size(); ++size)
        ASSERT_FALSE(ConfigJournal::decode(whole.left(size))) << size << " bytes";
    for (const QByteArray &text : {entry.old, entry.text}) {
        QByteArray changed = whole;
        const qsizetype at = whole.indexOf(text) + text.size() / 2;
        changed[at] = char(changed[at] ^ 1);
        EXPECT_FALSE(ConfigJournal::decode(changed));
    }
    EXPECT_FALSE(ConfigJournal::decode(whole + "\n"));
}

// The start with a journal that is not whole (the save stopped while it
// was written), or that belongs to another file: the file is read as it
// stands and never written; the first journal is removed, the other kept,
// and each is said.
TEST_F(SaveJournal, AJournalNotWholeOrOfAnotherFileLeavesTheFileAsItIs)
{
    const QByteArray edited = oldText() + "# after the stop\r\n";
    const QByteArray journal =
        ConfigJournal::encode(ConfigJournal::Entry{QFileInfo(path()).canonicalFilePath(), oldText(), newText()});
    const QByteArray otherFiles =
        ConfigJournal::encode(ConfigJournal::Entry{dir.filePath("etc/config.kvx"), oldText(), newText()});
    const struct {
        const char *name;
        QByteArray journal;
        const char *said;
        bool kept;
    } cases[] = {
        {"cut short", journal.left(journal.size() / 2), "is not whole", false},
        {"of another file", otherFiles, "belongs to a save of", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(edited);
        write(ConfigJournal::path(), c.journal);
        const Start started = start();
        EXPECT_EQ(started.read, oldText());
        EXPECT_EQ(bytes(), edited);
        EXPECT_EQ(journalKept(), c.kept);
        EXPECT_EQ(started.said.filter(QString::fromLatin1(c.said)).size(), 1) << started.said.join('\n').toStdString();
    }
}

// The faults of the copy kept inside config.kvx, each now a save stopped
// with its journal (or a copy an earlier release left), the administrator's
// change, and the start: every byte the administrator left stays, and what
// the start did is said, on the message line where the settings differ
// from the ones the user saved.
class SaveJournalFault : public SaveJournal {
protected:
    // The save of newText() over oldText() killed at its write of the file:
    // the journal is kept, the file untouched. False where the system
    // cannot filter calls.
    bool stopTheSaveBeforeItsWrite()
    {
        write(oldText());
        const QStringList calls = saveCalls(newText());
        write(oldText());
        if (calls.isEmpty())
            return false;
        EXPECT_FALSE(saveStoppedAt(fileWrite(calls), StopBy::Kill, newText()).stopped.isEmpty());
        EXPECT_EQ(bytes(), oldText());
        EXPECT_TRUE(journalKept());
        return true;
    }
    // The start keeps the file as the administrator left it, reads it, and
    // says so with `row` on the message line (0: nothing there).
    void expectKeptAsLeft(const QByteArray &left, const char *said, int row)
    {
        const Start started = start();
        EXPECT_EQ(bytes(), left);
        EXPECT_EQ(started.failure, "");
        EXPECT_EQ(started.said.filter(QString::fromLatin1(said)).size(), 1) << started.said.join('\n').toStdString();
        if (row)
            EXPECT_TRUE(started.messageLine.endsWith(QStringLiteral("row%1").arg(row))) << started.messageLine.toStdString();
        else
            EXPECT_FALSE(started.messageLine.contains(QStringLiteral("row"))) << started.messageLine.toStdString();
        EXPECT_FALSE(journalKept());
    }
};

// A whole-file substitution that also hits a value the journal holds (the
// web port 19160 is in both texts), and a line appended: all of it stays.
TEST_F(SaveJournalFault, ASubstitutionAndAnAppendedLineAfterAStoppedSaveStay)
{
    if (!stopTheSaveBeforeItsWrite())
        GTEST_SKIP() << "no system call filter here";
    const QByteArray left = QByteArray(oldText()).replace("19160", "19161") + "# admin\r\n";
    write(left);
    expectKeptAsLeft(left, "the file is read and kept as it stands", 365);
}

// The same in a file where a save of an earlier release left its copy: the
// substitution broke the copy's checksums, so it is no whole copy; the file
// stays as it is, and the start says so.
TEST_F(SaveJournalFault, ASubstitutionAndAnAppendedLineInAFileWithAnEarlierCopyStay)
{
    const QByteArray left =
        QByteArray(oldText() + korva::testing::earlierConfigCopy(oldText(), newText())).replace("19160", "19161")
        + "# admin\r\n";
    write(left);
    expectKeptAsLeft(left, "but no whole copy", CopyNotWholeRow);
}

// An earlier release's copy cut short by a crash, inside its text or its
// first line, then a line appended: nothing is cut, the line cut short
// stays as the administrator sees it, and the start says so.
TEST_F(SaveJournalFault, ACopyCutShortAndALineAppendedStay)
{
    const QByteArray copy = korva::testing::earlierConfigCopy(oldText(), newText(4));
    const qsizetype firstLine = copy.indexOf("Korva: a save");
    for (const qsizetype cut : {copy.size() / 2, firstLine + qsizetype(sizeof "Korva: a save of these setting") - 1}) {
        SCOPED_TRACE(cut);
        const QByteArray left = oldText() + copy.left(cut) + "# after torn\r\n";
        write(left);
        expectKeptAsLeft(left, "but no whole copy", CopyNotWholeRow);
    }
}

// The save writes the USB port (800) over port 1 and is killed before its
// write; the administrator sets line 2 to 8, a byte the new text also has
// there. The file is the administrator's: 8 stays.
TEST_F(SaveJournalFault, AnEditMatchingTheNewTextsBytesIsKept)
{
    if (!stopTheSaveBeforeItsWrite())
        GTEST_SKIP() << "no system call filter here";
    const QByteArray left = withLines(oldText(), {{2, "8"}});
    write(left);
    expectKeptAsLeft(left, "the file is read and kept as it stands", 365);
    EXPECT_EQ(start().read, left);
}

// A text setting that begins with the words of an earlier copy's first
// line, in a plain file, is a setting; a last line such words begin,
// appended to a plain file, is never cut.
TEST_F(SaveJournalFault, ACopysWordsInAPlainFileNeverStopTheStartNorCutIt)
{
    QStringList lines = sampleLines();
    lines[17] = QStringLiteral("Korva: a save of these settings stopped here.");
    const QByteArray plain = join(lines);
    write(plain);
    const Start started = start();
    EXPECT_EQ(started.failure, "");
    EXPECT_EQ(started.read, plain);
    EXPECT_EQ(bytes(), plain);
    EXPECT_EQ(started.said, QStringList{});

    const QByteArray appended = oldText() + "Korva: a save";
    write(appended);
    expectKeptAsLeft(appended, "holds from its line 54 on", CopyNotWholeRow);
}

// One change an administrator makes to the file after a save stopped.
struct Edit {
    enum Kind { Substitute, Append, LineEnds, Truncate, Bom, Resave };
    int kind = Substitute;
    int a = 0;   // Substitute: the value replaced; Append: the line end; LineEnds: the change; Truncate: per mille kept
    int b = 0;   // Substitute: what replaces it
};

std::ostream &operator<<(std::ostream &os, const Edit &edit)
{
    static const char *const names[] = {"substitute", "append", "line ends", "truncate", "BOM", "resave"};
    return os << names[edit.kind] << '(' << edit.a << ", " << edit.b << ')';
}

// The values a substitution hits: values of the file, of both texts of the
// journal, a line end.
const std::vector<QByteArray> &substituted()
{
    static const std::vector<QByteArray> values{"19160", "800", "1", "mail.example", "mail text 3", "\r\n", "T", "net"};
    return values;
}
const std::vector<QByteArray> &replacements()
{
    static const std::vector<QByteArray> values{"19161", "", "8", "x", "800", "# admin"};
    return values;
}

// The file after the edit, as sed, an editor or a shell leaves it.
QByteArray edited(QByteArray file, const Edit &edit)
{
    switch (edit.kind) {
    case Edit::Substitute:
        return file.replace(substituted()[size_t(edit.a)], replacements()[size_t(edit.b)]);
    case Edit::Append:
        return file + "# admin" + (edit.a == 0 ? "\r\n" : edit.a == 1 ? "\n" : "");
    case Edit::LineEnds:
        return edit.a == 0 ? file.replace("\r\n", "\n") : edit.a == 1 ? file.replace("\r\n", "\r\r\n")
                                                                     : file.replace("\n", "\r\n");
    case Edit::Truncate:
        return file.left(file.size() * edit.a / 1000);
    case Edit::Bom:
        return "\xEF\xBB\xBF" + file;
    default:   // an editor that saves the file as it was
        return file;
    }
}

rc::Gen<Edit> anEdit()
{
    using namespace rc;
    const int values = int(substituted().size());
    const int replacing = int(replacements().size());
    return gen::oneOf(
        gen::apply([](int a, int b) { return Edit{Edit::Substitute, a, b}; }, gen::inRange(0, values),
                   gen::inRange(0, replacing)),
        gen::apply([](int a) { return Edit{Edit::Append, a, 0}; }, gen::inRange(0, 3)),
        gen::apply([](int a) { return Edit{Edit::LineEnds, a, 0}; }, gen::inRange(0, 3)),
        gen::apply([](int a) { return Edit{Edit::Truncate, a, 0}; }, gen::inRange(0, 1000)),
        gen::just(Edit{Edit::Bom, 0, 0}), gen::just(Edit{Edit::Resave, 0, 0}));
}

// RapidCheck's settings: RC_PARAMS as given, with a fixed seed and the
// number of trials from KORVA_PROPERTY_RUNS (default 300) unless it sets
// them.
void configureRuns()
{
    QByteArray params = qgetenv("RC_PARAMS");
    if (!params.contains("seed"))
        params += " seed=6402531";
    if (!params.contains("max_success"))
        params += " max_success="
            + (qEnvironmentVariableIsEmpty("KORVA_PROPERTY_RUNS") ? QByteArray("300") : qgetenv("KORVA_PROPERTY_RUNS"));
    qputenv("RC_PARAMS", params.trimmed());
}

// A save stopped at a write (or not at all; where it was killed at the
// file's write, some of its sectors on disk), then a few edits, then the
// start. What the edits left is what the start keeps, byte for byte,
// unless they left the file as the save did (then the save is finished, or
// nothing was begun); what was changed is said on the message line.
class SaveJournalProperty : public SaveJournal {
protected:
    static void SetUpTestSuite() { configureRuns(); }

    // `torn` sectors of the file's write reached the disk where the save
    // was killed at it (as a crash during the write leaves them).
    void trial(int longer, int stopAt, int torn, const std::vector<Edit> &edits)
    {
        QFile::remove(ConfigJournal::path());
        write(oldText());
        const QByteArray fresh = newText(longer);
        saveStoppedAt(stopAt, StopBy::Kill, fresh);
        const bool begun = journalKept();
        if (begun && bytes() == oldText())
            write(fresh.left(torn * 512) + oldText().mid(torn * 512));
        const QByteArray leftBySave = bytes();
        QByteArray left = leftBySave;
        for (const Edit &edit : edits)
            left = edited(left, edit);
        write(left);

        const Start started = start();
        const QByteArray after = bytes();
        const bool untouched = left == leftBySave || left == fresh;
        if (!started.failure.empty()) {
            RC_ASSERT(after == left);
            return;
        }
        if (begun && untouched) {
            RC_ASSERT(after == fresh);
            RC_ASSERT(started.read == fresh);
        } else {
            RC_ASSERT(after == left);
        }
        RC_ASSERT(started.messageLine.endsWith(QStringLiteral("row365")) == (begun && !untouched));
        RC_ASSERT(databaseFiles() == QStringList{});
    }
    int savesCalls()
    {
        write(oldText());
        return int(saveCalls(newText(4)).size());
    }
};

TEST_F(SaveJournalProperty, EveryLineTheAdministratorLeftStaysAfterTheStart)
{
    const int calls = savesCalls();
    if (calls == 0)
        GTEST_SKIP() << "no system call filter here";
    rc::detail::checkGTest([this, calls] {
        const int longer = *rc::gen::element(0, 1, 4);
        // Past the last call: the save was not stopped.
        const int stopAt = *rc::gen::inRange(1, calls + 2);
        const int torn = *rc::gen::inRange(0, 3);
        const auto edits = *rc::gen::resize(4, rc::gen::nonEmpty(rc::gen::container<std::vector<Edit>>(anEdit())));
        trial(longer, stopAt, torn, edits);
    });
}

} // namespace
