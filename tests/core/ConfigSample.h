#pragma once
// A sample config.kvx for the tests of the file, and an administrator's
// change of some of its lines.

#include <QByteArray>
#include <QStringList>

#include <map>

namespace korva::testing {

// A complete file in which every line differs from its neighbours.
QStringList sampleLines();

// The lines as a file, each ended by `end`.
QByteArray join(const QStringList &lines, const char *end = "\r\n");

// The bytes of a file as an administrator's editor leaves them after a
// change of some of its lines (numbered from 1; each keeps its CR).
QByteArray withLines(const QByteArray &bytes, const std::map<int, QByteArray> &changed);

} // namespace korva::testing
