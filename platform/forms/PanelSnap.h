#pragma once
// The rules of floating panels: panels that float over a window, are dragged
// with the left button, snap to each other and to the window's edges, and
// stay docked to an edge they were snapped to when the window is resized.
// Pure functions on plain geometry, shared by every window with such panels;
// FloatingPanels.h binds them to controls.
//
// Everything is in the window's own unit (twips or pixels). What differs
// between windows is passed in:
//  - the snap distance D (10 pixels in the window's unit: snapDistance());
//  - whether MakeXPoint/MakeYPoint themselves answer NoSnap for a hidden
//    other panel, or leave that to the drag (the drag skips hidden panels
//    either way, so a drag ends the same);
//  - the order in which a drag tries the other panels (the `others` list);
//  - the size the panels are clamped to (keepInside's clampArea: the
//    window's inner size, or its outer size for a window that clamps to it),
//    while docking always uses the inner size.
// A window with one panel and no panel-to-panel snapping drags with an empty
// list of others.

#include "platform/forms/ScaleMode.h"

#include <QList>
#include <QSizeF>
#include <QtGlobal>

namespace korva::PanelSnap {

// The answer of the snap functions when there is nothing to snap to. Every
// caller takes exactly this value as "no snap", also where it would have
// been the snapped position.
inline constexpr float NoSnap = -1.0f;

// A panel's place and size in the window's unit, and its own visibility.
struct Box {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    bool Visible = true;
};

// The window edges a panel keeps to on every ReWindow.
struct Docks {
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
};

// The pointer position of the last press on a panel (GrabX, GrabY), in the
// pressed control's own coordinates, rounded to whole units.
struct Grab {
    qint32 X = 0;
    qint32 Y = 0;
};

struct Rules {
    double D = 0;                       // snap distance in the window's unit
    bool snapTestsVisibility = false;   // MakeXPoint/MakeYPoint give NoSnap for a hidden other panel
};

// 10 pixels in the given unit: 10 x the twips per pixel across (150 twips),
// used for both axes.
double snapDistance(ScaleMode unit);

// GrabX, GrabY of a press at (x, y): each rounded, halves to even.
Grab grabAt(double x, double y);

// New Left for Inpic1 against Inpic2, for a pointer at x (Inpic1's
// proposed Left = Left + x - GrabX), when the two overlap vertically
// (edges touching count, Inpic1's current Top): first Inpic1's right side
// against Inpic2's left side (Inpic2.Left - Inpic1.Width), then its left
// side against Inpic2's right side (Inpic2.Left + Inpic2.Width), each when
// closer than D; else NoSnap.
float MakeXPoint(const Box &Inpic1, const Box &Inpic2, double x, Grab grab, const Rules &rules);
// The same vertically: Top, Height, GrabY, a horizontal overlap test with
// Inpic1's current Left; bottom against top first.
float MakeYPoint(const Box &Inpic1, const Box &Inpic2, double y, Grab grab, const Rules &rules);

// New Left at the window's right edge (ScaleWidth - Width; sets dock.Right)
// when the proposed right side is closer than D to scaleWidth, else at its
// left edge (0; sets dock.Left) when the proposed Left is closer than D to
// 0, else NoSnap. No flag is cleared here.
float MakeXPointForm(const Box &Inpic1, double x, Grab grab, double scaleWidth, double D, Docks &dock);
// The same vertically with the inner height, bottom edge first.
float MakeYPointForm(const Box &Inpic1, double y, Grab grab, double scaleHeight, double D, Docks &dock);

// One drag move of `panel` with the pointer at (x, y) in the dragged
// control's coordinates (the caller has checked that the left button alone
// is held):
//  1. Left = the first of MakeXPoint against each visible panel of
//     `others`, in their order, then MakeXPointForm, that is not NoSnap;
//     else Left + (x - GrabX);
//  2. Top likewise with the new Left;
//  3. MakeYPointForm again from the new place: NoSnap clears dock.Top and
//     dock.Bottom, an edge found sets its flag; then MakeXPointForm the
//     same way for dock.Left and dock.Right.
// `inner` is the window's inner size.
void drag(Box &panel, Docks &dock, const QList<Box> &others, double x, double y, Grab grab, QSizeF inner,
          const Rules &rules);

// ReWindow for one panel, hidden or not: when it reaches past clampArea's
// right side, Left = clampArea width - Width rounded (halves to even), or 0
// when that is negative; a Left below 0 becomes 0; the same vertically.
// Then the docks with the inner size: Right, Bottom, then Left, Top (a left
// or top dock wins over the right or bottom one of the same axis; a
// right-docked panel wider than the window reaches past its left side).
// Panels do not affect each other here, so a window may treat them in any
// order.
void keepInside(Box &panel, const Docks &dock, QSizeF clampArea, QSizeF inner);

} // namespace korva::PanelSnap
