#include "history/ColumnPath.h"

#include <algorithm>
#include <utility>

namespace chart {

void ColumnPath::start(QPoint p)
{
    finishColumn();
    m_column = {p.x(), p.y(), p.y(), p.y(), false, false};
    m_open = true;
}

void ColumnPath::lineTo(QPoint p)
{
    if (!m_open)
        start(p);
    if (p.x() == m_column.x) {
        // Lines inside one column join into one run from its lowest to its
        // highest point.
        m_column.last = p.y();
        m_column.low = std::min(m_column.low, p.y());
        m_column.high = std::max(m_column.high, p.y());
        m_column.drawn = true;
        return;
    }
    finishColumn();
    m_lines.append(QLineF(m_column.x, m_column.last, p.x(), p.y()));
    m_column = {p.x(), p.y(), p.y(), p.y(), true, false};
    m_open = true;
}

void ColumnPath::finishColumn()
{
    if (!m_open)
        return;
    // A single point that no line reaches is drawn as a line of no length.
    if (m_column.high > m_column.low || (m_column.drawn && !m_column.reached))
        m_lines.append(QLineF(m_column.x, m_column.low, m_column.x, m_column.high));
    m_open = false;
}

QList<QLineF> ColumnPath::lines()
{
    finishColumn();
    return std::exchange(m_lines, {});
}

} // namespace chart
