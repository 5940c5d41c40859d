#include "scheduler/DeletePanel.h"

#include "scheduler/SchedulePanel.h"

namespace {

// Design places in twips; inside the panel relative to it.
const QRectF Place(3240, 1200, 5655, 1695);
constexpr int TitleBarWidth = 5655;
const QRectF QuestionPlace(120, 480, 5415, 495);
constexpr int ButtonTop = 1080;
constexpr int ButtonWidth = 1275;
constexpr int ButtonHeight = 435;
// The buttons' indexes from left to right, and their lefts.
constexpr int ButtonOrder[4] = {1, 0, 2, 3};
constexpr int ButtonLefts[4] = {120, 1500, 2880, 4260};

} // namespace

DeletePanel::DeletePanel(korva::Container *window, korva::ControlArray<korva::PictureBox> &Picture5)
{
    Frame4 = SchedulePanel::makeFrame(window, QStringLiteral("Frame4"), Place);
    TitleBar = SchedulePanel::addTitleBar(Frame4, Picture5, 1, TitleBarWidth);
    Label11 = new korva::Label(Frame4, QStringLiteral("Label11"));
    Label11->Move(QuestionPlace.x(), QuestionPlace.y(), QuestionPlace.width(), QuestionPlace.height());
    Label11->setTransparent(true);
    for (int k = 0; k < 4; ++k) {
        auto *b = Command6.add(new korva::CommandButton(Frame4, QStringLiteral("Command6"), ButtonOrder[k]));
        b->Move(ButtonLefts[k], ButtonTop, ButtonWidth, ButtonHeight);
    }
}
