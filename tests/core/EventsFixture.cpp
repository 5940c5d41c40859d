/*
 * Builds the program folder the event tests run in. It makes the two SQLite databases from the
 * schema files, writes shell stubs that record each start under launches/, and points the
 * power-off recorder at a log there. Tests read back what the program did through query,
 * eventTypes, launches and powerOffs, each reading the files anew. The timer helpers act only
 * while the event loop turns, so they run from inside waitFor or the program's own waits.
 * resetProgramState puts the shared program state back before each test.
 */
#include "EventsFixture.h"

#include "core/ComputerShutdown.h"
#include "core/DataCenterDatabase.h"
#include "core/DataCenterEvents.h"
#include "core/DataCenterReadings.h"
#include "core/Form10.h"
#include "core/Form11.h"
#include "core/MessageHistory.h"
#include "core/Settings.h"
#include "core/UpsClock.h"
#include "core/UserCommandSlot.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/Wait.h"
#include "platform/forms/FormRegistry.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

namespace eventtest {

namespace {

// The stubs all get the same script and tell themselves apart by basename of $0.
const char *const StubPrograms[] = {"Tonvik", "Sendrel", "TXTSEND", "Kestrum"};

// Each start writes one file into launches/: the name, then each argument,
// every field ended by \x1f (the arguments may hold line breaks). An
// argument "-" stands for the line the program reads on standard input
// (TXTSEND's): the line itself is recorded in its place. The file is
// written under a hidden name and then renamed, so a reader sees a start
// whole or not at all, and stubs started together never mix their records.
// The name begins with the time in nanoseconds: listed by name, the starts
// come oldest first.
const char StubScript[] =
    "#!/bin/sh\n"
    "dir=\"$(dirname \"$0\")/launches\"\n"
    "{ printf '%s\\037' \"$(basename \"$0\")\";"
    " for a in \"$@\"; do if [ \"$a\" = - ]; then cat; else printf '%s' \"$a\"; fi; printf '\\037'; done; }"
    " > \"$dir/.$$\"\n"
    "mv \"$dir/.$$\" \"$dir/$(date +%s%N)-$$\"\n";

// A missing or unreadable file gives an empty string, so powerOffs before any power-off returns an
// empty list.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Each call opens and closes its own connection. Each result row becomes its columns joined by
// '|', with a null column written as "NULL". When rows is null, the rows go to a local list and
// are dropped. Any SQLite error throws with the SQL and SQLite's message.
void runSql(const QString &file, const QString &sql, QStringList *rows)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed before the
        // throw.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.toStdString());
    }
    char *error = nullptr;
    auto collect = [](void *out, int columns, char **values, char **) {
        QStringList fields;
        for (int i = 0; i < columns; ++i)
            fields << (values[i] ? QString::fromUtf8(values[i]) : QStringLiteral("NULL"));
        static_cast<QStringList *>(out)->append(fields.join(QLatin1Char('|')));
        return 0;
    };
    QStringList ignored;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), collect, rows ? rows : &ignored, &error);
    // The message is copied before sqlite3_free releases it.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error(sql.toStdString() + ": " + message);
}

} // namespace

ProgramFolderFixture::ProgramFolderFixture()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("database"));
    QDir(m_dir.path()).mkpath(QStringLiteral("launches"));
    runSql(dataDb(), readFile(QStringLiteral(KORVA_SOURCE_DIR "/data/schema/data.sql")) + QStringLiteral(";"), nullptr);
    runSql(eventDb(), readFile(QStringLiteral(KORVA_SOURCE_DIR "/data/schema/Event.sql")), nullptr);
    for (const char *name : StubPrograms) {
        QFile stub(m_dir.filePath(QLatin1String(name)));
        stub.open(QIODevice::WriteOnly);
        stub.write(StubScript);
        stub.close();
        // The program starts the stubs, so they must be executable.
        stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The test main points the power-off at the recorder; it records here.
    qputenv("KORVA_POWEROFF_RECORD", m_dir.filePath(QStringLiteral("poweroff.log")).toLocal8Bit());
}

