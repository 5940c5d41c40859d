#pragma once
// An outside program started without waiting for it, whose end is still
// learned: the alert programs, whose failure the user must hear of.
//
// The program runs beside the monitor and is never killed by it. The
// caller hears how the run came out once, from the event loop: it ended
// well; it failed, with the last line the program wrote on standard error
// as the reason, else its exit status or signal; or it was still running
// after the caller's patience, and is then no longer watched. It goes on by
// itself, as does every program that outlives the monitor.
//
// What the program writes on standard output and standard error comes
// through local datagram sockets that the monitor reads as it comes; of
// each, only the last KeptBytes are kept, however much the program writes,
// and passed on to the monitor's standard error when the program ends,
// every line with the program's name in front. Nothing else holds what it
// writes: once the monitor has ended, its writes there fail with an error
// (a datagram socket raises no SIGPIPE, so that ends neither it nor the
// programs it runs), and a pipe of its own between its programs behaves as
// ever. Its standard input is the given input, in an anonymous file: what
// it carries never shows in the process list.

#include "platform/RunEnd.h"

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

    ~WatchedRun() override;

private:
    WatchedRun(const QString &program, const Watch &watch, Ended ended);
    bool begin(const QStringList &args, const QByteArray &input, RunEnd *notStarted);
    void readOutput();
    void finished(int exitCode, QProcess::ExitStatus status);
    // How the run ended, from its exit and what it wrote.
    RunEnd endOf(int exitCode, QProcess::ExitStatus status) const;
    // The kept lines of both channels to standard error, each named.
    void passOn() const;
    bool outlasted(qint64 now) const;
    void giveUp();
    void tell(const RunEnd &end);

    // One output channel: the monitor's end of its socket, and the end of
    // what it carried, at most KeptBytes.
    class Channel
    {
    public:
        ~Channel();
        // The program's end of a new socket (-1 on failure, with errno).
        int open();
        // Reads every datagram there is now, keeping the tail.
        void read();
        void close();
        int fd() const { return m_fd; }
        // The kept text; when cut, from its first whole line on.
        QString text() const;

    private:
        void append(const QByteArray &bytes);

        int m_fd = -1;
        QByteArray m_bytes;
        bool m_cut = false;
    };

    QString m_name;
    qint64 m_startedAt;
    Watch m_watch;
    Ended m_ended;   // empty once told or no longer watched
    Channel m_output;
    Channel m_errors;
    QProcess m_process;
};

} // namespace korva
