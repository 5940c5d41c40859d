#pragma once
// The hover pop-up of the scheduler's month view: a light yellow box with
// an action's icon at its left and the action's name beside it. It floats
// over the window; its place is in the window's twips, its inside in
// pixels.

#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"

#include <QImage>

class ActionTip
{
public:
    explicit ActionTip(korva::Container *window);

    // Shows `icon` and `text`; the box takes the width the text needs.
    void fill(const QImage &icon, const QString &text);

    korva::PictureBox *Picture8;   // the pop-up
    korva::PictureBox *Picture9;   // the icon
    korva::Label *Label6;          // the action's name
};
