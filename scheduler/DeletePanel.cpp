/*
 * Builds the delete-choice panel: a frame with a title bar, the question label, four choice
 * buttons of one control array laid out left to right in ButtonOrder's order, and Cancel after
 * them. An event filter on the frame turns Escape into a click on Cancel, so the window needs only
 * its Cancel handler for both.
 */
#include "scheduler/DeletePanel.h"

#include "scheduler/SchedulePanel.h"

#include <QKeyEvent>

namespace {

// Design places in twips; inside the panel relative to it.
const QRectF Place(3240, 1200, 5655, 1695);
constexpr int TitleBarWidth = 5655;
const QRectF QuestionPlace(120, 480, 5415, 495);
constexpr int ButtonTop = 1080;
constexpr int ButtonWidth = 990;
constexpr int ButtonHeight = 435;
constexpr int ButtonLeft = 120;
constexpr int ButtonPitch = 1095;
// The choices' indexes from left to right; Cancel follows them.
constexpr int ButtonOrder[4] = {1, 0, 2, 3};

// Escape on the panel, where its buttons hold the focus, clicks Cancel.
class EscapeCancels : public QObject
{
public:
    // The filter is made a child of the panel, so Qt deletes it with the panel.
    EscapeCancels(QObject *panel, korva::CommandButton *cancel) : QObject(panel), m_cancel(cancel) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Escape is consumed once Cancel is clicked, so the frame never handles it itself; every
        // other event passes on unchanged.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            m_cancel->click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    korva::CommandButton *m_cancel;
};

} // namespace

DeletePanel::DeletePanel(korva::Container *window, korva::ControlArray<korva::PictureBox> &Picture5)
{
    Frame4 = SchedulePanel::makeFrame(window, QStringLiteral("Frame4"), Place);
    TitleBar = SchedulePanel::addTitleBar(Frame4, Picture5, 1, TitleBarWidth);
    Label11 = new korva::Label(Frame4, QStringLiteral("Label11"));
    Label11->Move(QuestionPlace.x(), QuestionPlace.y(), QuestionPlace.width(), QuestionPlace.height());
    Label11->setTransparent(true);
    for (int k = 0; k < 4; ++k) {
        // Slot k gets the button with array index ButtonOrder[k]: slot 0 holds Command6(1), slot 1
        // Command6(0), and slots 2 and 3 keep their own indexes.
        auto *b = Command6.add(new korva::CommandButton(Frame4, QStringLiteral("Command6"), ButtonOrder[k]));
        b->Move(ButtonLeft + ButtonPitch * k, ButtonTop, ButtonWidth, ButtonHeight);
    }
    Cancel = new korva::CommandButton(Frame4, QStringLiteral("Cancel"));
    // Cancel takes the fifth slot, 120 + 1095 x 4 = 4500 twips from the panel's left.
    Cancel->Move(ButtonLeft + ButtonPitch * 4, ButtonTop, ButtonWidth, ButtonHeight);
    Frame4->installEventFilter(new EscapeCancels(Frame4, Cancel));
}
