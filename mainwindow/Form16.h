#pragma once
// Form16: the About window. Shows the program's version and offers the
// documents window; a fixed tool window, black.

#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"

class Form16 : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int Number = 16;
    static inline const QString ProgramVersion = QStringLiteral("Korva 707");

    Form16();

    korva::PictureBox *Emblem;
    korva::Label *Label1;                              // version
    korva::PictureBox *Picture1;                       // documents button
    korva::Label *Label2;
    korva::PictureBox *Picture6;                       // close button
    korva::Label *Label3;
    korva::ControlArray<korva::PictureBox> Picture2;   // 0 pressed, 1 released

protected:
    void onLoad() override;

private:
    void applyTexts();
    void Picture1_MouseDown();
    void Picture1_MouseUp();
};
