/*
 * Implements the one-line text box on QLineEdit, passing each key to onKeyDown first and then, for
 * a key that gives a character, through the onKeyPress filter before the base class edits the
 * text. While a filter is set, every other way text could arrive is either sent through the same
 * filterCharacter path or refused: paste keys, input-method commits, the context menu,
 * middle-click and drops. Handlers run through runGuarded, and each key handler is copied before
 * it is called so that it may replace itself.
 */
#include "platform/forms/TextBox.h"

#include "platform/forms/EventGuard.h"
#include "platform/forms/KeyCodes.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

namespace korva {

TextBox::TextBox(Container *parent, const QString &name, int index)
    : QLineEdit(parent->childHost()), Control(this, parent, name, index, MouseMode::Observe)
{
    // textChanged also fires for setText, so onChange runs for changes made in code too.
    connect(this, &QLineEdit::textChanged, this, [this] { runGuarded(this, "Change", onChange); });
}

int TextBox::SelStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void TextBox::setSelStart(int start)
{
    // Clamped to 0..length of the text; moving the caret drops any selection.
    setCursorPosition(qBound(0, start, static_cast<int>(text().size())));
}

int TextBox::SelLength() const
{
    return static_cast<int>(selectedText().size());
}

void TextBox::setSelLength(int length)
{
    // A length of 0 or less collapses the selection to a caret at its start.
    const int start = SelStart();
    if (length <= 0)
        setCursorPosition(start);
    else
        setSelection(start, length);
}

int TextBox::filterCharacter(int ascii)
{
    // With no filter the character passes unchanged and nothing runs.
    if (!onKeyPress)
        return ascii;
    int code = ascii;
    const auto handler = onKeyPress;
    // When runGuarded reports that the handler did not complete, the character is dropped as if it
    // were set to 0.
    if (!runGuarded(this, "KeyPress", [&] { handler(code); }))
        return 0;
    return code;
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    const int shift = vbShiftState(event->modifiers());
    const int keyCode = vbKeyCode(event);
    bool keyDropped = false;
    // Keys with no key code skip onKeyDown.
    if (onKeyDown && keyCode != 0) {
        int code = keyCode;
        const auto handler = onKeyDown;
        runGuarded(this, "KeyDown", [&] { handler(code, shift); });
        keyDropped = code == 0;
    }
    // While filtered, paste keys never reach QLineEdit; the paste goes ahead only when the filter
    // hands vbKeyPaste back unchanged, and the key is accepted either way.
    if (filtered() && event->matches(QKeySequence::Paste)) {
        // Ctrl+V and Shift+Insert alike: the filter sees Ctrl+V, and a
        // paste it lets through brings nothing past it.
        if (!keyDropped && filterCharacter(vbKeyPaste) == vbKeyPaste)
            pasteFiltered();
        event->accept();
        return;
    }
    const int ascii = vbKeyAscii(event);
    // Keys with no character, such as arrows and Delete, go straight to QLineEdit unless onKeyDown
    // set their code to 0.
    if (ascii == 0) {
        if (!keyDropped)
            QLineEdit::keyPressEvent(event);
        return;
    }
    const int typed = filterCharacter(ascii);
    if (typed == 0) {
        event->accept();
        return;
    }
    if (typed == ascii) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A substitute character is sent as a new key event carrying only its text: a filter that
    // turns 97 ('a') into 65 makes QLineEdit type "A".
    QKeyEvent replaced(event->type(), 0, Qt::NoModifier, QString(QChar(typed)));
    QLineEdit::keyPressEvent(&replaced);
}

void TextBox::pasteFiltered()
{
    // In a read-only box the paste does nothing and the filter never runs.
    if (isReadOnly())
        return;
    QString accepted;
    for (const QChar c : QGuiApplication::clipboard()->text()) {
        // Control characters, line breaks included, are skipped before the filter; filter results
        // below 32, 0 included, are dropped as well.
        if (c.unicode() < 32)
            continue;
        if (const int typed = filterCharacter(c.unicode()); typed >= 32)
            accepted += QChar(typed);
    }
    // insert types over the selection, and a paste where nothing passed changes nothing.
    if (!accepted.isEmpty())
        insert(accepted);
}

void TextBox::keyReleaseEvent(QKeyEvent *event)
{
    if (onKeyUp) {
        int code = vbKeyCode(event);
        const int shift = vbShiftState(event->modifiers());
        const auto handler = onKeyUp;
        runGuarded(this, "KeyUp", [&] { handler(code, shift); });
    }
    // The base release runs whether or not onKeyUp changed the code.
    QLineEdit::keyReleaseEvent(event);
}

void TextBox::inputMethodEvent(QInputMethodEvent *event)
{
    if (!filtered()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QString accepted;
    for (const QChar c : event->commitString()) {
        if (const int typed = filterCharacter(c.unicode()); typed >= 32)
            accepted += QChar(typed);
    }
    // The new event carries only the filtered commit string, so the original's preedit text and
    // attributes are not passed on.
    QInputMethodEvent filteredEvent;
    filteredEvent.setCommitString(accepted);
    QLineEdit::inputMethodEvent(&filteredEvent);
}

void TextBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = nullptr;
    if (filtered()) {
        // Only what cannot change the text past the filter.
        menu = new QMenu(this);
        QAction *copy = menu->addAction(QLineEdit::tr("&Copy"), this, &QLineEdit::copy);
        // Copy stays off without a selection or in password mode, so hidden text cannot be copied.
        copy->setEnabled(hasSelectedText() && echoMode() == Normal);
        menu->addAction(QLineEdit::tr("Select All"), this, &QLineEdit::selectAll);
    } else {
        menu = createStandardContextMenu();
    }
    // The menu deletes itself when closed; popup does not block.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool TextBox::isBlockedPaste(const QMouseEvent *event) const
{
    return filtered() && event->button() == Qt::MiddleButton;
}

void TextBox::mousePressEvent(QMouseEvent *event)
{
    // The press is swallowed as well as the release, so QLineEdit never starts the selection
    // paste.
    if (isBlockedPaste(event))
        event->accept();
    else
        QLineEdit::mousePressEvent(event);
}

void TextBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (isBlockedPaste(event)) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    // Click comes only after QLineEdit has handled the release, and only if the pointer is still
    // inside the box.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        fireClick();
}

void TextBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Refusing the drag means a drop is never offered to the box.
    if (filtered())
        event->ignore();
    else
        QLineEdit::dragEnterEvent(event);
}

void TextBox::dropEvent(QDropEvent *event)
{
    if (filtered())
        event->ignore();
    else
        QLineEdit::dropEvent(event);
}

void TextBox::focusInEvent(QFocusEvent *event)
{
    // QLineEdit handles focus first, so the handler sees the box already focused.
    QLineEdit::focusInEvent(event);
    runGuarded(this, "GotFocus", onGotFocus);
}

void TextBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    runGuarded(this, "LostFocus", onLostFocus);
}

} // namespace korva
