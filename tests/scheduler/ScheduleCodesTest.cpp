// The display texts of the schedule's codes, and which rows a writer may
// store.

#include "ScheduleFixture.h"

#include "mainwindow/Language.h"
#include "scheduler/ScheduleCodes.h"
#include "scheduler/ScheduleTexts.h"

using namespace DataCenter;

namespace {

class ScheduleCodesTest : public ScheduleFixture
{
protected:
    void SetUp() override
    {
        ScheduleFixture::SetUp();
        window();   // its load fills the repetition and next-start lists
    }
};

// Each case runs one of three text functions through a function pointer; an empty expected text
// marks a code that function does not know, such as lowercase "t", "W7" or "day".
TEST_F(ScheduleCodesTest, TextsOfTheCodes)
{
    const struct {
        // One table can hold cases for GetActionText, GetReptText and GetNoteText because all
        // three share this signature.
        QString (*text)(const QString &);
        const char *code;
        const char *shown;
    } cases[] = {
        {GetActionText, "T", "R95"},     {GetActionText, "L", "R96"},       {GetActionText, "C", "R3"},
        {GetActionText, "S", "R97"},     {GetActionText, "R0090", "R98"},   {GetActionText, "A", "R99"},
        {GetActionText, "B0120", "R100"}, {GetActionText, "M", "R101"},     {GetActionText, "D12", "R11212"},
        {GetActionText, "t", ""},        {GetActionText, "", ""},           {GetActionText, "X", ""},
        {GetReptText, "Null", "R111"},   {GetReptText, "Day", "R92"},       {GetReptText, "W0", "R119"},
        {GetReptText, "W1", "R113"},     {GetReptText, "W6", "R118"},       {GetReptText, "W7", ""},
        {GetReptText, "W9", ""},         {GetReptText, "Wx", ""},           {GetReptText, "W", ""},
        {GetReptText, "", ""},           {GetReptText, "day", ""},          {GetNoteText, "106:30", "R8506:30"},
        {GetNoteText, "", ""},           {GetNoteText, "3", "R87"},         {GetNoteText, "x06:30", "R8406:30"},
        {GetNoteText, "706:30", ""},     {GetNoteText, "906:30", ""},       {GetNoteText, "606:30", "R9006:30"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.text(c.code), QString::fromUtf8(c.shown)) << c.code;
}

// Every "0" in language::MonthlyStr becomes the day of the "M" code: "on day 0 (0)" with M15 gives
// "on day 15 (15)". The zero in the inserted "10" is not replaced again, and a template with no
// zero comes back unchanged.
TEST_F(ScheduleCodesTest, MonthlyTemplateTakesTheDayForEveryZero)
{
    const struct {
        const char *templateText, *code, *shown;
    } cases[] = {
        {"on day 0 (0)", "M15", "on day 15 (15)"},
        {"day 0", "M10", "day 10"},   // the day put in is not scanned again
        {"monthly", "M3", "monthly"},
        {"每月0日", "M31", "每月31日"},
    };
    for (const auto &c : cases) {
        // The template is shared global state, so each case overwrites it before calling
        // GetReptText.
        language::MonthlyStr = QString::fromUtf8(c.templateText);
        EXPECT_EQ(GetReptText(c.code), QString::fromUtf8(c.shown)) << c.templateText;
    }
}

// rowRefusal returns an empty string for a row a writer may store and a reason otherwise. The
// table shows the forms accepted: dates with one- or two-digit month and day, times of exactly
// HH:MM, R and B events of four digits, D with a positive number and no leading zero, M1 to M31,
// and W0 to W6.
TEST_F(ScheduleCodesTest, OnlyRowsOfTheKnownFormsMayBeWritten)
{
    // A T action with no repetition and no note; every changed case below starts from it.
    const schedule::ScheduleRow good{0, "2024/3/5", "08:00", "T", "Null", ""};
    // Copies the good row and replaces one field through a pointer to member. For events starting
    // with R or B it also sets the note "100:30", since such rows are refused without one (see the
    // R0045 row with an empty note).
    const auto with = [&](QString schedule::ScheduleRow::*field, const char *value) {
        schedule::ScheduleRow row = good;
        row.*field = QString::fromUtf8(value);
        // Compares member pointers to find out which field the caller changed.
        if (field == &schedule::ScheduleRow::event && (value[0] == 'R' || value[0] == 'B'))
            row.note = "100:30";
        return row;
    };
    using R = schedule::ScheduleRow;
    // The note cases show a first digit of 0 to 6 followed by a valid HH:MM: "000:00" and "623:59"
    // pass, while "706:30", "124:00" and "1 6:30" fail.
    const struct {
        R row;
        bool accepted;
    } cases[] = {
        {good, true},
        {{0, "2024/12/31", "23:59", "R0045", "Day", "623:59"}, true},
        {{0, "2024/02/29", "00:00", "B9999", "W6", "000:00"}, true},
        {{0, "2024/3/5", "08:00", "D12", "M31", ""}, true},
        {with(&R::event, "R0000"), true},
        {with(&R::date, "2024/2/30"), false},
        {with(&R::date, "2024/13/1"), false},
        {with(&R::date, ""), false},
        {with(&R::date, "5 March"), false},
        {with(&R::date, "2024/3/5 08:00"), false},
        {with(&R::date, "2024-03-05"), false},
        {with(&R::time, "8:00"), false},
        {with(&R::time, "24:00"), false},
        {with(&R::time, "08:60"), false},
        {with(&R::time, "0800"), false},
        {with(&R::time, "08:00:00"), false},
        {with(&R::time, ""), false},
        {{0, "2024/3/5", "", "D12", "W2", ""}, true},   // an exception written before any time was set
        {with(&R::event, "t"), false},
        {with(&R::event, "TL"), false},
        {with(&R::event, "X"), false},
        {with(&R::event, ""), false},
        {with(&R::event, "R45"), false},
        {with(&R::event, "R00450"), false},
        {with(&R::event, "B12a4"), false},
        {with(&R::event, "D"), false},
        {with(&R::event, "D0"), false},
        {with(&R::event, "D012"), false},
        {with(&R::event, "D-1"), false},
        {with(&R::event, "D2147483648"), false},
        {with(&R::rept, "W7"), false},
        {with(&R::rept, "M0"), false},
        {with(&R::rept, "M32"), false},
        {with(&R::rept, "M01"), false},
        {with(&R::rept, "null"), false},
        {with(&R::rept, ""), false},
        {with(&R::note, "100:30"), false},   // a note on a T row
        {{0, "2024/3/5", "08:00", "R0045", "Null", ""}, false},
        {{0, "2024/3/5", "08:00", "R0045", "Null", "706:30"}, false},
        {{0, "2024/3/5", "08:00", "B0045", "Null", "124:00"}, false},
        {{0, "2024/3/5", "08:00", "B0045", "Null", "1 6:30"}, false},
    };
    for (const auto &c : cases) {
        const QString why = schedule::rowRefusal(c.row);
        // On a failure, the message prints all five fields and the refusal text, so the failing
        // row can be read straight from the log.
        EXPECT_EQ(why.isEmpty(), c.accepted) << c.row.date.toStdString() << " " << c.row.time.toStdString() << " "
                                             << c.row.event.toStdString() << " " << c.row.rept.toStdString() << " "
                                             << c.row.note.toStdString() << ": " << why.toStdString();
    }
}

// minuteOfDay accepts more than rowRefusal does: a one-digit hour and a trailing seconds part both
// pass, and the seconds are dropped. "08:30" gives 8 × 60 + 30 = 510, and anything malformed or
// out of range gives -1.
TEST_F(ScheduleCodesTest, TimesTheExecutorMatches)
{
    const struct {
        const char *time;
        int minute;
    } cases[] = {{"08:30", 510}, {"8:30", 510}, {"08:30:15", 510}, {"23:59", 1439}, {"00:00", 0},
                 {"24:00", -1},  {"08:60", -1}, {"", -1},          {"0830", -1},    {"8:3", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(schedule::minuteOfDay(c.time), c.minute) << c.time;
}

} // namespace
