#pragma once

#include <QColor>

namespace korva {

// The unit a container measures its children and its drawing in.
enum class ScaleMode { Twips, Pixels };

// A value in the given unit to whole logical pixels (nearest, halves to even).
int unitsToPixels(double value, ScaleMode mode);
// Whole pixels back to the given unit.
double pixelsToUnits(double pixels, ScaleMode mode);

// RGB(r, g, b) as the old runtime wrote colours.
inline QColor RGB(int r, int g, int b) { return QColor(r, g, b); }

} // namespace korva
