/*
 * Builds the shared parts of a floating panel: a hidden frame at its place, a title bar added to
 * the Picture5 array, and a close box added to Picture4 on that bar. The bar is then painted with
 * its texture. A bar must exist before a close box can be placed on it.
 */
#include "scheduler/SchedulePanel.h"

#include "scheduler/SchedulerPictures.h"
#include "platform/forms/LoadPicture.h"

#include <stdexcept>

namespace SchedulePanel {

namespace {

constexpr int CloseWidth = 390;
constexpr int CloseHeight = 345;

} // namespace

korva::Frame *makeFrame(korva::Container *window, const QString &name, const QRectF &place)
{
    auto *panel = new korva::Frame(window, name);
    panel->Move(place.x(), place.y(), place.width(), place.height());
    panel->setBackColor(BackColour);
    panel->hide();
    return panel;
}

korva::PictureBox *addTitleBar(korva::Frame *panel, korva::ControlArray<korva::PictureBox> &Picture5, int index,
                               double width)
{
    auto *bar = Picture5.add(new korva::PictureBox(panel, QStringLiteral("Picture5"), index));
    bar->Move(0, 0, width, TitleHeight);
    return bar;
}

korva::PictureBox *addCloseBox(korva::PictureBox *bar, korva::ControlArray<korva::PictureBox> &Picture4, int index,
                               double left)
{
    auto *close = Picture4.add(new korva::PictureBox(bar, QStringLiteral("Picture4"), index));
    close->Move(left, 0, CloseWidth, CloseHeight);
    close->setPicture(korva::LoadPicture(QString::fromLatin1(SchedulerPictures::CloseBox)));
    return close;
}

void paintTitleBar(korva::PictureBox *bar, const QImage &texture)
{
    // The check comes before any change, so a missing texture leaves the bar's height as it was.
    if (texture.isNull())
        throw std::runtime_error("the title bar's picture is missing");
    // The height is set first, so ScaleHeight already covers the texture's height when the whole
    // texture is stretched over the bar.
    bar->setHeight(bar->toUnits(texture.height()));
    bar->PaintPicture(texture, 0, 0, bar->ScaleWidth(), bar->ScaleHeight(), 0, 0, bar->toUnits(texture.width()),
                      bar->toUnits(texture.height()));
}

} // namespace SchedulePanel
