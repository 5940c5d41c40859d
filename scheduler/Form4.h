#pragma once
// Form4: the scheduler window. It shows one month of scheduled actions and
// lets the user add, change and delete them. Its public methods also serve
// the controller and the web server, which reach them through the window
// registry and so load the window hidden when it is not loaded:
// reloadmon (the shown month's lists), ReNewTodayEvent (the chosen day),
// ReNewRunTodayEvent (today's list that the controller runs), addschdeule
// and Getfirstday. The expansion itself is ScheduleExpansion.h; this class
// reads the rows, keeps the window's lists and reports as the window does.

#include "scheduler/MonthCalendar.h"
#include "scheduler/ScheduleDay.h"
#include "scheduler/ScheduleStore.h"
#include "platform/forms/Form.h"

#include <QList>
#include <QString>

class Form4 : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int Number = 4;

    Form4();

    // The month shown.
    qint16 ShowYear = 0;
    qint16 ShowMonth = 0;
    // The shown month's lists, index = day - 1.
    schedule::MonthLists MonthSchedule;
    // Days of months 1-12 of the year last given to Getfirstday.
    schedule::MonthLengths MonthLength{};
    // The schedule table of Event.db, pointed at by the window's load.
    schedule::ScheduleStore Store;

    // Expands the shown month into MonthSchedule (a month of 0 or less
    // expands the rows read last), then fills TodayEvent for today. A list
    // past 100 entries shows "DATA EVENT ERROR" and ends the expansion.
    void reloadmon();
    // Fills TodayEvent for the day. Past 100 due rows the main window's
    // message line (the error list while it is not loaded) gets the line
    // "Load todayschedule error! more then 100 event!".
    void ReNewTodayEvent(qint16 Inyear, qint16 Inmonth, qint16 Inday);
    // Fills RunTodayEvent for the day and records the day in RunTodayDate.
    // Past 100 due entries the list keeps the first 100 and the cut goes to
    // the error list. False (with an error line, RunTodayEvent empty and
    // RunTodayDate invalid) when the rows cannot be read.
    bool ReNewRunTodayEvent(qint16 Inyear, qint16 Inmonth, qint16 Inday);
    // The weekday of the first of the month (0 Sunday to 6 Saturday); fills
    // MonthLength for the year.
    qint16 Getfirstday(qint16 year, qint16 monthin);
    // Appends a row under the next number. A refused row is not written:
    // false with the reason.
    bool addschdeule(const QString &InDate, const QString &InTime, const QString &inevent, const QString &Inrept,
                     const QString &innote, QString *error = nullptr);

protected:
    void onLoad() override;
    void onUnload(bool &cancel) override;

private:
    void applyTexts();

    // The rows of the last month query.
    QList<schedule::ScheduleRow> m_monthRows;
};
