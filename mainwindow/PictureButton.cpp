/*
 * Builds the parts of a picture button: a black box that measures in pixels, two hidden face boxes
 * holding the button pictures, and a bold white caption whose mouse events are sent on to the box
 * in the box's coordinates. The caller creates the box, then its caption with addCaption, and
 * calls centre once the caption has its text, because centring uses the caption's auto-sized width
 * and height.
 */
#include "mainwindow/PictureButton.h"

#include "mainwindow/DesignPictures.h"
#include "platform/forms/Application.h"
#include "platform/forms/LoadPicture.h"

namespace PictureButton {

korva::PictureBox *addBox(korva::Container *parent, const QString &name, int index)
{
    auto *box = new korva::PictureBox(parent, name, index);
    box->setScaleMode(korva::ScaleMode::Pixels);
    box->setBackColor(Qt::black);
    return box;
}

void addFaces(korva::ControlArray<korva::PictureBox> &faces, korva::Container *parent, double width,
              double height)
{
    for (int i = 0; i < 2; ++i) {
        auto *holder = faces.add(addBox(parent, QStringLiteral("Picture2"), i));
        // Left -3000 keeps each face outside the visible area; only the picture it holds is used.
        holder->Move(-3000, 0, width, height);
        // Index i picks DesignPictures::SmallButton[i], so faces 0 and 1 hold the two pictures in
        // that order.
        holder->setPicture(korva::LoadPicture(QString::fromLatin1(DesignPictures::SmallButton[i])));
        holder->setVisible(false);
    }
}

void forwardMouse(korva::Label *caption, korva::PictureBox *button)
{
    // The caption's position is added, so that the button's handlers see
    // where on the button the pointer is (a release dragged off the button
    // over the caption's edge is off the button too).
    const auto forward = [caption, button](korva::MouseHandler korva::PictureBox::*handler) {
        // Example: a press at (5, 3) on a caption whose Left is 20 and Top is 10 reaches the
        // button as (25, 13).
        return [caption, button, handler](int b, int s, float x, float y) {
            // If the button has no handler of that kind, the caption's event is dropped.
            if (button->*handler)
                (button->*handler)(b, s, x + float(caption->Left()), y + float(caption->Top()));
        };
    };
    caption->onMouseDown = forward(&korva::PictureBox::onMouseDown);
    caption->onMouseMove = forward(&korva::PictureBox::onMouseMove);
    caption->onMouseUp = forward(&korva::PictureBox::onMouseUp);
}

korva::Label *addCaption(korva::PictureBox *button, const QString &name)
{
    auto *caption = new korva::Label(button, name);
    caption->setTransparent(true);
    caption->setForeColor(Qt::white);
    QFont font = korva::programFont(10);
    font.setBold(true);
    caption->setFont(font);
    caption->setAutoSize(true);
    forwardMouse(caption, button);
    return caption;
}

void centre(korva::Label &caption, const korva::PictureBox &button)
{
    // Example: a box 100 pixels wide and a caption 40 wide give Left 50 - 20 = 30.
    caption.setLeft(button.ScaleWidth() / 2 - caption.Width() / 2);
    caption.setTop(button.ScaleHeight() / 2 - caption.Height() / 2);
}

} // namespace PictureButton
