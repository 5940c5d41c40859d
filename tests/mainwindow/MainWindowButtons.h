#pragma once
// A click on one of the main window's control buttons, as the mouse gives it.

#include "mainwindow/Form1.h"

// A click on the main window's button `index` (3 self-test, 6 UPS
// shutdown, 8 cancel shutdown, ...).
inline void press(Form1 &main, int index)
{
    main.Picture7(index)->onMouseDown(korva::vbLeftButton, 0, 5, 5);
    main.Picture7(index)->onMouseUp(korva::vbLeftButton, 0, 5, 5);
}
