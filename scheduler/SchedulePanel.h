#pragma once
// What the scheduler window's three floating panels share: the light blue
// frame, the title bar across its top (a picture box of the window's array
// Picture5, painted with the title texture at the texture's height) and the
// close box at the bar's right end (of the array Picture4). Places are in
// twips; the panel's controls are placed relative to it.

#include "platform/forms/ControlArray.h"
#include "platform/forms/Frame.h"
#include "platform/forms/PictureBox.h"

#include <QColor>
#include <QImage>
#include <QRectF>

namespace SchedulePanel {

inline const QColor BackColour{158, 190, 254};
// The design height of a title bar, the texture's 25 pixels.
inline constexpr int TitleHeight = 375;

// A hidden panel at its design place.
korva::Frame *makeFrame(korva::Container *window, const QString &name, const QRectF &place);
// Title bar Picture5(index) at (0, 0) across `width` twips of the panel.
korva::PictureBox *addTitleBar(korva::Frame *panel, korva::ControlArray<korva::PictureBox> &Picture5, int index,
                               double width);
// Close box Picture4(index) on a title bar, 390 x 345 twips at (left, 0),
// showing its picture.
korva::PictureBox *addCloseBox(korva::PictureBox *bar, korva::ControlArray<korva::PictureBox> &Picture4, int index,
                               double left);
// The bar takes the texture's height and the texture stretched over it;
// throws, leaving the bar as it is, when the texture is missing.
void paintTitleBar(korva::PictureBox *bar, const QImage &texture);

} // namespace SchedulePanel
