#pragma once

#include "smssender/SmsOptions.h"

#include <QStringList>

class QIODevice;

namespace txtsend {

// TXTSEND's line of eight bracketed fields:
// "[gateway][account][password][phone][text][api_id][T|F][language]".
// There is no escaping: every field runs up to the next "]".
class SmsCommandLine
{
public:
    static constexpr int FieldCount = 8;
    // The one argument that says the line comes on standard input.
    static inline const QString FromInput = QStringLiteral("-");

    // The line. Korva hands it over on standard input with the argument
    // "-", so that the password never shows in the process list; other
    // callers may pass the line itself as the argument, also after a "-"
    // (a second word that holds a "]" is no event name: the words are the
    // line). A line typed in a shell arrives split at its blanks, so the
    // arguments are joined again with single blanks.
    static QString fromArguments(const QStringList &arguments, QIODevice &input);

    // What the SMS is about, for TXTSEND's line on standard error: the one
    // argument after "-" (Korva names the event an alert tells of); empty
    // when there is none.
    static QString about(const QStringList &arguments);

    // Parses the text into options; false when one of the eight "]" is
    // missing (the fields read so far are left in options). The first
    // character and the one after each "]" are skipped unseen. A field
    // with no room between its brackets is empty. A language outside 0-2
    // reads as 0.
    static bool AnsyStr(const QString &OptionTxt, SmsOptions &options);
};

} // namespace txtsend
