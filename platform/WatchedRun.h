#pragma once
// An outside program started without waiting for it, whose end is still
// learned: the alert programs, whose failure the user must hear of.
//
// The program runs beside the monitor and is never killed by it. The
// caller hears how the run came out once, from the event loop: it ended
// well; it failed, with the last line the program wrote on standard error
// as the reason (its last part when long), else its exit status or
// signal; or it was still running after the caller's patience, and is then
// no longer watched. It goes on by itself, as does every program that
// outlives the monitor.
//
// What the program writes on standard output and standard error goes into
// two pipes, as it would under a shell: the program, and every program it
// starts, may open them again by name (/dev/stdout, /dev/stderr,
// /proc/self/fd/N) and write any amount in one write. The monitor reads
// them as the data comes, never waiting for it, and keeps of each only the
// last KeptBytes, passed on to the monitor's standard error when the
// program ends, every line with the program's name in front. An
// OutputKeeper holds the pipes as well, so that nobody writing there ever
// meets a pipe without a reader: once the program has ended, the monitor
// lets go of the pipes, and the keeper reads and drops what a program it
// left running still writes, until every writer is done (no write blocks
// for good, none raises SIGPIPE, and the monitor holds nothing for such a
// program). Its standard input is the given input, in an anonymous file:
// what it carries never shows in the process list.

#include "platform/OutputKeeper.h"
#include "platform/RunEnd.h"

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QSocketNotifier;

namespace korva {

class WatchedRun : public QObject
{
    Q_OBJECT

public:
    // What is kept of each of the program's output channels: its end.
    static constexpr qsizetype KeptBytes = 4096;

    // Hears how a watched run came out; called once per run that started.
    using Ended = std::function<void(const RunEnd &end)>;

    struct Watch
    {
        // How long the run is watched; 0: until it ends.
        qint64 patienceMs = 0;
        // The program's last line on standard output is its own word in
        // the user's language (RunEnd::ownWords).
        bool givesOwnWords = false;
    };

    // Starts `program` with `args` and `input` on its standard input, and
    // returns at once. False when it cannot start, with the reason in
    // `notStarted`; `ended` is then never called.
    static bool start(const QString &program, const QStringList &args, const QByteArray &input, const Watch &watch,
                      Ended ended, RunEnd *notStarted = nullptr);

    // Says every run that has outlasted its patience (on the Clock) and
    // stops watching it. A timer of the runs calls it while one waits;
    // tests call it after moving the Clock.
    static void checkPatience();

    // The programs started here whose end has not been seen yet.
    static int running();

    // As the monitor ends: waits at most `ms` for the programs started here
    // that are still running, reading their output as it comes, without
    // the event loop, and waking only when a program writes or ends. Each
    // that ends in time is passed on and told as any run; the names of
    // those still running after the wait come back, each with when it
    // started: "TXTSEND (started 10:31:05)".
    static QStringList awaitRunning(int ms);

    ~WatchedRun() override;

private:
    WatchedRun(const QString &program, const Watch &watch, Ended ended);
    bool begin(const QStringList &args, const QByteArray &input, RunEnd *notStarted);
    void readOutput();
    // A descriptor that becomes readable once the program has ended (its
    // pidfd), opened the first time the end waits; -1 where the system
    // gives none.
    int endNotice();
    // Has the run finish (finished()) where the program has ended; waits
    // for nothing while it runs.
    void learnEnd(const QDeadlineTimer &deadline);
    // Reads the rest, lets go of the pipes, tells the end, and deletes the
    // run.
    void finished(int exitCode, QProcess::ExitStatus status);
    // How the run ended, from its exit and what it wrote.
    RunEnd endOf(int exitCode, QProcess::ExitStatus status) const;
    // The kept lines of both channels to standard error, each named.
    void passOn() const;
    bool outlasted(qint64 now) const;
    void giveUp();
    void tell(const RunEnd &end);

    // One output channel: the monitor's reading end of its pipe, and the
    // end of what it carried, at most KeptBytes.
    class Channel
    {
    public:
        ~Channel();
        // The program's writing end of a new pipe (-1 on failure, with errno).
        int open();
        // Has `run` read what comes in.
        void watch(WatchedRun *run);
        // Reads what there is now, keeping the tail; closes the channel once
        // every writer has closed its end.
        void read();
        void close();
        int fd() const { return m_fd; }
        // The kept text; when cut, it begins with "..." where it was cut.
        QString text() const;

    private:
        void append(const char *data, qsizetype size);

        int m_fd = -1;
        QSocketNotifier *m_notifier = nullptr;
        QByteArray m_bytes;
        bool m_cut = false;
    };

    QString m_name;
    qint64 m_startedAt;   // on the Clock's tick count
    QDateTime m_startedOn;
    Watch m_watch;
    Ended m_ended;   // empty once told or no longer watched
    Channel m_output;
    Channel m_errors;
    OutputKeeper m_keeper;
    QProcess m_process;
    std::optional<int> m_endNotice;   // set once endNotice() opened it, or failed to
};

} // namespace korva
