#pragma once
// The floating panels of one window, bound to their controls: panel number
// k is the k-th control added. Holds what the window keeps for them (the
// grab point shared by all panels, the dock flags per panel) and applies the
// rules of PanelSnap.h to the controls' places.
//
//   FloatingPanels panels({PanelSnap::snapDistance(ScaleMode::Twips), false});
//   panels.add(Frame2);     // panel 0; its drag tries panel 1
//   panels.add(Picture8);   // panel 1; its drag tries panel 0
//   Frame2->onMouseDown = [this](int, int, float x, float y) { panels.press(x, y); };
//   Frame2->onMouseMove = [this](int b, int, float x, float y) {
//       panels.drag(0, b, x, y, QSizeF(ScaleWidth(), ScaleHeight()));
//   };
//   // ReWindow, clamping to the outer size:
//   panels.ReWindow(QSizeF(Width(), Height()), QSizeF(ScaleWidth(), ScaleHeight()));
//
// A window whose panels also move by their body without snapping calls
// moveBody from the body's mouse moves.

#include "platform/forms/Control.h"
#include "platform/forms/PanelSnap.h"

#include <QList>
#include <QSizeF>
#include <vector>

namespace korva {

class FloatingPanels
{
public:
    explicit FloatingPanels(PanelSnap::Rules rules);

    // Adds the next panel. `trialOrder` lists the other panels' numbers in
    // the order a drag of this panel tries them; left empty, every other
    // panel in number order (panels added later included).
    int add(Control *panel, QList<int> trialOrder = {});
    int count() const { return int(m_panels.size()); }
    Control *panel(int k) const { return m_panels.at(size_t(k)).control; }

    PanelSnap::Docks &dock(int k) { return m_panels.at(size_t(k)).dock; }
    const PanelSnap::Docks &dock(int k) const { return m_panels.at(size_t(k)).dock; }
    PanelSnap::Grab grab() const { return m_grab; }
    const PanelSnap::Rules &rules() const { return m_rules; }

    // A button pressed on a panel (or its title bar) at (x, y) in that
    // control's coordinates: the grab point of the next drag.
    void press(float x, float y);
    // A mouse move over panel k (or its title bar, in the same coordinates
    // as the press) with `button` held: drags it when the left button alone
    // is held, else nothing. `inner` is the window's inner size.
    void drag(int k, int button, float x, float y, QSizeF inner);
    // A mouse move over panel k's body, for a window whose panels also move
    // by their body: with the left button alone held, Left and Top follow
    // the pointer's step from the grab point, without snapping and without
    // touching the dock flags (the next ReWindow brings a docked panel
    // back to its edge).
    void moveBody(int k, int button, float x, float y);
    // Keeps every panel inside clampArea and puts docked panels on their
    // edges of the inner area (PanelSnap::keepInside), in number order.
    void ReWindow(QSizeF clampArea, QSizeF inner);

    // The snap functions on panels k and other (for a window's public
    // members of those names).
    float MakeXPoint(int k, int other, float x) const;
    float MakeYPoint(int k, int other, float y) const;
    float MakeXPointForm(int k, float x, double scaleWidth);
    float MakeYPointForm(int k, float y, double scaleHeight);

private:
    struct Panel {
        Control *control;
        QList<int> trialOrder;
        PanelSnap::Docks dock;
    };
    PanelSnap::Box box(int k) const;
    void place(int k, const PanelSnap::Box &box);
    QList<int> othersOf(int k) const;

    PanelSnap::Rules m_rules;
    PanelSnap::Grab m_grab;
    std::vector<Panel> m_panels;
};

} // namespace korva
