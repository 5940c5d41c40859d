#pragma once

#include <Qt>

class QKeyEvent;

namespace korva {

// Key codes of KeyDown/KeyUp as the old runtime numbered them.
enum KeyCode : int {
    vbKeyBack = 8, vbKeyTab = 9, vbKeyReturn = 13, vbKeyShift = 16, vbKeyControl = 17,
    vbKeyMenu = 18, vbKeyEscape = 27, vbKeySpace = 32, vbKeyPageUp = 33, vbKeyPageDown = 34,
    vbKeyEnd = 35, vbKeyHome = 36, vbKeyLeft = 37, vbKeyUp = 38, vbKeyRight = 39,
    vbKeyDown = 40, vbKeyInsert = 45, vbKeyDelete = 46, vbKey0 = 48, vbKeyA = 65,
    vbKeyNumpad0 = 96, vbKeyF1 = 112,
};

// The character codes KeyPress gets for the editing keys Ctrl+A (select
// all), Ctrl+C (copy), Ctrl+V (paste) and Ctrl+X (cut).
enum EditingKeyAscii : int { vbKeySelectAll = 1, vbKeyCopy = 3, vbKeyPaste = 22, vbKeyCut = 24 };
// True for those four: a KeyPress filter that lets them through keeps the
// usual editing of its box (a paste then types the clipboard's text
// through the filter, see TextBox).
bool isEditingKey(int keyAscii);

// The key code of a key event; 0 for a key without one.
int vbKeyCode(const QKeyEvent *event);
// The character code a key press gives KeyPress: printable characters,
// Backspace 8, Tab 9, Enter 13, Esc 27, Ctrl+A..Ctrl+Z 1..26; 0 for none.
int vbKeyAscii(const QKeyEvent *event);
// Shift state (vbShiftMask | vbCtrlMask | vbAltMask) of key and mouse events.
int vbShiftState(Qt::KeyboardModifiers modifiers);

} // namespace korva
