/*
 * Binds PanelSnap's rules to controls. box reads a Control into a PanelSnap::Box in the
 * container's unit, PanelSnap computes the new box, and place writes it back. press stores the
 * grab point that later drag, moveBody and Make*Point calls use, so a press must come before the
 * moves it serves.
 */
#include "platform/forms/FloatingPanels.h"

#include "platform/forms/MouseEvents.h"

namespace korva {

FloatingPanels::FloatingPanels(PanelSnap::Rules rules) : m_rules(rules) {}

int FloatingPanels::add(Control *panel, QList<int> trialOrder)
{
    m_panels.push_back({panel, std::move(trialOrder), {}});
    return count() - 1;
}

QList<int> FloatingPanels::othersOf(int k) const
{
    const QList<int> &order = m_panels.at(size_t(k)).trialOrder;
    // An explicit order is used as given, even if it leaves some panels out.
    if (!order.isEmpty())
        return order;
    QList<int> all;
    // For example, of 3 panels, panel 1 tries panel 0 and then panel 2.
    for (int i = 0; i < count(); ++i) {
        if (i != k)
            all.append(i);
    }
    return all;
}

PanelSnap::Box FloatingPanels::box(int k) const
{
    const Control *c = panel(k);
    return {c->Left(), c->Top(), c->Width(), c->Height(), c->Visible()};
}

void FloatingPanels::place(int k, const PanelSnap::Box &box)
{
    Control *c = panel(k);
    // Only Left and Top are written back; the box's size and visibility are not applied, and an
    // unchanged place causes no Move.
    if (box.Left != c->Left() || box.Top != c->Top())
        c->Move(box.Left, box.Top);
}

void FloatingPanels::press(float x, float y)
{
    m_grab = PanelSnap::grabAt(x, y);
}

void FloatingPanels::drag(int k, int button, float x, float y, QSizeF inner)
{
    // The button value must equal vbLeftButton exactly, so the left button held with another one
    // drags nothing.
    if (button != vbLeftButton)
        return;
    QList<PanelSnap::Box> others;
    // The other panels' boxes are read afresh on each move, so they reflect any earlier snaps.
    for (int other : othersOf(k))
        others.append(box(other));
    PanelSnap::Box moved = box(k);
    PanelSnap::drag(moved, dock(k), others, x, y, m_grab, inner, m_rules);
    place(k, moved);
}

void FloatingPanels::moveBody(int k, int button, float x, float y)
{
    if (button != vbLeftButton)
        return;
    Control *c = panel(k);
    // For example, grabbed at (100, 50) with the pointer now at (130, 40), the panel moves 30
    // right and 10 up.
    c->Move(c->Left() + (x - m_grab.X), c->Top() + (y - m_grab.Y));
}

void FloatingPanels::ReWindow(QSizeF clampArea, QSizeF inner)
{
    for (int k = 0; k < count(); ++k) {
        PanelSnap::Box b = box(k);
        // Each panel is clamped on its own, in number order.
        PanelSnap::keepInside(b, dock(k), clampArea, inner);
        place(k, b);
    }
}

float FloatingPanels::MakeXPoint(int k, int other, float x) const
{
    return PanelSnap::MakeXPoint(box(k), box(other), x, m_grab, m_rules);
}

float FloatingPanels::MakeYPoint(int k, int other, float y) const
{
    return PanelSnap::MakeYPoint(box(k), box(other), y, m_grab, m_rules);
}

float FloatingPanels::MakeXPointForm(int k, float x, double scaleWidth)
{
    // The form variants take only the snap distance D from the rules, together with this panel's
    // dock flags.
    return PanelSnap::MakeXPointForm(box(k), x, m_grab, scaleWidth, m_rules.D, dock(k));
}

float FloatingPanels::MakeYPointForm(int k, float y, double scaleHeight)
{
    return PanelSnap::MakeYPointForm(box(k), y, m_grab, scaleHeight, m_rules.D, dock(k));
}

} // namespace korva
