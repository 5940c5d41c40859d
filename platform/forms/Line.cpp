/*
 * Places a child widget just large enough to hold a line between two points given in the
 * container's unit, and paints the line in it. place converts both ends to pixels, pads their
 * bounding box, and stores the ends relative to that box for paintEvent. Each change of a point or
 * of the width runs place again.
 */
#include "platform/forms/Line.h"

#include "platform/forms/Container.h"

#include <QPainter>
#include <QVariant>

namespace korva {

Line::Line(Container *parent, const QString &name, int index)
    : QWidget(parent->childHost()), m_container(parent), m_index(index)
{
    setObjectName(name);
    setProperty("korvaIndex", index);
    // Mouse events pass through to whatever lies under the line's box.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    place();
    show();
}

void Line::setPoints(double x1, double y1, double x2, double y2)
{
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    place();
}

void Line::setBorderWidth(int pixels)
{
    // Widths below 1 are raised to 1.
    m_width = pixels < 1 ? 1 : pixels;
    place();
}

void Line::setBorderColor(const QColor &color)
{
    m_color = color;
    update();
}

void Line::place()
{
    const QPoint origin = m_container->childOrigin();
    const QPoint a(m_container->toPixels(m_x1) + origin.x(), m_container->toPixels(m_y1) + origin.y());
    const QPoint b(m_container->toPixels(m_x2) + origin.x(), m_container->toPixels(m_y2) + origin.y());
    // The padding keeps the flat-capped pen inside the widget. At width 3 the margin is 2, so a
    // horizontal line sits in a box 1 + 2 * 2 = 5 pixels tall.
    const int margin = m_width / 2 + 1;
    const QRect box = QRect(a, b).normalized().adjusted(-margin, -margin, margin, margin);
    m_from = a - box.topLeft();
    m_to = b - box.topLeft();
    setGeometry(box);
    update();
}

void Line::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(m_color, m_width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(m_from, m_to);
}

} // namespace korva
