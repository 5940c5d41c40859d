#pragma once
// A complete, temporary program folder for the monitor: tray pictures,
// empty reading and event databases made from the schema, optionally a
// config.kvx; and an environment that keeps the run away from the host
// (its own folder for the single-instance lock and socket, temporary
// folder, unit folder, autostart folder and a recording systemctl).

#include "OtherUser.h"

#include <QDate>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>

namespace korva::testing {

class TestProgram
{
public:
    // Builds the folder under `root` (a fresh temporary folder when empty).
    explicit TestProgram(const QString &root = QString());

    QString folder() const { return m_folder; }
    QString path(const QString &relative) const { return m_folder + QLatin1Char('/') + relative; }

    // A config.kvx of 53 lines: line 1 firstRun, line 2 port, the rest the
    // first-run values; `end` ends every line.
    void writeConfig(bool firstRun, int port, const char *end = "\r\n");
    QStringList configLines() const;
    // Language `index` chosen on line 11 of config.kvx (after writeConfig),
    // with the language table the build installs; false when it could not
    // be copied.
    bool chooseLanguage(int index);
    // Points COM number `com` at `device` (every other number at nothing).
    void mapPort(int com, const QString &device);
    void writeFile(const QString &relative, const QByteArray &bytes);

    // The event numbers of allevent, oldest first; empty when unreadable.
    QList<int> eventTypes() const;
    // The times ("yyyy-MM-dd HH:mm:ss") of the allevent rows of event `type`.
    QStringList eventTimes(int type) const;
    // The times of the readings rows in the day table of `day`, in table order.
    QList<QTime> readingTimes(const QDate &day) const;
    // The input voltages of those rows, in table order.
    QList<double> readingInputVolts(const QDate &day) const;

    // Sets the variables of this folder into the process environment of
    // this test process (for a controller run in-process).
    void applyEnvironment() const;
    QProcessEnvironment environment() const;

    // The folder of the single-instance lock and socket of this program
    // (of the user the program runs as).
    QString runtimeFolder() const;

    // Later runs and starts as the user "nobody" (OtherUser), with a
    // single-instance folder of that user's own and every folder on the way
    // open to that user, and in the group `supplementaryGroup` when one is
    // given; or, with false, again as this process. False when this process
    // cannot act as nobody.
    bool runAsNobody(bool nobody, int supplementaryGroup = OtherUser::NoGroup);
    // Starts the program with `arguments`, without waiting for anything.
    void launch(QProcess &process, const QString &program, const QStringList &arguments = {}) const;
    // The folder holding the program folder and the host's stand-ins.
    QString root() const { return m_root; }

    // The calls the recording systemctl received, one per line.
    QStringList systemctlCalls() const;
    // Makes the recording systemctl fail from now on.
    void failSystemctl();
    // Later runs find no systemctl at all: none named, none on the PATH.
    void removeSystemctl() { m_noSystemctl = true; }

    // Runs the program with `arguments` and waits for its end (false on time-out).
    bool run(const QString &program, const QStringList &arguments, int *exitCode,
             QByteArray *errors = nullptr, int timeoutMs = 15000);
    // Starts the program and waits until it has logged its program start.
    bool start(QProcess &process, const QString &program, const QStringList &arguments = {},
               int timeoutMs = 15000);
    // The signal (SIGTERM unless given), then the exit code (-1 when it did
    // not end in time).
    static int terminate(QProcess &process, int timeoutMs = 10000, int signalNumber = SIGTERM);

    static QString programPath(const QString &name);

private:
    // The texts of the first column of `sql`'s rows in database/`database`;
    // empty when unreadable.
    QStringList column(const QString &database, const QByteArray &sql) const;
    // The texts of one field of the day table of `day`, in table order.
    QStringList readingField(const QDate &day, const char *field) const;

    QTemporaryDir m_temp;
    QString m_root;
    QString m_folder;
    QString m_host; // temporary folder, units, autostart, systemctl
    bool m_asNobody = false;
    bool m_noSystemctl = false;
    int m_nobodysGroup = OtherUser::NoGroup;
};

} // namespace korva::testing
