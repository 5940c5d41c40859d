#pragma once

#include "platform/forms/Control.h"

#include <QLineEdit>

namespace korva {

// A one-line text box.
//
// Keys: onKeyDown(keyCode, shift) runs first; setting keyCode to 0 drops
// the key's own action (Delete, arrows...). A key that gives a character
// then runs onKeyPress(keyAscii): 0 drops the character, another code types
// that one instead. The editing keys arrive as control characters (Ctrl+A
// as 1, Ctrl+C 3, Ctrl+V 22, Ctrl+X 24; Shift+Insert as Ctrl+V): a filter
// that drops them blocks them. While an onKeyPress filter is installed,
// text cannot arrive past it either: a paste it lets through types the
// clipboard's printable characters through it, as input-method text does;
// the context menu offers only Copy and Select All; middle-click paste and
// drops are refused.
// onChange runs on every change of the text, typed or set in code; Click
// after the left button is released over the box (the caret already placed).
class TextBox : public QLineEdit, public Control
{
    Q_OBJECT
public:
    TextBox(Container *parent, const QString &name, int index = -1);

    std::function<void(int &keyCode, int shift)> onKeyDown;
    std::function<void(int &keyCode, int shift)> onKeyUp;
    std::function<void(int &keyAscii)> onKeyPress;
    EventHandler onChange;
    EventHandler onGotFocus;
    EventHandler onLostFocus;

    QString Text() const { return text(); }   // set with setText()

    // Caret position, or start of the selection.
    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);
    QString SelText() const { return selectedText(); }

    bool Locked() const { return isReadOnly(); }
    void setLocked(bool locked) { setReadOnly(locked); }
    void setPasswordChar(bool hidden) { setEchoMode(hidden ? Password : Normal); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool filtered() const { return static_cast<bool>(onKeyPress); }
    // The X11 selection paste of the middle button, refused while filtered.
    bool isBlockedPaste(const QMouseEvent *event) const;
    // The character after the KeyPress filter; 0 when dropped.
    int filterCharacter(int ascii);
    // The clipboard's printable characters that pass the filter, typed
    // over the selection.
    void pasteFiltered();
};

} // namespace korva
