#pragma once
// The answer of a command sent from the control page or the schedule day
// page: what it did, or why it was refused. The page that answers the
// command shows it in its own language: the tag GETANSWER gives the
// answer's code, and the page holds a text for every code.

#include <QString>

enum class CommandAnswer {
    None,               // the request carried no command
    Sent,               // a test, its cancel or the beeper went to the UPS
    Replaced,           // the same, in place of a command not yet sent
    Queued,             // the same, behind a shutdown or cancel not yet at the UPS
    NotLinked,          // refused: the UPS is not connected; nothing is kept
    Cancelled,          // the shutdown countdowns were cancelled, "C" given to the UPS
    CancelWaiting,      // the same, the "C" kept until the link returns
    CancelledNotSent,   // the same, no "C": the UPS reports no output voltage
    CancelRefused,      // the same, but the USB device did not take the "C"
    CancelTooLate,      // the same, no "C": too late for the UPS's time for its shutdown
    UPSShutdown,        // the UPS shutdown countdown started
    SysShutdown,        // the computer shutdown countdown started
    BothShutdown,       // both countdowns started
    SysShutdownUPSNotLinked,  // the computer's started; the UPS's refused: not connected
    SysShutdownUPSNoOutput,   // the computer's started; the UPS's not: no output voltage
    SysShutdownUPSRefused,    // the computer's started; the UPS's delay too long for its command
    UPSRefused,         // a UPS shutdown whose delay its command cannot carry
    BadTestMinutes,     // a timed test without 1-99 minutes
    BadRestart,         // a restart that is no time of day 1-9999 minutes ahead
    NoOutput,           // a UPS shutdown while the UPS reports no output voltage
    WrongPassword,      // no hash of the control password with a page's key
    StalePage,          // the hash of a key that was used or ran out
    NoControlPassword,  // the settings hold no usable control password
    UnknownCommand,
    Added,              // a schedule row was added
    Deleted,            // a schedule row was deleted with its exception rows
    Excepted,           // an exception row was added
    RowGone,            // the schedule row named is in the table no more
    BadValue,           // a posted field outside its range
    NotWritten,         // the schedule table refused the change
};

// The code the pages know the answer by; "" for None.
QString answerCode(CommandAnswer answer);
