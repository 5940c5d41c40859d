/*
 * Keeps an "HH:MM" box in overwrite mode by treating each event as a pure step from one State to
 * the next. keyPress and mouseDown compute the new text and selection. attach wires them to a
 * TextBox: stateOf reads the box, apply writes the result back, and the key is swallowed so the
 * box never edits its own text.
 */
#include "scheduler/TimeBox.h"

#include "platform/forms/KeyCodes.h"
#include "platform/forms/TextBox.h"

namespace TimeBox {

namespace {

constexpr int Backspace = 8;
// Colon is the colon's index in "HH:MM". End is the caret place after the last minute digit.
constexpr int Colon = 2;
constexpr int End = 5;

bool isDigit(int key)
{
    return key >= '0' && key <= '9';
}

// The numeric value of character i (0 for one that is no digit).
int valueAt(const QString &text, int i)
{
    return i < text.size() && text[i].isDigit() ? text[i].digitValue() : 0;
}

State caretAt(QString text, int p)
{
    return {std::move(text), p, 0};
}

// Character i becomes c and the caret goes to `caret`; nothing when the
// text has no character i.
State written(const State &before, int i, QChar c, int caret)
{
    if (i >= before.text.size())
        return before;
    QString text = before.text;
    text[i] = c;
    return caretAt(text, caret);
}

// Only the selection's start counts. With "19:30" and the caret at 0, every digit is refused
// because c1 is 9, and character 0 is selected. With "13:30", key 2 gives "23:30" with the caret
// at 1.
State digit(const State &before, int key)
{
    const int p = before.selStart;
    const int d = key - '0';
    int target = p;
    bool taken = true;
    switch (p) {
    case 0:
        taken = d <= 2 && valueAt(before.text, 1) <= 3;
        break;
    case 1:
        taken = !(!before.text.isEmpty() && before.text[0] == u'2' && d > 3);
        break;
    case 2:
    case 3:
        target = 3;
        taken = d <= 5;
        break;
    case 4:
        break;
    default:
        return caretAt(before.text, p);
    }
    // A text shorter than "HH:MM" is never written past its end; the caret only collapses.
    if (target >= before.text.size())
        return caretAt(before.text, p);
    if (!taken)
        return {before.text, target, 1};
    return written(before, target, QChar(key), target + 1);
}

State backspace(const State &before)
{
    const int p = before.selStart;
    switch (p) {
    case 0:
        return before;
    // Backspace just after the colon only steps back over it. Elsewhere, "12:34" with the caret at
    // 5 becomes "12:30" with the caret at 4.
    case Colon + 1:
        return caretAt(before.text, Colon);
    default:
        return p > End ? before : written(before, p - 1, u'0', p - 1);
    }
}

State stateOf(const korva::TextBox *box)
{
    return {box->Text(), box->SelStart(), box->SelLength()};
}

void apply(korva::TextBox *box, const State &state)
{
    // The text is set only when it changed, and the selection after it, so the selection applies
    // to the new text.
    if (box->Text() != state.text)
        box->setText(state.text);
    box->setSelStart(state.selStart);
    box->setSelLength(state.selLength);
}

} // namespace

State keyPress(const State &before, int keyAscii)
{
    if (isDigit(keyAscii))
        return digit(before, keyAscii);
    if (keyAscii == Backspace)
        return backspace(before);
    return before;
}

State mouseDown(const State &before)
{
    const int p = before.selStart == Colon ? Colon + 1 : before.selStart;
    return {before.text, p, p < before.text.size() ? 1 : 0};
}

void attach(korva::TextBox *box)
{
    box->onKeyDown = [](int &keyCode, int) {
        if (keyCode == korva::vbKeyDelete)
            keyCode = 0;
    };
    // Every character is dropped: what a key does is written here.
    box->onKeyPress = [box](int &keyAscii) {
        apply(box, keyPress(stateOf(box), keyAscii));
        keyAscii = 0;
    };
    box->onMouseDown = [box](int, int, float, float) { apply(box, mouseDown(stateOf(box))); };
}

} // namespace TimeBox
