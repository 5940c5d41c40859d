/*
 * Splits bytes into lines, keeping for each its start, its end before the line end, and where the
 * next line begins; texts takes each line's bytes without the end.
 */
#include "core/ConfigLines.h"

namespace DataCenter::ConfigLines {

QList<Line> split(const QByteArray &bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        qsizetype next = i + 1;
        if (c == '\r') {
            // For "a\r\r\nb" the CRs run into an LF, giving one line "a"; for "a\r\rb" no LF
            // follows, so each CR ends a line: "a", "", "b".
            qsizetype crs = i;
            while (crs < bytes.size() && bytes.at(crs) == '\r')
                ++crs;
            if (crs < bytes.size() && bytes.at(crs) == '\n')
                next = crs + 1;
        }
        lines.append({start, i, next});
        start = next;
        // Resumes scanning just past the line end.
        i = next - 1;
    }
    if (start < bytes.size())
        lines.append({start, bytes.size(), bytes.size()});
    return lines;
}

QList<QByteArray> texts(const QByteArray &bytes)
{
    QList<QByteArray> result;
    for (const Line &line : split(bytes))
        result.append(bytes.mid(line.start, line.end - line.start));
    return result;
}

} // namespace DataCenter::ConfigLines
