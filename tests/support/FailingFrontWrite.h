#pragma once
// A save of config.kvx stopped half way, as a failing disk stops it: the
// front write of an in-place rewrite fails after its copy was added.

#include <QtGlobal>

#include <functional>

namespace korva::testing {

// Runs `body` in a child process whose writes of `size` bytes at the start
// of a file fail as on a failing disk (EIO), all others going through: the
// front write of an in-place rewrite, after its copy was added. Returns the
// body's result, or 77 where the system cannot filter its calls.
int withFailingFrontWrite(qsizetype size, const std::function<int()> &body);

} // namespace korva::testing
