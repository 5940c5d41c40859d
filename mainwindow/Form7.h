#pragma once
// Form7: the language chooser, and the loader of the language table.
//
// A black tool window with three picture buttons, one per language
// (0 English, 1 Traditional Chinese, 2 Simplified Chinese). A click makes
// that language the program's: it loads its texts, puts them on every open
// window and saves the choice in config.kvx. Loadlanguage is also the
// controller's way to load the configured language at start-up.

#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"

#include <QImage>
#include <QtGlobal>
#include <array>

class Form7 : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int Number = 7;
    static constexpr qint16 SimplifiedChinese = 2;   // the language index

    // Window and button geometry, twips.
    static constexpr double WindowWidth = 9330;
    static constexpr double WindowHeight = 6690;
    static constexpr double ButtonTop = 960;
    static constexpr std::array<double, 3> ButtonLeft{1080, 3720, 6360};
    // Size of a button picture, pixels; the button takes its picture's size.
    static constexpr int ButtonPictureWidth = 100;
    static constexpr int ButtonPictureHeight = 35;

    Form7();

    // Reads the texts of language `Index` into LangText, puts them into the
    // common lists and on the controller, then unloads this window. What
    // cannot be read keeps its old text, without a message.
    void Loadlanguage(qint16 Index);

    // The face of button `index`: the language's own name.
    static QImage buttonPicture(int index);

    korva::ControlArray<korva::PictureBox> Picture1;

protected:
    void showEvent(QShowEvent *event) override;
    void onLoad() override;
    void onUnload(bool &cancel) override;

private:
    void Picture1_Click(int Index);
};
