#pragma once
// Form17: the documents window. Lists the user guide delivered beside the
// program and opens it with the desktop's program for its type.

#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/PictureBox.h"

class Form17 : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int Number = 17;
    // How far the open button moves while pressed, in twips.
    static constexpr int PressShift = 10;

    Form17();

    // Opens document Index (0 or 1) of the program folder: language rows
    // 309 and 310 hold their paths. A missing file and a type without a
    // program each show their message; other failures are silent.
    void showpdf(qint16 Index);
    // The messages of showpdf, from the current language (the About window
    // fills them too).
    static void fillDocErrorText();

    korva::ListBox *List1;
    korva::Label *Label1;
    korva::PictureBox *Picture1;                       // open button
    korva::Label *Label2;
    korva::ControlArray<korva::PictureBox> Picture2;   // 0 pressed, 1 released

protected:
    void onLoad() override;

private:
    void applyTexts();
    void Picture1_MouseDown();
    void Picture1_MouseUp();

    float m_buttonLeft = 0;
    float m_buttonTop = 0;
};
