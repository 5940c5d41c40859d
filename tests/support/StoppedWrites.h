#pragma once
// A save stopped half way, as a crash or a failing disk stops it: a body run
// in a child process whose calls that change a file or make it durable are
// counted, and the n-th is stopped.
//
// Counted are the calls on files and folders under one folder (the test's):
// writes (write, pwrite, writev), flushes (fsync, fdatasync), cuts
// (ftruncate, truncate, an open that empties or creates a file), renames and
// removals. Calls on anything else (standard error, say) go through uncounted.

#include <QString>

#include <functional>

namespace korva::testing {

enum class StopBy {
    Kill,      // the process is killed just before the call: nothing of it happens
    Failure,   // the call fails with EIO, as on a failing disk; the body goes on
};

struct StoppedRun {
    // The body's exit status (its result & 0xFF); -1 where the process was
    // killed or the child failed; 77 where the system cannot filter calls.
    int status = -1;
    // The call stopped, as "fsync /folder/file"; empty where the body made
    // fewer counted calls than the one to stop.
    QString stopped;
};

// Runs `body` in a child process and stops its `n`-th counted call (from 1)
// on a path under `folder`.
StoppedRun runStoppedAt(const QString &folder, int n, StopBy how, const std::function<int()> &body);

// The counted calls `body` makes on paths under `folder`, in order, each as
// StoppedRun::stopped names it (none stopped); empty where the system cannot
// filter calls.
QStringList countedCalls(const QString &folder, const std::function<int()> &body);

} // namespace korva::testing
