#pragma once
// Makes the main window, the language chooser, the About window and the
// documents window known to the window registry by number, so the
// controller and the toolbar can open them.

namespace mainwindow {

void registerForms();

} // namespace mainwindow
