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
// The keeper is a fork of the monitor that only waits, reads and closes
// (no memory is allocated there); it is not the monitor's child, so
// nobody has to wait for its end.

namespace korva {

class OutputKeeper
{
public:
    OutputKeeper() = default;
    OutputKeeper(const OutputKeeper &) = delete;
    OutputKeeper &operator=(const OutputKeeper &) = delete;
    ~OutputKeeper();

    // Starts a keeper holding the two reading ends. False with errno set
    // when no keeper could be made.
    bool start(int first, int second);

    // Lets the keeper read and drop what is still written, then end.
    void release();

private:
    // The writing end of the keeper's lifeline: its end tells the keeper
    // to take over.
    int m_lifeline = -1;
};

} // namespace korva
