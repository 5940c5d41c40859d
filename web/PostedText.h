#pragma once
// Reading the texts the data, event and schedule pages post: a date
// "y%2Fm%2Fd" ("/" as the form sends it) with what follows, a month
// "y%2Fm", and the ten fields of the schedule day page. Numbers are whole
// decimal numbers, digits only. A text that is none of these throws
// PostedText::Refused, which the request answers with 400; so do a year
// outside 100-9999 (0 only together with month 0, which stands for today),
// a month outside 0-12 and a day outside 1-31. Where a text ends before
// one of its later separators, the readers give nothing: the page stays as
// it was.

#include <QString>
#include <QStringList>
#include <optional>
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

// Year, month and day given as three numbers (the ranges above).
Day date(QStringView year, QStringView month, QStringView day);
// The same, naming a day the calendar has (no 31 February, no month 0):
// year and month 0 still stand for today.
Day existingDate(QStringView year, QStringView month, QStringView day);

// "y%2Fm", the month ending at the text's end or "&".
Month month(const QString &text);
// "y%2Fm%2Fd", a day the calendar has, ending at the text's end or "&".
// Nothing without the second "%2F".
std::optional<Day> day(const QString &text);
// "y%2Fm%2Fd+rest": nothing without the second "%2F" or the "+".
std::optional<Day> dayAnd(const QString &text);

// The fields of the schedule day page's post: fields 1 to 9 each end at
// the next "+", field 10 at the next "&". Throws Refused for a text without
// any "+"; nothing when a later separator is missing.
std::optional<QStringList> tenFields(const QString &text);

} // namespace PostedText
