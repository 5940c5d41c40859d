/*
 * Implements the geometry, look and font properties shared by controls on top of the QWidget
 * passed in. Places are kept in widget pixels offset by the container's childOrigin. Getters
 * subtract that origin and convert to the container's unit; setters convert and add it, and each
 * geometry change ends in one setGeometry call. Font and colour setters copy the widget's current
 * font or palette, change one part and set it back, so other settings survive.
 */
#include "platform/forms/Control.h"

#include "platform/forms/Container.h"

#include <QVariant>
#include <QWidget>
#include <stdexcept>

namespace korva {

namespace {

// Zero is accepted; only negative sizes are refused.
void requireSize(double value)
{
    if (value < 0)
        throw std::invalid_argument("Invalid property value");
}

} // namespace

Control::Control(QWidget *self, Container *container, const QString &name, int index,
                 MouseMode mode, QWidget *mouseWidget)
    : MouseEvents(self, mode, mouseWidget), m_container(container), m_index(index)
{
    self->setObjectName(name);
    // The index is stored as a property so controlPath can append it as "(3)" without knowing the
    // Control type.
    self->setProperty("korvaIndex", index);
    // The control starts at the container's (0, 0), so Left and Top read 0 until it is moved.
    self->move(container->childOrigin());
    self->show();   // visible inside its container unless made invisible
}

QString Control::Name() const
{
    return self()->objectName();
}

double Control::Left() const
{
    // Left is measured from childOrigin: with an origin of (4, 20), a widget at x = 4 reads Left
    // 0.
    return m_container->toUnits(self()->x() - m_container->childOrigin().x());
}

double Control::Top() const
{
    return m_container->toUnits(self()->y() - m_container->childOrigin().y());
}

double Control::Width() const
{
    return m_container->toUnits(self()->width());
}

double Control::Height() const
{
    return m_container->toUnits(self()->height());
}

void Control::setLeft(double left)
{
    const QWidget *w = self();
    // Only the changed coordinate is converted; the other three stay in pixels, so they do not
    // drift by rounding.
    applyGeometry(m_container->toPixels(left) + m_container->childOrigin().x(), w->y(), w->width(), w->height());
}

void Control::setTop(double top)
{
    const QWidget *w = self();
    applyGeometry(w->x(), m_container->toPixels(top) + m_container->childOrigin().y(), w->width(), w->height());
}

void Control::setWidth(double width)
{
    requireSize(width);
    const QWidget *w = self();
    applyGeometry(w->x(), w->y(), m_container->toPixels(width), w->height());
}

void Control::setHeight(double height)
{
    requireSize(height);
    const QWidget *w = self();
    applyGeometry(w->x(), w->y(), w->width(), m_container->toPixels(height));
}

void Control::Move(double left, double top)
{
    const QPoint origin = m_container->childOrigin();
    applyGeometry(m_container->toPixels(left) + origin.x(), m_container->toPixels(top) + origin.y(),
                  self()->width(), self()->height());
}

void Control::Move(double left, double top, double width, double height)
{
    requireSize(width);
    requireSize(height);
    const QPoint origin = m_container->childOrigin();
    applyGeometry(m_container->toPixels(left) + origin.x(), m_container->toPixels(top) + origin.y(),
                  m_container->toPixels(width), m_container->toPixels(height));
}

void Control::applyGeometry(int x, int y, int w, int h)
{
    self()->setGeometry(x, y, w, h);
}

bool Control::Visible() const
{
    // isHidden is used because isVisible would be false whenever any ancestor is hidden.
    return !self()->isHidden();
}

bool Control::Enabled() const
{
    // WA_Disabled is the widget's own flag; isEnabled would also be false under a disabled parent.
    return !self()->testAttribute(Qt::WA_Disabled);
}

void Control::setBackColor(const QColor &color)
{
    QPalette p = self()->palette();
    // Base, Window and Button together cover the text area of inputs, the face of plain widgets
    // and buttons, so one colour reaches each kind of native control.
    for (const auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
        p.setColor(role, color);
    self()->setPalette(p);
    // Without autofill, a widget that does not fill its own background would not paint the Window
    // colour.
    self()->setAutoFillBackground(true);
}

void Control::setForeColor(const QColor &color)
{
    QPalette p = self()->palette();
    for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(role, color);
    self()->setPalette(p);
}

void Control::setFontName(const QString &family)
{
    QFont f = self()->font();
    // The family list is replaced by this single family.
    f.setFamilies({family});
    self()->setFont(f);
}

void Control::setFontSize(double points)
{
    QFont f = self()->font();
    f.setPointSizeF(points);
    self()->setFont(f);
}

void Control::setFontBold(bool bold)
{
    QFont f = self()->font();
    f.setBold(bold);
    self()->setFont(f);
}

double Control::FontSize() const
{
    return self()->font().pointSizeF();
}

void Control::ZOrder(int position)
{
    // Any value other than 0, not only 1, sends the control to the back.
    if (position == 0)
        self()->raise();
    else
        self()->lower();
}

QPointF Control::eventUnits(QPointF pixels) const
{
    // Both axes use the container's conversion; no childOrigin offset is applied here.
    return {m_container->toUnits(pixels.x()), m_container->toUnits(pixels.y())};
}

} // namespace korva
