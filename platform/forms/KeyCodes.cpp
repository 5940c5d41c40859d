/*
 * Translates Qt key events into the old runtime's numbers: key codes for KeyDown/KeyUp, character
 * codes for KeyPress, and the shift mask that key and mouse events share. vbKeyCode maps the
 * contiguous ranges (letters, digits, function keys) by offset and the named keys through a table.
 * vbKeyAscii folds Ctrl+letter into control codes before it looks at the event's text.
 */
#include "platform/forms/KeyCodes.h"

#include "platform/forms/MouseEvents.h"

#include <QKeyEvent>

namespace korva {

int vbKeyCode(const QKeyEvent *event)
{
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    // Qt reports a letter key as Key_A..Key_Z whatever its case, so "q" and "Q" give the same
    // code; Key_C, for example, gives vbKeyA + 2 = 67.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return vbKeyA + (key - Qt::Key_A);
    // Keypad digits count from the numpad base: keypad 3 gives vbKeyNumpad0 + 3 = 99, and the
    // top-row 3 gives vbKey0 + 3 = 51.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (keypad ? vbKeyNumpad0 : vbKey0) + (key - Qt::Key_0);
    // The function keys are consecutive in both numberings: F5 gives vbKeyF1 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return vbKeyF1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab: return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: return vbKeyMenu;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    // The operator keys get a code only when they come from the keypad; on the main keyboard they
    // give 0, like any key not listed.
    case Qt::Key_Asterisk: return keypad ? 106 : 0;
    case Qt::Key_Plus: return keypad ? 107 : 0;
    case Qt::Key_Minus: return keypad ? 109 : 0;
    case Qt::Key_Period: return keypad ? 110 : 0;
    case Qt::Key_Slash: return keypad ? 111 : 0;
    default: return 0;
    }
}

int vbKeyAscii(const QKeyEvent *event)
{
    const int key = event->key();
    // Ctrl+letter gives 1..26 before the text is examined: Ctrl+V gives 22 (vbKeyPaste), which
    // isEditingKey then recognises.
    if ((event->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return 1 + (key - Qt::Key_A);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    // Delete has a key code (vbKeyDelete) but no character code, so KeyPress gets 0 for it.
    case Qt::Key_Delete: return 0;
    default: break;
    }
    const QString text = event->text();
    // Any other Ctrl or Alt combination gives no character, even when Qt supplies text for it.
    if (text.isEmpty() || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return 0;
    const char16_t c = text.at(0).unicode();
    // Only the first UTF-16 unit counts; control characters below 32 and 127 give 0.
    return c >= 32 && c != 127 ? c : 0;
}

bool isEditingKey(int keyAscii)
{
    return keyAscii == vbKeySelectAll || keyAscii == vbKeyCopy || keyAscii == vbKeyPaste || keyAscii == vbKeyCut;
}

int vbShiftState(Qt::KeyboardModifiers modifiers)
{
    int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= vbShiftMask;
    if (modifiers & Qt::ControlModifier)
        mask |= vbCtrlMask;
    if (modifiers & Qt::AltModifier)
        mask |= vbAltMask;
    return mask;
}

} // namespace korva
