#pragma once
// The lines of config.kvx as every reader of the file takes them: a line
// ends at LF, at CR, or at one or more CR before an LF (an editor or a
// script that added a CR to lines already ended by CR LF leaves one line
// end, not two). A last line without an end still counts.

#include <QByteArray>
#include <QList>

namespace DataCenter::ConfigLines {

struct Line {
    qsizetype start = 0;   // the first byte of the line
    qsizetype end = 0;     // just past its last byte, before its line end
    qsizetype next = 0;    // just past its line end: where the next line starts
};

QList<Line> split(const QByteArray &bytes);

// The text of each line, without its line end.
QList<QByteArray> texts(const QByteArray &bytes);

} // namespace DataCenter::ConfigLines
