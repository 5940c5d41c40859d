#pragma once

#include "platform/forms/Control.h"

#include <QRectF>
#include <vector>

namespace korva {

// The design places of a window's controls, recorded once (at load) and
// scaled with the window at every resize:
//
//   m_layout.record(Picture6);                // Left, Top, Width, Height
//   m_layout.record(Combo1, false);          // a box's height follows its font
//   ...
//   m_layout.scale(ScaleWidth() / 11115, ScaleHeight() / 8400);
//
// Left, Top and Width are kept as single-precision values, the Height as a
// whole number (halves to even), as the old runtime's layout records did.
class DesignLayout
{
public:
    void clear() { m_places.clear(); }
    void record(Control *control, bool scaleHeight = true);
    // Every control recorded to factor x its design place; a control that
    // refuses its place is left as it is and the others go on.
    void scale(double fx, double fy) const;
    // The design place of a recorded control; an empty rectangle for one not
    // recorded.
    QRectF designOf(const Control *control) const;

private:
    struct Place {
        Control *control;
        float left;
        float top;
        float width;
        qint16 height;
        bool scaleHeight;
    };
    std::vector<Place> m_places;
};

} // namespace korva
