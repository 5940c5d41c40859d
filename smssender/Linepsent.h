#pragma once

#include <QImage>

namespace txtsend {

// Copies the left psent percent of the bar picture Srcpic, starting at its
// pixel (1, 1), unscaled onto Topic at (Leftx, Topy).
void linepsent(int Leftx, int Topy, int psent, QImage &Topic, const QImage &Srcpic);

} // namespace txtsend