QStringList ProgramFolderFixture::powerOffs() const
{
    return readFile(m_dir.filePath(QStringLiteral("poweroff.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

ProgramFolderFixture::~ProgramFolderFixture()
{
    // The body runs before m_dir is destroyed, so the database is closed while its files still
    // exist.
    DataCenter::CloseDatabase();
}

QString ProgramFolderFixture::dataDb() const { return m_dir.filePath(QStringLiteral("database/data.db")); }
QString ProgramFolderFixture::eventDb() const { return m_dir.filePath(QStringLiteral("database/Event.db")); }

QStringList ProgramFolderFixture::query(const QString &file, const QString &sql) const
{
    QStringList rows;
    runSql(file, sql, &rows);
    return rows;
}

void ProgramFolderFixture::exec(const QString &file, const QString &sql) const
{
    runSql(file, sql, nullptr);
}

QList<int> ProgramFolderFixture::eventTypes() const
{
    QList<int> types;
    for (const QString &row : query(eventDb(), QStringLiteral("SELECT type FROM allevent ORDER BY rowid")))
        types << row.toInt();
    return types;
}

void ProgramFolderFixture::removeProgram(const QString &name)
{
    QFile::remove(m_dir.filePath(name));
}

QList<Launched> ProgramFolderFixture::launches(int count) const
{
    QList<Launched> result;
    const QDir dir(m_dir.filePath(QStringLiteral("launches")));
    // Each pass rebuilds the list from the start, because new files may have arrived. A record
    // only appears under its final name after the rename, so each file read is whole. With count 0
    // the bound is 0, and the result is what is there now.
    waitFor([&] {
        result.clear();
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QStringList fields = readFile(dir.filePath(name)).split(QChar(0x1f));
            // Every field ends with \x1f, so the split leaves an empty last part. For example,
            // "Tonvik\x1fUPSPower failure\x1f" splits into three parts, and the third is empty.
            fields.removeLast(); // after the last separator
            Launched l;
            l.program = fields.takeFirst();
            l.args = fields;
            result << l;
        }
        return result.size() >= count;
    }, count > 0 ? GenerousWaitMs : 0);
    return result;
}

ComputerCountdownHold::ComputerCountdownHold()
{
    // The timer fires every millisecond and disables Timer1 again whenever Form10 is loaded.
    QObject::connect(&m_timer, &QTimer::timeout, [] {
        if (korva::forms().isLoaded(Form10::Number))
            korva::form<Form10>().Timer1->setEnabled(false);
    });
    m_timer.start(1);
}

ComputerCountdownHold::~ComputerCountdownHold() = default;

CommandRecorder::CommandRecorder()
{
    // m_turns counts only these timed passes, not direct take() calls, so waitTurns counts the
    // recorder's own looks.
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        take();
        ++m_turns;
    });
    m_timer.start(50);
}

CommandRecorder::~CommandRecorder() = default;

void CommandRecorder::waitTurns(int turns)
{
    // The count starts from now. With m_turns at 4 and turns 6, the wait ends once m_turns reaches
    // 10.
    const int until = m_turns + turns;
    waitFor([&] { return m_turns >= until; });
}

void CommandRecorder::take()
{
    // As the poll cycle: what waits for the link's return stays.
    CommandSlot &slot = DataCenter::UserCommand();
    // A command that is not ready to write stays in the slot for a later turn.
    if (slot.readyToWrite()) {
        sent << slot;
        DataCenter::UserCommandSettled(slot.delivered());
    }
}

DuringWait::DuringWait(std::function<bool()> when, std::function<void()> action)
{
    QObject::connect(&m_timer, &QTimer::timeout, [this, when, action] {
        // m_done makes the action run once, even while when() keeps holding.
        if (m_done || !when())
            return;
        m_done = true;
        action();
    });
    m_timer.start(1);
}

void resetProgramState(const QDateTime &now)
{
    korva::forms().reset();
    // Events queued by the window reset run before the state below is cleared.
    korva::doEvents();
    DataCenter::UPSReadings = DataCenter::UPSReadingsRecord{};
    DataCenter::settings() = DataCenter::Settings{};
    // Settings go back to their defaults, apart from Celsius.
    DataCenter::settings().Celsius = true;
    DataCenter::EventState = DataCenter::EventStateRecord{};
    DataCenter::ComputerShutdownState = DataCenter::ComputerShutdownRecord{};
    DataCenter::UserCommand() = CommandSlot();
    DataCenter::UpsShutdownClock() = UpsClock();
    Form11::CommandPending = false;
    Form11::CommandSent = false;
    Form11::CancelWaiting = false;
    Form11::PendingCommand.clear();
    MessageHistory::instance().clear();
    korva::ErrorList::instance().clear();
    korva::Clock::setNow(now);
    // Both the time and the tick count are fixed, so every test starts from the same clock.
    korva::Clock::setTickCount(1'000'000);
}

} // namespace eventtest
