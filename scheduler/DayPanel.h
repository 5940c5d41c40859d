#pragma once
// The day detail panel of the scheduler window (Frame1): under its title
// bar (the day, and a close box that hides the panel) a grid of the day's
// scheduled actions, one row each with its number, time, action,
// repetition and next start, and the buttons New, Edit and Delete that the
// window handles. Places in twips.

#include "scheduler/ScheduleDay.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"

class DayPanel
{
public:
    // Builds the panel on `window`, its title bar as Picture5(0) and its
    // close box as Picture4(0).
    DayPanel(korva::Container *window, korva::ControlArray<korva::PictureBox> &Picture5,
             korva::ControlArray<korva::PictureBox> &Picture4);

    // Lists the day's entries in list order, leaving out the occurrences an
    // exception cancelled, under the column titles, with the title row
    // current; `title` goes on the panel and its title label, and the panel
    // is shown.
    void list(const schedule::ScheduleDay &day, const QString &title);
    // The row number (munber) of the grid's current row, or nothing on the
    // title row.
    std::optional<qint32> currentMunber() const;

    korva::Frame *Frame1;
    korva::PictureBox *TitleBar;   // Picture5(0)
    korva::Label *Label8;          // the day, on the title bar
    korva::FlexGrid *MSFlexGrid1;
    korva::CommandButton *Command3;   // New
    korva::CommandButton *Command4;   // Edit
    korva::CommandButton *Command5;   // Delete

private:
    void MSFlexGrid1_Click();
};
