#pragma once

#include <QString>

namespace txtsend {

// What a gateway's answer says, as an entry of one of the two text tables.
struct ReplyVerdict
{
    enum Kind {
        Answered,      // the gateway took the SMS (ReplyText(0)), shown on the status line
        Refused,       // one of the gateway's error codes, shown on the status line
        Unrecognised,  // no code of the tables
        NoCode,        // gateway 0's answer ends without a number
    };
    enum Table {
        NoTable,
        ReplyTable,    // ReplyText(index)
        ErrorTable,    // ErrorText(index)
    };

    Kind kind = Unrecognised;
    Table table = NoTable;
    int index = -1;
    QString code;      // the code as read from the answer ("-100", "ID", "106")
};

// The two gateways' reply tables.
class ReplyJudge
{
public:
    // Gateway 0 answers with a number at the end of its body: the number at
    // the start of the body's last four characters (after trailing blanks
    // and line ends), one of 0, -1, -2, -3, -5, -7, -100, -101, -201, -202,
    // -203 for ReplyText(0..10). 0 is the SMS taken; the others refuse it.
    static ReplyVerdict gateway0(const QString &body);

    // Gateway 1 answers "ID: ..." on success, else "ERR: nnn, ..." with
    // one of 26 error codes for ErrorText(0..25), each a refusal. A body of
    // two characters or fewer says nothing.
    static ReplyVerdict gateway1(const QString &body);
};

} // namespace txtsend
