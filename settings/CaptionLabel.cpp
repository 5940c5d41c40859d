#include "settings/CaptionLabel.h"

#include "mainwindow/PictureButton.h"
#include "platform/forms/Application.h"
#include "platform/forms/Container.h"
#include "platform/forms/PictureBox.h"

#include <QFontMetrics>

namespace CaptionLabel {

namespace {

void fitHeight(korva::Label &caption, const korva::Container &parent)
{
    caption.setHeight(parent.toUnits(QFontMetrics(caption.font()).height()));
}

} // namespace

korva::Label *add(korva::Container *parent, const QString &name, int index)
{
    auto *caption = new korva::Label(parent, name, index);
    caption->setTransparent(true);
    caption->setForeColor(Qt::white);
    fitHeight(*caption, *parent);
    return caption;
}

korva::Label *onButton(korva::PictureBox *button, const QString &name)
{
    korva::Label *caption = add(button, name);
    QFont font = korva::programFont(10);
    font.setBold(true);
    caption->setFont(font);
    fitHeight(*caption, *button);
    caption->setAlignment(korva::Label::Center);
    PictureButton::forwardMouse(caption, button);
    return caption;
}

void centreOn(korva::Label &caption, const korva::PictureBox &button)
{
    caption.Move(0, (button.ScaleHeight() - caption.Height()) / 2, button.ScaleWidth(), caption.Height());
}

void putAbove(korva::Label &caption, const korva::PictureBox &button, int bottomGap)
{
    caption.Move(0, button.ScaleHeight() - caption.Height() - button.toUnits(bottomGap), button.ScaleWidth(),
                 caption.Height());
}

} // namespace CaptionLabel
