#pragma once
// The day panel of the event-log calendar: a floating frame that lists one
// day's events (time and type name, one row each) restricted to the types
// whose box is ticked. It has a title strip showing the day, a close box
// that hides it, twelve type boxes (all ticked at first) and the buttons
// select none, select all and OK. The boxes only change the list at the
// next listing; OK asks the window for one (onOk).
//
// Places and sizes are in twips; the window moves the frame.

#include "history/EventMonth.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/Frame.h"
#include "platform/forms/PictureBox.h"

#include <QImage>
#include <functional>

class EventDayPanel
{
public:
    static inline const QColor BackColour{158, 190, 254};

    explicit EventDayPanel(korva::Container *window);

    // Lists the events of `day` whose type is ticked, in their stored
    // order, below the column titles, with row 0 current; the panel's
    // caption becomes `caption`, and the panel and its list are shown.
    void list(const EventMonth::Day &day, const QString &caption);
    // True when the box of event type `type` (1 to 12) is ticked.
    bool ticked(int type) const;
    // Every box ticked (1) or cleared (0).
    void setAllBoxes(int value);
    // The language's texts on the boxes and buttons.
    void applyTexts();
    // Gives the title strip the height of its picture and paints it.
    void paintTitleStrip();

    // The OK button was clicked.
    std::function<void()> onOk;

    korva::Frame *Frame2;
    korva::ControlArray<korva::PictureBox> Picture4;   // 0: title strip
    korva::PictureBox *Picture2;                       // close box
    korva::FlexGrid *MSFlexGrid1;
    korva::ControlArray<korva::CheckBox> Check1;       // index = event type - 1
    korva::CommandButton *Command2;                    // OK
    korva::CommandButton *Command3;                    // select all
    korva::CommandButton *Command4;                    // select none

private:
    QImage m_titlePicture;   // the title strip's picture
};
