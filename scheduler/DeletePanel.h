#pragma once
// The delete-choice panel of the scheduler window (Frame4), opened for a
// repeating action: a question and four choices, from left to right all
// (Command6(1)), this date once (0), this weekday from now on (2) and this
// day of the month from now on (3), then Cancel, which the window handles.
// Escape while the focus is on the panel clicks Cancel. No close box: a
// choice or Cancel closes it. Places in twips.

#include "platform/forms/CommandButton.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"

class DeletePanel
{
public:
    // Builds the panel on `window`, its title bar as Picture5(1).
    DeletePanel(korva::Container *window, korva::ControlArray<korva::PictureBox> &Picture5);

    korva::Frame *Frame4;
    korva::PictureBox *TitleBar;   // Picture5(1)
    korva::Label *Label11;         // the question
    korva::ControlArray<korva::CommandButton> Command6;
    korva::CommandButton *Cancel;
};
