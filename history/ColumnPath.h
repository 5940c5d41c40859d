#pragma once
// The lines of a curve drawn sample by sample, merged per pixel column, so
// that a day of seconds on a picture a thousand pixels wide costs a few
// thousand lines instead of 86,400. Points are whole pixels; the lines
// that come out cover the pixels the lines between the points would cover.
//
//   ColumnPath path;
//   path.start(p0);     // a pen put down at p0: draws nothing by itself
//   path.lineTo(p1);    // a line from the previous point
//   picture->Lines(path.lines(), colour);

#include <QLineF>
#include <QList>
#include <QPoint>

namespace chart {

class ColumnPath
{
public:
    // Starts a new line at p, not joined to the previous point.
    void start(QPoint p);
    // A line from the previous point to p (from p itself when nothing has
    // started: a dot).
    void lineTo(QPoint p);
    // The merged lines so far; the path is empty afterwards.
    QList<QLineF> lines();

private:
    // The points of the current line that lie in one pixel column.
    struct Column {
        int x = 0;
        int last = 0;
        int low = 0;
        int high = 0;
        bool reached = false;   // a line from another column ends here
        bool drawn = false;     // a line inside this column was asked for
    };
    void finishColumn();

    QList<QLineF> m_lines;
    Column m_column;
    bool m_open = false;
};

} // namespace chart
