#include "settings/CaptionLabel.h"

#include "mainwindow/PictureButton.h"
#include "platform/forms/Application.h"
#include "platform/forms/Container.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextExtent.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QtMath>

namespace CaptionLabel {

namespace {

constexpr double ButtonPoints = 10;
constexpr double SmallestButtonPoints = 7;
constexpr int ButtonMargin = 2;   // pixels left free at each side of a button caption

// The height of the caption's line as it is drawn: the tallest font the
// text uses, which for Chinese is a fallback font taller than the Latin one.
int lineHeight(const korva::Label &caption)
{
    QTextLayout layout(caption.Caption(), caption.font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const int drawn = line.isValid() ? qCeil(line.height()) : 0;
    return qMax(QFontMetrics(caption.font()).height(), drawn);
}

void fitHeight(korva::Label &caption, const korva::Container &parent)
{
    caption.setHeight(parent.toUnits(lineHeight(caption)));
}

QFont buttonFont(double points)
{
    QFont font = korva::programFont(points);
    font.setBold(true);
    return font;
}

// The button's font, a half point smaller at a time until the text fits.
void fitButtonFont(korva::Label &caption, const korva::PictureBox &button)
{
    const int room = button.width() - 2 * ButtonMargin;
    const QStringList lines{caption.Caption()};
    double points = ButtonPoints;
    while (points > SmallestButtonPoints && korva::textPixelWidth(buttonFont(points), lines) > room)
        points -= 0.5;
    caption.setFont(buttonFont(points));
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
    caption->setFont(buttonFont(ButtonPoints));
    fitHeight(*caption, *button);
    caption->setAlignment(korva::Label::Center);
    PictureButton::forwardMouse(caption, button);
    return caption;
}

void centreOn(korva::Label &caption, const korva::PictureBox &button)
{
    fitButtonFont(caption, button);
    fitHeight(caption, button);
    caption.Move(0, (button.ScaleHeight() - caption.Height()) / 2, button.ScaleWidth(), caption.Height());
}

void putAbove(korva::Label &caption, const korva::PictureBox &button, int bottomGap)
{
    fitButtonFont(caption, button);
    fitHeight(caption, button);
    caption.Move(0, button.ScaleHeight() - caption.Height() - button.toUnits(bottomGap), button.ScaleWidth(),
                 caption.Height());
}

void centreInHeight(korva::Label &caption, const korva::PictureBox &strip)
{
    fitHeight(caption, strip);
    caption.setTop((strip.ScaleHeight() - caption.Height()) / 2);
}

} // namespace CaptionLabel
