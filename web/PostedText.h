#pragma once
// Reading the texts the data, event and schedule pages post: a date
// "y%2Fm%2Fd" ("/" as the form sends it) with what follows, a month
// "y%2Fm", and the ten fields of the schedule day page. Numbers are whole
// decimal numbers, digits only. A text that is none of these throws
// PostedText::Refused, which the request answers with 400; so does a date
// the calendar does not have: a year outside 100-9999, a month outside
// 1-12, a day its month does not have, or a date without its day. Year and
// month 0 together stand for today on the month pages and the schedule day
// page, and for no date on the others. A text that ends before a part its
// page needs (the hour or mask after a whole date, a field of the schedule
// day page) is refused as well: no page is answered with the one written
// last, for another date.

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace PostedText {

struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A decimal number of 1 to 9 digits; throws Refused naming `what` otherwise.
int number(QStringView text, const char *what);

struct Month {
    int year = 0;
    int month = 0;
};

struct Day {
    int year = 0;
    int month = 0;
    int day = 0;
    // The text after the "+" that follows the day, up to the end or the
    // next form field ("&"); empty for a date without it.
    QString rest;
};

// Year, month and day given as three numbers, a day the calendar has (or
// year and month 0, today).
Day existingDate(QStringView year, QStringView month, QStringView day);

// "y%2Fm", the month ending at the text's end or "&".
Month month(const QString &text);
// "y%2Fm%2Fd", a day the calendar has (or today's), ending at the text's
// end or "&".
Day day(const QString &text);
// "y%2Fm%2Fd+rest", a day the calendar has; refused without the "+" and
// `what` (the part after the date, named in the refusal).
Day dayAnd(const QString &text, const char *what);

// The fields of the schedule day page's post: fields 1 to 9 each end at
// the next "+", field 10 at the next "&". Refused when a separator is
// missing.
QStringList tenFields(const QString &text);

// The value of the form field `name` among those that follow the first
// "&" of `text`, up to its own "&"; empty when there is none.
QString laterField(const QString &text, QStringView name);

} // namespace PostedText
