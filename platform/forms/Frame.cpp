/*
 * Paints a frame widget's background, optional border and caption itself; each setter stores its
 * value and calls update so that paintEvent draws it again. Mouse positions are converted to the
 * frame's own unit through Container's toUnits.
 */
#include "platform/forms/Frame.h"

#include <QPainter>

namespace korva {

Frame::Frame(Container *parent, const QString &name, int index, ScaleMode mode)
    : QWidget(parent->childHost()), Control(this, parent, name, index, MouseMode::Own), Container(mode)
{
}

void Frame::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void Frame::setBorder(bool border)
{
    m_border = border;
    update();
}

void Frame::setBackColor(const QColor &color)
{
    m_backColor = color;
    update();
}

void Frame::setForeColor(const QColor &color)
{
    m_foreColor = color;
    update();
}

QPointF Frame::eventUnits(QPointF pixels) const
{
    return {toUnits(pixels.x()), toUnits(pixels.y())};
}

void Frame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_backColor);
    const QFontMetrics fm(font());
    if (m_border) {
        // With a caption the border starts half a text line down, so the caption sits across its
        // top edge.
        const int top = m_caption.isEmpty() ? 0 : fm.height() / 2;
        p.setPen(QColor(128, 128, 128));
        // The one-pixel reduction keeps the right and bottom edges inside the widget.
        p.drawRect(QRect(0, top, width() - 1, height() - 1 - top));
    }
    if (!m_caption.isEmpty()) {
        const QRect textRect(6, 0, fm.horizontalAdvance(m_caption) + 4, fm.height());
        // The caption box, 6 pixels in and 4 pixels wider than the text, is filled with the
        // background first to blank the border line under the text.
        p.fillRect(textRect, m_backColor);
        p.setPen(m_foreColor);
        p.drawText(textRect, Qt::AlignCenter, m_caption);
    }
}

} // namespace korva
