#pragma once
// A stream of lines (standard error, standard output) that the program
// writes without ever waiting for its reader.
//
// A line is queued and the call returns at once; a thread of the stream's
// own writes the queue out as the reader takes it. A reader that stops
// reading (a terminal paused with Ctrl-S, a stuck log pipe) so holds up
// nobody: the lines wait, at most `bound` bytes of them, and go out when it
// reads again. The lines the program passes on from programs it started
// never take the last `ownRoom` bytes: the program's own lines (its events,
// its link, its end) always find room there, however much the others
// write. Beyond the bound a line is dropped; once all that waited is out,
// a line of its own says how many were dropped over the whole stall.
//
// A line the stream refuses (a full disk behind `2> file`, a reader gone
// for good: the program ignores SIGPIPE, so a write only fails) is
// dropped too; the first line written after such failures is followed by
// one that says how many were lost, and why. A line the stream took only
// in part is ended before the next line begins. The stream's descriptor is
// written as it is: nothing is changed of its flags, which it shares with
// the processes that opened it (the shell of the terminal, say).
//
// A child made by fork() has streams of its own: it has no writing thread
// and may find the parent's lock taken by a thread it does not have, so
// its streams start afresh, with nothing queued (the lines queued before
// the fork are the parent's to write).

#include <QByteArray>
#include <QtGlobal>

#include <memory>

namespace korva {

class QueuedOutput
{
public:
    // What waits for a reader at most, and the part of it kept for the
    // program's own lines.
    static constexpr qsizetype BoundBytes = 256 * 1024;
    static constexpr qsizetype OwnRoomBytes = 64 * 1024;

    // Whose a line is.
    enum class Origin {
        Own,        // the program's own
        PassedOn,   // another program's output, passed on
    };

    // The program's standard error and standard output (never destroyed:
    // they serve to the program's very end).
    static QueuedOutput &standardError();
    static QueuedOutput &standardOutput();

    // Called once as the program starts. A reader of its standard output
    // or error that goes away (`Korva 2>&1 >/dev/null | head -n 2`) costs
    // the lines written after it, never the program: SIGPIPE is ignored, so
    // such a write fails instead (the programs it starts get SIGPIPE back).
    // At a normal exit, drainStandardStreams() runs.
    static void setUpStandardStreams();
    // What is queued for standard error and standard output gets a bounded
    // time (EndWaitMs in all) to go out. Called as the program ends.
    static void drainStandardStreams();
    static constexpr int EndWaitMs = 2000;

    // Lines for `fd`, at most `bound` bytes waiting, of which lines passed
    // on may take all but `ownRoom`; `name` ("standard error") names the
    // stream in the notes of lines dropped.
    QueuedOutput(int fd, qsizetype bound, qsizetype ownRoom, const char *name);
    QueuedOutput(const QueuedOutput &) = delete;
    QueuedOutput &operator=(const QueuedOutput &) = delete;
    // What is still queued goes out as the reader takes it; nothing waits.
    ~QueuedOutput();

    // Queues `line` (whole lines, each ending in a line feed); never waits.
    // Where nothing waits, a line goes whatever its length.
    void write(const QByteArray &line, Origin origin = Origin::Own);

    // Waits at most `ms` until everything queued (and the note of lines
    // dropped) is written or lost: the program's last lines get out where
    // the reader reads, and an end never hangs where it does not. True
    // when nothing is left.
    bool drain(int ms);

private:
    struct State;
    static std::shared_ptr<State> newState(int fd, qsizetype bound, qsizetype ownRoom, const char *name);
    // In a child made by fork(): a new state in place of the parent's.
    void startAfresh();
    friend struct LiveStreams;

    std::shared_ptr<State> m_state;
};

} // namespace korva
