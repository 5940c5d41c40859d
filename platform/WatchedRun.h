#pragma once
// An outside program started without waiting for it, whose end is still
// learned: the alert programs, whose failure the user must hear of.
//
// The program runs beside the monitor and is never killed by it. When it
// ends with an exit status other than 0, or by a signal, the caller hears
// the reason once, from the event loop: the last line the program wrote on
// standard error, else its exit status or signal. A program still running
// after the caller's patience is said once as such and is then no longer
// watched; it goes on by itself, as does every program that outlives the
// monitor.
//
// What the program writes on standard error is kept in an anonymous file in
// memory, not a pipe (a pipe would break the program with SIGPIPE once the
// monitor has ended), and passed on to the monitor's standard error when
// the program ends. Its standard input is the given input, also an
// anonymous file: what it carries never shows in the process list.

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace korva {

class WatchedRun : public QObject
{
    Q_OBJECT

public:
    // Hears why a watched program failed; called at most once per run.
    using Failed = std::function<void(const QString &reason)>;

    // Starts `program` with `args` and `input` on its standard input, and
    // returns at once. False with an error text (as Launch::start gives)
    // when it cannot start; `failed` is then never called. patienceMs 0:
    // watched until it ends.
    static bool start(const QString &program, const QStringList &args, const QByteArray &input,
                      qint64 patienceMs, Failed failed, QString *error = nullptr);

    // Says every run that has outlasted its patience (on the Clock) and
    // stops watching it. A timer of the runs calls it while one waits;
    // tests call it after moving the Clock.
    static void checkPatience();

    // The programs started here whose end has not been seen yet.
    static int running();

    ~WatchedRun() override;

private:
    WatchedRun(const QString &program, qint64 patienceMs, Failed failed);
    bool begin(const QStringList &args, const QByteArray &input, QString *error);
    void finished(int exitCode, QProcess::ExitStatus status);
    // The reason of a failed end: the last line on standard error, else the
    // exit status or the signal.
    QString failureReason(const QString &errors, int exitCode, QProcess::ExitStatus status) const;
    // What the program wrote on standard error (its end, when long).
    QByteArray standardError() const;
    bool outlasted(qint64 now) const;
    void giveUp();

    QString m_name;
    qint64 m_startedAt;
    qint64 m_patienceMs;
    Failed m_failed;   // empty once said or no longer watched
    int m_errorFile = -1;
    QProcess m_process;
};

} // namespace korva
