#pragma once
// The overwrite-mode time boxes of the action editor: a text "HH:MM" (c0 c1
// ":" c3 c4) in which digits overwrite one character at a time and nothing
// is ever inserted or removed.
//  - The Delete key is ignored.
//  - A mouse press that leaves the caret just before the colon moves it
//    after the colon; then the character after the caret is selected.
//  - Digits by caret position p (the selection's start): 0 takes 0-2 while
//    c1 is 0-3; 1 takes 0-9, only 0-3 when c0 is "2"; 2 and 3 write the
//    minutes' tens 0-5; 4 takes 0-9; 5 takes nothing. The character a digit
//    is meant for is selected also when the digit is refused; a digit taken
//    replaces it and the caret moves one place right.
//  - Backspace writes "0" into the character before the caret (over the
//    colon it only steps back) and puts the caret before it.
//  - Every other character is dropped.

#include <QString>

namespace korva {
class TextBox;
}

namespace TimeBox {

// The box's text and selection (start and length; length 0 is the caret).
struct State {
    QString text;
    int selStart = 0;
    int selLength = 0;

    bool operator==(const State &) const = default;
};

// After a character key (its code: a digit, 8 for Backspace, anything else).
State keyPress(const State &before, int keyAscii);
// After a mouse press that left the caret (or the selection's start) where
// `before` has it.
State mouseDown(const State &before);

// Makes a text box follow these rules (it also refuses pasted text then).
void attach(korva::TextBox *box);

} // namespace TimeBox
