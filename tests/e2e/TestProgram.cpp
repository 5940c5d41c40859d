#include "TestProgram.h"

#include "OtherUser.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <csignal>
#include <sqlite3.h>
#include <sys/stat.h>

namespace korva::testing {

namespace {

// Parent folders are made first so callers can write nested relative paths; if the open fails,
// nothing is written and nothing is reported.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// A file that cannot be opened reads as empty bytes, so callers treat a missing file (such as a
// systemctl log with no calls yet) as empty.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The whole schema file runs through one sqlite3_exec, so its statements run in order; the close
// runs even when the open failed, because sqlite3_open may still return a handle that must be
// released.
void makeDatabase(const QString &path, const QString &schemaFile)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK)
        sqlite3_exec(db, readBytes(schemaFile).constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

TestProgram::TestProgram(const QString &root)
{
    // Only when root is empty does the temporary folder hold the files, and only then is it
    // removed on destruction; a given root is left in place.
    m_temp.setAutoRemove(root.isEmpty());
    const QString base = root.isEmpty() ? m_temp.path() : root;
    m_root = base;
    m_folder = base + QStringLiteral("/program");
    m_host = base + QStringLiteral("/host");
    QDir().mkpath(m_folder + QStringLiteral("/Image"));
    QDir().mkpath(m_folder + QStringLiteral("/database"));
    QDir().mkpath(m_host + QStringLiteral("/tmp"));
    // Nine 16×16 icons, Ico0 to Ico8, each filled with hue n*40 (0 to 320), so every one has a
    // different colour.
    QImage picture(16, 16, QImage::Format_ARGB32);
    for (int n = 0; n <= 8; ++n) {
        picture.fill(QColor::fromHsv(n * 40, 255, 255));
        picture.save(path(QStringLiteral("Image/Ico%1.ico").arg(n)));
    }
    // A lowercase-named copy of Ico1 also exists, so a lookup by either spelling finds a file on a
    // case-sensitive filesystem.
    QFile::copy(path(QStringLiteral("Image/Ico1.ico")), path(QStringLiteral("Image/ico1.ico")));
    // No COM number reaches a device of the host; a test maps its own.
    QByteArray map;
    // COM1 to COM16 each point to a path under the host folder that is never created; mapPort()
    // appends its lines after these.
    for (int n = 1; n <= 16; ++n)
        map += "COM" + QByteArray::number(n) + "=" + QFile::encodeName(m_host) + "/no-device-" + QByteArray::number(n) + "\n";
    writeBytes(path(QStringLiteral("serialports.map")), map);
    const QString schema = QStringLiteral(KORVA_SOURCE_DIR "/data/schema/");
    makeDatabase(path(QStringLiteral("database/data.db")), schema + QStringLiteral("data.sql"));
    makeDatabase(path(QStringLiteral("database/Event.db")), schema + QStringLiteral("Event.sql"));
    // The script appends its arguments to systemctl.log beside itself and exits 1 while a file
    // named fail exists next to it, otherwise 0.
    writeBytes(m_host + QStringLiteral("/systemctl"),
               "#!/bin/sh\n"
               "echo \"$*\" >> \"$(dirname \"$0\")/systemctl.log\"\n"
               "[ -e \"$(dirname \"$0\")/fail\" ] && exit 1\n"
               "exit 0\n");
    QFile(m_host + QStringLiteral("/systemctl"))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestProgram::writeConfig(bool firstRun, int port, const char *end)
{
    QStringList lines{firstRun ? "T" : "F", QString::number(port), "5", "1", "C", "1888", "F", "", "", "F", "0",
                      "FFFFFFFFFFFF"};
    for (int i = 0; i < 6 + 12; ++i)
        lines << QString();
    lines << "FFFFFFFFFFFF" << " 0 ";
    for (int i = 0; i < 4 + 12; ++i)
        lines << QString();
    lines << "0" << "0" << "0" << "0" << "FFFFF";
    QByteArray bytes;
    // end follows every line including the last, so the default produces a file that ends in CRLF,
    // and another ending produces a file configLines() will not split.
    for (const QString &l : lines)
        bytes += l.toUtf8() + end;
    writeFile(QStringLiteral("config.kvx"), bytes);
}

QStringList TestProgram::configLines() const
{
    const QString text = QString::fromUtf8(readBytes(path(QStringLiteral("config.kvx"))));
    // Only CRLF splits, and the empty piece after the final CRLF is dropped; a file written with
    // "\n" comes back as a single element.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool TestProgram::chooseLanguage(int index)
{
    QStringList lines = configLines();
    // Index 10 needs at least 11 lines, so writeConfig() must have run first.
    lines[10] = QString::number(index);
    writeFile(QStringLiteral("config.kvx"), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    const QString table = path(QStringLiteral("database/LangData.db"));
    // The old table is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(table);
    return QFile::copy(QStringLiteral(KORVA_PROGRAM_DIR "/database/LangData.db"), table);
}

void TestProgram::mapPort(int com, const QString &device)
{
    QByteArray map = readBytes(path(QStringLiteral("serialports.map")));
    map += "COM" + QByteArray::number(com) + "=" + QFile::encodeName(device) + "\n";
    writeBytes(path(QStringLiteral("serialports.map")), map);
}

void TestProgram::writeFile(const QString &relative, const QByteArray &bytes)
{
    writeBytes(path(relative), bytes);
}

QStringList TestProgram::column(const QString &database, const QByteArray &sql) const
{
    QStringList texts;
    sqlite3 *db = nullptr;
    // Read-only opening means reading never creates or changes a database file.
    const QByteArray file = QFile::encodeName(path(QStringLiteral("database/") + database));
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
            // Only column 0 is read; a NULL value comes back as an empty string.
            while (sqlite3_step(st) == SQLITE_ROW)
                texts << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return texts;
}

QList<int> TestProgram::eventTypes() const
{
    QList<int> types;
    // Text that is not a number becomes 0.
    for (const QString &text : column(QStringLiteral("Event.db"), "SELECT type FROM allevent ORDER BY rowid"))
        types << text.toInt();
    return types;
}

QStringList TestProgram::eventTimes(int type) const
{
    return column(QStringLiteral("Event.db"),
                  "SELECT DateANDTime FROM allevent WHERE type = " + QByteArray::number(type) + " ORDER BY rowid");
}

QStringList TestProgram::readingField(const QDate &day, const char *field) const
{
    // Both names are double-quoted because a field such as "Input voltage" has a space and a day
    // table's name is all digits, e.g. 2024-05-07 gives "20240507".
    return column(QStringLiteral("data.db"), "SELECT \"" + QByteArray(field) + "\" FROM \""
                                                 + day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\" ORDER BY rowid");
}

QList<QTime> TestProgram::readingTimes(const QDate &day) const
{
    QList<QTime> times;
    for (const QString &text : readingField(day, "date"))
        times << QTime::fromString(text.right(8), QStringLiteral("HH:mm:ss"));
    return times;
}

QList<double> TestProgram::readingInputVolts(const QDate &day) const
{
    QList<double> volts;
    for (const QString &text : readingField(day, "Input voltage"))
        volts << text.toDouble();
    return volts;
}

QProcessEnvironment TestProgram::environment() const
{
    // Starting from this process's environment keeps everything not overridden below, PATH
    // included.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVA_HOME"), m_folder);
    env.insert(QStringLiteral("TMPDIR"), m_host + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("KORVA_RUNTIME_DIR"), runtimeFolder());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_host + QStringLiteral("/config"));
    env.insert(QStringLiteral("KORVA_UNIT_DIR"), m_host + QStringLiteral("/units"));
    env.insert(QStringLiteral("KORVA_SYSTEMCTL"), m_host + QStringLiteral("/systemctl"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORVA_HEADLESS"), QStringLiteral("1"));
    // Removed so that a value set in the test runner's own environment never reaches the program.
    env.remove(QStringLiteral("KORVA_SERVICE"));
    env.remove(QStringLiteral("NOTIFY_SOCKET"));
    // As the service's environment: the program's runtime folder is the
    // one above.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // With removeSystemctl(), PATH becomes an empty-bin folder that nothing here creates, so no
    // systemctl can be found by name either.
    if (m_noSystemctl) {
        env.remove(QStringLiteral("KORVA_SYSTEMCTL"));
        env.insert(QStringLiteral("PATH"), m_host + QStringLiteral("/empty-bin"));
    }
    return env;
}

void TestProgram::applyEnvironment() const
{
    const QProcessEnvironment env = environment();
    // Copying keys cannot remove variables already set in this process, hence the explicit unsets
    // after the loop.
    for (const QString &key : env.keys())
        qputenv(key.toUtf8().constData(), env.value(key).toUtf8());
    qunsetenv("KORVA_SERVICE");
    qunsetenv("NOTIFY_SOCKET");
}

QString TestProgram::runtimeFolder() const
{
    // Each user gets its own folder, so the nobody run gets one it can own.
    return m_host + (m_asNobody ? QStringLiteral("/run-nobody") : QStringLiteral("/run"));
}

bool TestProgram::runAsNobody(bool nobody, int supplementaryGroup)
{
    // Cleared first so that every failure below leaves runs as this process; the group is stored
    // even when nobody is false.
    m_asNobody = false;
    m_nobodysGroup = supplementaryGroup;
    if (!nobody)
        return true;
    QString why;
    if (!OtherUser::available(&why) || OtherUser::launcher().isEmpty())
        return false;
    // Root and host become 0755 so nobody can pass through them; tmp becomes sticky and
    // world-writable as a shared temporary folder.
    for (const QString &folder : {m_root, m_host})
        if (::chmod(QFile::encodeName(folder).constData(), 0755) != 0)
            return false;
    if (::chmod(QFile::encodeName(m_host + QStringLiteral("/tmp")).constData(), 01777) != 0)
        return false;
    // Set before runtimeFolder() is called so it yields run-nobody.
    m_asNobody = true;
    return QDir().mkpath(runtimeFolder()) && OtherUser::give(runtimeFolder());
}

void TestProgram::launch(QProcess &process, const QString &program, const QStringList &arguments) const
{
    process.setProcessEnvironment(environment());
    if (!m_asNobody) {
        process.start(programPath(program), arguments);
        return;
    }
    const QStringList launcher = OtherUser::launcher(m_nobodysGroup);
    // The launcher's first element is the executable; its remaining elements come before the
    // program path and the caller's arguments.
    process.start(launcher.first(), launcher.mid(1) + QStringList{programPath(program)} + arguments);
}

QStringList TestProgram::systemctlCalls() const
{
    // Only whole lines: a started systemctl may still be writing its line.
    QByteArray log = readBytes(m_host + QStringLiteral("/systemctl.log"));
    // With no newline, lastIndexOf gives -1 and the log is truncated to nothing.
    log.truncate(log.lastIndexOf('\n') + 1);
    return QString::fromUtf8(log).split('\n', Qt::SkipEmptyParts);
}

void TestProgram::failSystemctl()
{
    // Only the file's existence matters to the script; its content is empty.
    writeBytes(m_host + QStringLiteral("/fail"), "");
}

QString TestProgram::programPath(const QString &name)
{
    return QStringLiteral(KORVA_PROGRAM_DIR "/") + name;
}

bool TestProgram::run(const QString &program, const QStringList &arguments, int *exitCode, QByteArray *errors,
                      int timeoutMs)
{
    QProcess process;
    launch(process, program, arguments);
    const bool ended = process.waitForFinished(timeoutMs);
    if (!ended) {
        // After a kill, the unbounded wait makes sure the process has ended before the QProcess
        // goes out of scope.
        process.kill();
        process.waitForFinished();
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (errors)
        *errors = process.readAllStandardError();
    return ended;
}

bool TestProgram::start(QProcess &process, const QString &program, const QStringList &arguments, int timeoutMs)
{
    // Up once it has logged its own program start (after it took the
    // single-instance socket).
    const qsizetype startsBefore = eventTypes().count(1);
    launch(process, program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return false;
    // The deadline starts only after the process has started, so the total wait can approach twice
    // timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    while (eventTypes().count(1) == startsBefore) {
        if (process.state() != QProcess::Running || deadline.hasExpired())
            return false;
        // Waiting on the process itself also notices a program that ended.
        process.waitForFinished(20);
    }
    // The program may have logged its start and then ended, so being up also needs it still
    // running.
    return process.state() == QProcess::Running;
}

int TestProgram::terminate(QProcess &process, int timeoutMs, int signalNumber)
{
    // A process already ended just returns its last exit code without sending a signal.
    if (process.state() == QProcess::NotRunning)
        return process.exitCode();
    ::kill(pid_t(process.processId()), signalNumber);
    // If it does not end in time it is killed and -1 is returned whatever it did.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace korva::testing
