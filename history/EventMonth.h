#pragma once
// One month of the event log as the event-log calendar keeps it: for each
// day of the month the events in the order the database delivered them (at
// most 2000 a day) and which of the twelve event types occurred.
//
//   EventMonth month;
//   Data1->setRecordSource(EventMonth::query(2024, 5));
//   if (!Data1->refresh() || !month.load(*Data1->recordset()))
//       korva::MsgBox(EventMonth::ErrorText);
//   const EventMonth::Day &may7 = month.day(7);
//
// The blocks of every day are fixed in size and reused by every load.

#include <QString>
#include <QtGlobal>
#include <array>
#include <vector>

namespace korva {
class Recordset;
}

class EventMonth
{
public:
    static constexpr int Days = 31;
    static constexpr int Types = 12;
    static constexpr int MaxEventsPerDay = 2000;
    // The message of a month that could not be read whole.
    static inline const QString ErrorText = QStringLiteral("DATA EVENT ERROR");

    struct Day {
        qint16 count = 0;
        // Entries 0 to count - 1: field `type` (1 to 12) and field
        // `DateANDTime` as text in the general date form.
        std::array<qint32, MaxEventsPerDay + 1> EventType{};
        std::array<QString, MaxEventsPerDay + 1> EventTime;
        // HasType[k]: the day has an event of type k + 1.
        std::array<bool, Types> HasType{};
    };

    EventMonth();

    // The record source selecting month `month` (1-12) of `year` from the
    // event table, from the first of the month inclusive to the first of
    // the next month exclusive.
    static QString query(qint16 year, qint16 month);

    // Every day empty.
    void clear();

    // Clears, then stores the rows of `rows` (the month query's result) day
    // by day in their order, and marks the types of every day. A row whose
    // date cannot be read or whose type is not 1 to 12 is left out. A day
    // keeps its first 2000 events; its further rows are skipped and the load
    // goes on. False when a day overflowed or the rows lack the fields.
    bool load(const korva::Recordset &rows);

    // Day d (1 to 31) of the month.
    const Day &day(int d) const { return m_days.at(size_t(d - 1)); }

private:
    std::vector<Day> m_days;
};
