#pragma once
// The action editor panel of the scheduler window (Frame2): the action's
// time, the action, its repetition and, for the actions R and B only, the
// next start (a day offset and a time of day), with OK and Cancel, which
// the window handles. The three lists only offer their items; the two time
// boxes overwrite (TimeBox.h). A close box on the title bar hides the
// panel. Places in twips.

#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"

class EditorPanel
{
public:
    // Builds the panel on `window`, its title bar as Picture5(2) and its
    // close box as Picture4(2).
    EditorPanel(korva::Container *window, korva::ControlArray<korva::PictureBox> &Picture5,
                korva::ControlArray<korva::PictureBox> &Picture4);

    // The captions of the chosen language (the window fills the lists).
    void applyTexts();

    korva::Frame *Frame2;
    korva::PictureBox *TitleBar;   // Picture5(2)
    korva::Label *Label3;
    korva::TextBox *Text1;         // time of the action
    korva::Label *Label4;
    korva::ComboBox *Combo7;       // action T L C S R A B M
    korva::Label *Label5;
    korva::ComboBox *Combo3;       // once, daily, weekly, monthly
    korva::Label *Label7;
    korva::ComboBox *Combo4;       // next start's day offset 0-6
    korva::TextBox *Text2;         // next start's time
    korva::CommandButton *Command1;   // OK
    korva::CommandButton *Command2;   // Cancel

private:
    void Combo7_Click();
};

// Fills a list with `items`, then chooses item `chosen` as code does (its
// Click runs), or leaves no item chosen for -1.
void fillList(korva::ComboBox *list, const QStringList &items, int chosen);
