#pragma once
// What the three settings windows do on OK and on a refused value: write
// config.kvx and tell the user when that failed; put the focus into a box
// with its whole text selected.

class QWidget;

namespace SettingsSave {

// Writes config.kvx from the settings. When it cannot, a message box gives
// the language table's row 273 and the reason, and the result is false:
// the window stays open, and the settings keep their new values for this
// run (a later save of any window writes them).
bool saveConfigOrTell();

// The box (a text box or an editable combo box) gets the input focus with
// its whole text selected.
void focusBox(QWidget &box);

} // namespace SettingsSave
