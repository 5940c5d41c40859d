#include "mainwindow/PictureButton.h"

#include "platform/forms/Application.h"

namespace PictureButton {

korva::Label *addCaption(korva::PictureBox *button, const QString &name)
{
    auto *caption = new korva::Label(button, name);
    caption->setTransparent(true);
    caption->setForeColor(Qt::white);
    QFont font = korva::programFont(10);
    font.setBold(true);
    caption->setFont(font);
    caption->setAutoSize(true);
    caption->onMouseDown = [button](int b, int s, float x, float y) {
        if (button->onMouseDown)
            button->onMouseDown(b, s, x, y);
    };
    caption->onMouseUp = [button](int b, int s, float x, float y) {
        if (button->onMouseUp)
            button->onMouseUp(b, s, x, y);
    };
    return caption;
}

void centre(korva::Label &caption, const korva::PictureBox &button)
{
    caption.setLeft(button.ScaleWidth() / 2 - caption.Width() / 2);
    caption.setTop(button.ScaleHeight() / 2 - caption.Height() / 2);
}

} // namespace PictureButton
