/*
 * Builds the parts the countdown windows share: a fixed black tool window with no minimize or
 * maximize button and no taskbar entry, a white centred time label, and a Cancel button. The label
 * and button are parented to the window and returned so that the caller can update and wire them.
 */
#include "core/CountdownWindow.h"

namespace CountdownWindow {

void applyStyle(korva::Form &window, double clientWidth)
{
    window.setBorderStyle(korva::BorderStyle::FixedToolWindow);
    window.setMinButton(false);
    window.setMaxButton(false);
    window.setShowInTaskbar(false);
    window.setBackColor(Qt::black);
    // Only the width varies between callers; the 375-twip height is fixed here.
    window.setClientSize(clientWidth, 375);
}

korva::Label *addTimeLabel(korva::Form &window, const QString &name)
{
    auto *label = new korva::Label(&window, name);
    label->Move(60, 60, 1575, 255);
    label->setBackColor(Qt::black);
    label->setForeColor(Qt::white);
    label->setAlignment(korva::Label::Center);
    label->setCaption(QStringLiteral("00:00"));
    return label;
}

korva::CommandButton *addCancelButton(korva::Form &window, double left)
{
    // Every window gets the same object name.
    auto *button = new korva::CommandButton(&window, QStringLiteral("Command1"));
    button->Move(left, 30, 1110, 315);
    button->setCaption(QStringLiteral("Cancel"));
    return button;
}

} // namespace CountdownWindow
