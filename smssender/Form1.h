#pragma once

#include "smssender/SmsTexts.h"

#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"

namespace txtsend {

// TXTSEND's window (places in pixels): a frameless strip, the background
// Picture6 in a thin frame with the status line Label2 (one line, or for
// a text too long for one smaller lines, never under the bar), the OK
// button Picture7 with its caption Label5, and the hidden pictures of the OK
// button's faces (Picture8 normal, Picture9 pressed) and of the progress
// bar (Picture13). It can be dragged by the status line or the background.
class Form1 : public korva::Form
{
    Q_OBJECT

public:
    static constexpr int Number = 1;

    explicit Form1(const SmsTexts &texts);

    void setStatus(const QString &text);
    void ShowProgress(int percent);

    korva::PictureBox *Picture6;
    korva::Label *Label2;
    korva::PictureBox *Picture7;
    korva::Label *Label5;
    korva::PictureBox *Picture8;
    korva::PictureBox *Picture9;
    korva::PictureBox *Picture13;

signals:
    // The OK button was released: the program ends.
    void okReleased();
    // The window was closed by the system: the program ends.
    void closedBySystem();

protected:
    void onUnload(bool &cancel) override;

private:
    korva::PictureBox *holder(const QString &name, const QImage &picture);
    void startMove();
    void okDown();
    void okUp();
};

} // namespace txtsend
