#include "platform/forms/PanelSnap.h"

#include <cmath>

namespace korva::PanelSnap {

namespace {

// One axis of a box: its start and length on that axis.
struct Span {
    double start;
    double length;
};

Span horizontal(const Box &b) { return {b.Left, b.Width}; }
Span vertical(const Box &b) { return {b.Top, b.Height}; }

// Closed intervals that meet (touching counts).
bool overlap(Span a, Span b)
{
    return b.start <= a.start + a.length && a.start <= b.start + b.length;
}

// The snap against another panel on one axis: `moved` is the dragged
// panel's span on that axis, `cross` its span on the other axis.
float snapToPanel(Span moved, Span cross, Span other, Span otherCross, bool otherVisible, double offset,
                  const Rules &rules)
{
    if (rules.snapTestsVisibility && !otherVisible)
        return NoSnap;
    const bool meet = overlap(cross, otherCross);
    const double proposed = moved.start + offset;
    if (meet && std::abs(proposed + moved.length - other.start) < rules.D)
        return float(other.start - moved.length);
    if (meet && std::abs(proposed - (other.start + other.length)) < rules.D)
        return float(other.start + other.length);
    return NoSnap;
}

// The snap to the window's far edge (size), then its near edge (0).
float snapToEdge(Span moved, double offset, double size, double D, bool &farDock, bool &nearDock)
{
    const double proposed = moved.start + offset;
    if (std::abs(proposed + moved.length - size) < D) {
        farDock = true;
        return float(size - moved.length);
    }
    if (std::abs(proposed) < D) {
        nearDock = true;
        return 0.0f;
    }
    return NoSnap;
}

// The clamp of one axis: inside [0, size] where the panel fits.
double clamp(double start, double length, double size)
{
    if (start + length > size) {
        start = std::nearbyint(size - length);
        if (start < 0)
            start = 0;
    }
    return start < 0 ? 0 : start;
}

} // namespace

double snapDistance(ScaleMode unit)
{
    return pixelsToUnits(10, unit);
}

Grab grabAt(double x, double y)
{
    return {qint32(std::nearbyint(x)), qint32(std::nearbyint(y))};
}

float MakeXPoint(const Box &Inpic1, const Box &Inpic2, double x, Grab grab, const Rules &rules)
{
    return snapToPanel(horizontal(Inpic1), vertical(Inpic1), horizontal(Inpic2), vertical(Inpic2), Inpic2.Visible,
                       x - grab.X, rules);
}

float MakeYPoint(const Box &Inpic1, const Box &Inpic2, double y, Grab grab, const Rules &rules)
{
    return snapToPanel(vertical(Inpic1), horizontal(Inpic1), vertical(Inpic2), horizontal(Inpic2), Inpic2.Visible,
                       y - grab.Y, rules);
}

float MakeXPointForm(const Box &Inpic1, double x, Grab grab, double scaleWidth, double D, Docks &dock)
{
    return snapToEdge(horizontal(Inpic1), x - grab.X, scaleWidth, D, dock.Right, dock.Left);
}

float MakeYPointForm(const Box &Inpic1, double y, Grab grab, double scaleHeight, double D, Docks &dock)
{
    return snapToEdge(vertical(Inpic1), y - grab.Y, scaleHeight, D, dock.Bottom, dock.Top);
}

void drag(Box &panel, Docks &dock, const QList<Box> &others, double x, double y, Grab grab, QSizeF inner,
          const Rules &rules)
{
    // The first of the visible panels, then the window's edge, that snaps.
    const auto place = [&](auto toPanel, auto toEdge, double free) {
        for (const Box &other : others) {
            const float snapped = toPanel(other);
            if (snapped != NoSnap && other.Visible)
                return double(snapped);
        }
        const float snapped = toEdge();
        return snapped != NoSnap ? double(snapped) : free;
    };
    panel.Left = place([&](const Box &other) { return MakeXPoint(panel, other, x, grab, rules); },
                       [&] { return MakeXPointForm(panel, x, grab, inner.width(), rules.D, dock); },
                       panel.Left + (x - grab.X));
    panel.Top = place([&](const Box &other) { return MakeYPoint(panel, other, y, grab, rules); },
                      [&] { return MakeYPointForm(panel, y, grab, inner.height(), rules.D, dock); },
                      panel.Top + (y - grab.Y));
    // From the new place the same pointer step is tried once more: an axis
    // that finds no edge loses its docks.
    if (MakeYPointForm(panel, y, grab, inner.height(), rules.D, dock) == NoSnap)
        dock.Top = dock.Bottom = false;
    if (MakeXPointForm(panel, x, grab, inner.width(), rules.D, dock) == NoSnap)
        dock.Left = dock.Right = false;
}

void keepInside(Box &panel, const Docks &dock, QSizeF clampArea, QSizeF inner)
{
    panel.Left = clamp(panel.Left, panel.Width, clampArea.width());
    panel.Top = clamp(panel.Top, panel.Height, clampArea.height());
    if (dock.Right)
        panel.Left = inner.width() - panel.Width;
    if (dock.Bottom)
        panel.Top = inner.height() - panel.Height;
    if (dock.Left)
        panel.Left = 0;
    if (dock.Top)
        panel.Top = 0;
}

} // namespace korva::PanelSnap
