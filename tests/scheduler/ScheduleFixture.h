#pragma once
// A program folder with a real Event.db made from the schema, the clock at
// Friday 15 March 2024 07:00, language texts "R<row>", the settings, the
// command slot and the schedule lists cleared, and no window left over.

#include "../core/EventsFixture.h"

#include "scheduler/Form4.h"
#include "scheduler/ScheduleDay.h"
#include "platform/forms/FormRegistry.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

// Texts in the test's messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class ScheduleFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Appends rows with SQL, in one go; dates as "2024-03-15".
    void addRows(const QList<schedule::ScheduleRow> &rows);
    void addRow(int munber, const QString &date, const QString &time, const QString &event, const QString &rept,
                const QString &note = QString())
    {
        addRows({{munber, date, time, event, rept, note}});
    }
    // The table's rows in table order, "munber|date|time|event|rept|note".
    QStringList tableRows() const;

    static Form4 &window() { return korva::form<Form4>(); }
    // The valid entries of a list: "7 08:00 T" each, a cancelled one "-1".
    static QStringList entries(const schedule::ScheduleDay &list);
    // The actions (TLCSRABM) whose flags are set, "T" for flag 0 and so on.
    static QString flags(const schedule::ScheduleDay &list);

    eventtest::ProgramFolderFixture folder;
};
