/*
 * Draws a caption in a box and, with AutoSize, resizes the box to fit the caption. Each setter
 * stores its value, then refits when the size may change and otherwise only repaints. fit and
 * paintEvent both use textFlags, so measuring and drawing wrap the same way. A font change refits
 * as well.
 */
#include "platform/forms/Label.h"

#include "platform/forms/TextExtent.h"

#include <QEvent>
#include <QPainter>

namespace korva {

Label::Label(Container *parent, const QString &name, int index)
    : QWidget(parent->childHost()), Control(this, parent, name, index, MouseMode::Own)
{
}

void Label::setCaption(const QString &caption)
{
    QString text = caption;
    // CR LF becomes a lone LF before the comparison, so setting the same caption with either line
    // ending returns early, and fit's split counts the lines right.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text == m_caption)
        return;
    m_caption = text;
    fit();
    update();
}

void Label::setAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    fit();
}

void Label::setWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    fit();
}

void Label::setAlignment(Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void Label::setTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

void Label::setBorder(bool border)
{
    m_border = border;
    fit();
    update();
}

void Label::setBackColor(const QColor &color)
{
    m_backColor = color;
    update();
}

void Label::setForeColor(const QColor &color)
{
    m_foreColor = color;
    update();
}

int Label::textFlags() const
{
    // An auto-sized label is as wide as its widest line: it never wraps.
    int flags = Qt::AlignTop | (m_autoSize && !m_wordWrap ? 0 : Qt::TextWordWrap);
    switch (m_alignment) {
    case LeftJustify:
        flags |= Qt::AlignLeft;
        break;
    case RightJustify:
        flags |= Qt::AlignRight;
        break;
    case Center:
        flags |= Qt::AlignHCenter;
        break;
    }
    return flags;
}

void Label::fit()
{
    // Without AutoSize the box keeps the size the program gave it.
    if (!m_autoSize)
        return;
    const QFontMetrics fm(font());
    // The border takes one pixel on each side, so 2 is added to each dimension.
    const int b = m_border ? 2 : 0;
    if (m_wordWrap) {
        // With wrapping the width stays fixed and only the height follows. The text is measured in
        // a box as wide as the label's inside and practically unbounded in height; qMax keeps a
        // zero-width label measurable.
        const QRect r = fm.boundingRect(QRect(0, 0, qMax(1, width() - b), 100000), textFlags(), m_caption);
        resize(width(), r.height() + b);
        return;
    }
    // Without wrapping the width is the widest line and the height is the line count times the
    // font height: three lines at 13 px with a border give 3 * 13 + 2 = 41 px.
    const QStringList lines = m_caption.split(QLatin1Char('\n'));
    resize(textPixelWidth(font(), lines) + b, static_cast<int>(lines.size()) * fm.height() + b);
}

void Label::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The caption's measured size depends on the font, so a font change must refit the box.
    if (event->type() == QEvent::FontChange)
        fit();
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QRect inner = rect();
    // A transparent label skips the fill, so its container shows through behind the text.
    if (!m_transparent)
        p.fillRect(inner, m_backColor);
    if (m_border) {
        p.setPen(QColor(0, 0, 0));
        // The border takes the outermost pixel ring, and the text area then shrinks by one pixel
        // on each side.
        p.drawRect(inner.adjusted(0, 0, -1, -1));
        inner.adjust(1, 1, -1, -1);
    }
    // A right-justified text ends with its ink a pixel inside the edge: a
    // last letter whose ink reaches past its advance (the r of "December")
    // would be cut there.
    if (m_alignment == RightJustify && !m_caption.isEmpty())
        inner.adjust(0, 0, qMin(0, QFontMetrics(font()).rightBearing(m_caption.back()) - 1), 0);
    p.setPen(m_foreColor);
    p.setFont(font());
    p.drawText(inner, textFlags(), m_caption);
}

} // namespace korva
