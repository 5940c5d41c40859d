/*
 * Builds the action tip's yellow box with its icon and name label, and widens the box to the name
 * each time it is filled. The box is placed in the window's units, its children in pixels.
 */
#include "scheduler/ActionTip.h"

#include "scheduler/SchedulerPictures.h"

namespace {

// Pixels.
constexpr int Padding = 3;
constexpr int TextGap = 6;

const QColor TipColour(255, 255, 128);

} // namespace

ActionTip::ActionTip(korva::Container *window)
{
    const QSize icon = SchedulerPictures::ActionPictureSize;
    Picture8 = new korva::PictureBox(window, QStringLiteral("Picture8"));
    Picture8->setScaleMode(korva::ScaleMode::Pixels);
    Picture8->setBorder(true);
    Picture8->setBackColor(TipColour);
    // The box holds the icon, Padding on each side and 2 more pixels, converted to the window's
    // units because the box sits in the window.
    Picture8->Move(0, 0, window->toUnits(icon.width() + 2 * Padding + 2), window->toUnits(icon.height() + 2 * Padding + 2));
    Picture8->hide();
    Picture9 = new korva::PictureBox(Picture8, QStringLiteral("Picture9"));
    Picture9->Move(Padding, Padding, icon.width(), icon.height());
    Label6 = new korva::Label(Picture8, QStringLiteral("Label6"));
    Label6->setTransparent(true);
    // The label starts a TextGap right of the icon and a quarter of the icon's height down; its
    // width of 0 waits for fill.
    Label6->Move(Padding + icon.width() + TextGap, Padding + icon.height() / 4, 0, icon.height());
}

void ActionTip::fill(const QImage &icon, const QString &text)
{
    Picture9->setPicture(icon);
    Label6->setCaption(text);
    // A little more than the text's advance, so it never wraps.
    Label6->setWidth(Label6->fontMetrics().horizontalAdvance(text) + TextGap);
    // The box's inside ends Padding past the label's right edge; the same 2 extra pixels as in the
    // constructor go on before conversion.
    const double inner = Label6->Left() + Label6->Width() + Padding;
    Picture8->setWidth(Picture8->container()->toUnits(inner + 2));
}
