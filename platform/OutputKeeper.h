#pragma once
// A small process that holds the reading ends of an outside program's
// output pipes for as long as anybody may write into them.
//
// While the monitor reads the pipes, the keeper only holds them: it reads
// nothing. Once the monitor lets go (release(), or its end, however it
// ends), the keeper reads whatever is still written and drops it, until
// every writer has closed its end; then it ends too. So a program, or a
// program it started, never finds its output without a reader: its writes
// neither block for good nor raise SIGPIPE, whether the monitor is still
// there or not.
//
// The keeper is the system's shell running a fixed script (no value from
// outside) with a cat for each pipe, named "Korva keeper" in the process
// list: started as cheaply as any program, and as small as such programs
// are. It is no child of the monitor's: the monitor holds nothing of it but
// the lifeline, never waits for it, and leaves no process behind to reap.
// It reaps its cats itself, and the system reaps it.

#include <QString>

namespace korva {

class OutputKeeper
{
public:
    // The keeper's name in the process list.
    static constexpr const char *Name = "Korva keeper";

    OutputKeeper() = default;
    OutputKeeper(const OutputKeeper &) = delete;
    OutputKeeper &operator=(const OutputKeeper &) = delete;
    // Lets go.
    ~OutputKeeper();

    // Starts a keeper holding the two reading ends; returns once it runs.
    // False when it could not start, with the reason in `error`.
    bool start(int first, int second, QString *error);

    // Lets the keeper read and drop what is still written, then end.
    void release();

private:
    // The writing end of the keeper's lifeline: its end tells the keeper
    // to take over.
    int m_lifeline = -1;
};

} // namespace korva
