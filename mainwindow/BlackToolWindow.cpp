/*
 * Sets a form's border, buttons, task-bar entry and background, so every window given it looks the
 * same.
 */
#include "mainwindow/BlackToolWindow.h"

namespace BlackToolWindow {

void apply(korva::Form &form)
{
    form.setBorderStyle(korva::BorderStyle::FixedToolWindow);
    form.setMinButton(false);
    form.setMaxButton(false);
    form.setShowInTaskbar(false);
    form.setBackColor(Qt::black);
}

} // namespace BlackToolWindow
