#include "mainwindow/ToolbarDock.h"

#include "platform/VbRuntime.h"

void ToolbarDock::hover(int index, float y, float iconHeight)
{
    m_target.fill(Rest);
    m_target[index] = Hovered;
    if (index - 1 >= 0)
        m_target[index - 1] = Near;
    if (index - 2 >= 0)
        m_target[index - 2] = Far;
    // Icon 9 grows only under the pointer itself.
    if (index + 1 < Icons - 1)
        m_target[index + 1] = Near;
    if (index + 2 < Icons - 1)
        m_target[index + 2] = Far;
    if (y > 0.9f * iconHeight)
        m_target.fill(Rest);
}

void ToolbarDock::rest()
{
    m_target.fill(Rest);
}

void ToolbarDock::reset()
{
    m_target.fill(Rest);
    m_size.fill(Rest);
}

qint16 ToolbarDock::approach(qint16 size, qint16 target)
{
    const double next = (static_cast<double>(target) - size) / 5.0 + size;
    return korva::vb::CInt(next);
}

bool ToolbarDock::step(double outerWidthTwips)
{
    const qint32 halfWindow = static_cast<qint32>(outerWidthTwips) / 30;
    // Each icon is placed as soon as it has its new size: the row width it
    // is centred with holds the new sizes of the icons before it and the
    // old ones of those after it.
    for (int i = 0; i < Icons; ++i) {
        if (m_size[i] < m_target[i])
            m_size[i] = approach(m_size[i], m_target[i]);
        if (m_size[i] > m_target[i])
            m_size[i] = approach(m_size[i], m_target[i]);
        m_rowWidth = 0;
        for (int k = 0; k < Icons - 1; ++k)
            m_rowWidth = static_cast<qint16>(m_rowWidth + m_size[k]);
        qint16 x = korva::vb::CInt(halfWindow - m_rowWidth / 2.0);
        for (int k = 0; k < i; ++k)
            x = static_cast<qint16>(x + m_size[k]);
        m_left[i] = x;
    }
    return m_size == m_target;
}
