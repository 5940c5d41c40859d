#include "scheduler/ScheduleExecutor.h"

#include "core/DataCenterCountdowns.h"
#include "core/DataCenterReadings.h"
#include "core/ErrorLine.h"
#include "core/Settings.h"
#include "core/UserCommandSlot.h"
#include "scheduler/Form4.h"
#include "scheduler/RunToday.h"
#include "scheduler/ScheduleCodes.h"
#include "scheduler/ScheduleTexts.h"
#include "scheduler/ShutdownNotice.h"
#include "platform/Clock.h"
#include "platform/forms/FormRegistry.h"

namespace {

using schedule::WallMinute;

constexpr int MinutesPerDay = 24 * 60;

// The restore time of an S or A shutdown: the UPS stays off.
constexpr qint16 StayOff = 9999;

QDate dayOf(WallMinute minute)
{
    return QDate::fromJulianDay(minute / MinutesPerDay);
}

int minuteOfDay(WallMinute minute)
{
    return int(minute % MinutesPerDay);
}

QString minuteText(WallMinute minute)
{
    const QTime time(minuteOfDay(minute) / 60, minuteOfDay(minute) % 60);
    return dayOf(minute).toString(QStringLiteral("yyyy/M/d ")) + time.toString(QStringLiteral("HH:mm"));
}

// "2024/3/16 00:00", or "2024/3/16 00:00 to 00:04" (the day named again
// when the last minute is of another day).
QString minutesText(WallMinute first, WallMinute last)
{
    if (first == last)
        return minuteText(first);
    const QString lastText = dayOf(first) == dayOf(last) ? minuteText(last).section(u' ', 1) : minuteText(last);
    return QStringLiteral("%1 to %2").arg(minuteText(first), lastText);
}

// Today's run list for the day: through the scheduler window when it is
// loaded, else through a store of the executor's own, without loading the
// window (a monitor nobody looks at never builds it).
bool renewRunList(const QDate &day)
{
    const auto year = qint16(day.year());
    const auto month = qint16(day.month());
    const auto date = qint16(day.day());
    if (auto *window = dynamic_cast<Form4 *>(korva::forms().loadedForm(Form4::Number)))
        return window->ReNewRunTodayEvent(year, month, date);
    schedule::ScheduleStore store;
    store.setDatabaseName(schedule::ScheduleStore::programFile());
    return schedule::renewRunToday(store, year, month, date);
}

} // namespace

void ScheduleExecutor::tick()
{
    // Commands held in the slot for the order of the last tick's minutes
    // have had their minute to leave; what still waits is replaced again.
    DataCenter::UserCommand().releaseHeld();
    const quint64 cancels = DataCenter::ShutdownCancelCount();
    const QDateTime now = korva::Clock::now().toLocalTime();
    const Reading reading{now.date().toJulianDay() * MinutesPerDay + now.time().hour() * 60 + now.time().minute(),
                          now.toSecsSinceEpoch() / 60};
    if (!m_started) {
        m_started = true;
        m_lastTick = reading;
        m_caughtUp = reading.real;
        m_handled = reading.wall - 1;
    }
    placeStart(reading);
    m_lastTick = reading;
    if (runUpTo(reading.wall, cancels))
        m_caughtUp = reading.real;
}

void ScheduleExecutor::placeStart(const Reading &now)
{
    const qint64 moved = now.real - m_lastTick.real;
    const qint64 zoneShift = (now.wall - m_lastTick.wall) - moved;
    const auto startAfresh = [&] {
        m_handled = now.wall - 1;
        m_caughtUp = now.real - 1;
    };
    if (qAbs(moved) > MaxCatchUpMinutes || qAbs(zoneShift) > MaxZoneShiftMinutes) {
        const QString after = now.wall > m_lastTick.wall
                                  ? QStringLiteral("only the actions of %1 run").arg(minuteText(now.wall))
                                  : QStringLiteral("minutes whose actions have run do not run again");
        ErrorLine::addText(QStringLiteral("scheduled actions: the clock moved from %1 to %2; %3")
                               .arg(minuteText(m_lastTick.wall), minuteText(now.wall), after));
        startAfresh();
    } else if (now.real - m_caughtUp > MaxCatchUpMinutes) {
        // Only failed reloads hold minutes back this long.
        if (m_handled + 1 < now.wall)
            ErrorLine::addText(QStringLiteral("scheduled actions of %1 not run: the schedule could not be read")
                                   .arg(minutesText(m_handled + 1, now.wall - 1)));
        startAfresh();
    } else if (now.wall <= m_handled) {
        // Set back a little, or the hour that repeats at the end of daylight
        // saving time: the minutes that have run are passed over.
        m_handled = now.wall - 1;
    }
}

bool ScheduleExecutor::runUpTo(WallMinute last, quint64 cancels)
{
    QList<schedule::ScheduleRow> entries;
    QDate entriesDay;
    bool ranBefore = false;
    while (m_handled < last) {
        const WallMinute minute = m_handled + 1;
        if (!m_ran.contains(minute)) {
            const QDate day = dayOf(minute);
            if (day != entriesDay) {
                if (schedule::RunTodayDate != day && !renewRunList(day))
                    return false;
                const schedule::ScheduleDay &list = schedule::RunTodayEvent;
                entries = QList<schedule::ScheduleRow>(list.entry.cbegin(), list.entry.cbegin() + list.count);
                entriesDay = day;
            }
            // The commands of the minutes before go out first.
            if (ranBefore)
                DataCenter::UserCommand().holdWaiting();
            runMinute(entries, minute, cancels);
            m_ran.add(minute);
            ranBefore = true;
        }
        m_handled = minute;
    }
    return true;
}

void ScheduleExecutor::runMinute(const QList<schedule::ScheduleRow> &entries, WallMinute minute, quint64 cancels)
{
    for (const schedule::ScheduleRow &entry : entries)
        if (schedule::minuteOfDay(entry.time) == minuteOfDay(minute))
            runAction(entry.event, minute, cancels);
}

void ScheduleExecutor::runAction(const QString &event, WallMinute minute, quint64 cancels)
{
    const auto refuse = [&](const QString &why) {
        schedule::tellShutdownNotRun(
            QStringLiteral("scheduled action %1 of %2 not run: %3").arg(event, minuteText(minute), why),
            QStringLiteral("%1 %2: %3").arg(DataCenter::GetActionText(event), minuteText(minute), why));
    };
    const auto allowed = [&] {
        if (DataCenter::ShutdownCancelCount() == cancels)
            return true;
        refuse(QStringLiteral("a shutdown countdown was cancelled"));
        return false;
    };
    // What cannot reach the UPS for want of a link is said with its minute.
    const auto notConnected = [&] {
        DataCenter::TellNotConnected(QStringLiteral("scheduled action %1 of %2").arg(event, minuteText(minute)),
                                     QStringLiteral("%1 %2").arg(DataCenter::GetActionText(event), minuteText(minute)));
    };
    const auto command = [&](const QString &text) {
        if (DataCenter::GiveUPSCommand(text) == DataCenter::CommandGiven::NotConnected)
            notConnected();
    };
    const auto startUps = [&](qint16 restore) {
        if (!allowed())
            return;
        if (DataCenter::GetLinkOK())
            DataCenter::StartUPSShuntDown(DataCenter::settings().UPSShuntDownDelay, restore);
        else
            notConnected();
    };
    const auto startSys = [&] {
        if (allowed())
            DataCenter::StartSysShuntDown(DataCenter::settings().SysShuntDownDelay);
    };
    const int restore = schedule::restoreMinutes(event);
    const int kind = schedule::actionIndex(event);
    if ((kind == schedule::ActionR || kind == schedule::ActionB) && restore < 0) {
        refuse(QStringLiteral("no restore time"));
        return;
    }
    switch (kind) {
    case schedule::ActionT:
        command(QStringLiteral("T"));
        break;
    case schedule::ActionL:
        command(QStringLiteral("TL"));
        break;
    case schedule::ActionC:
        command(QStringLiteral("CT"));
        break;
    case schedule::ActionS:
        startUps(StayOff);
        break;
    case schedule::ActionR:
        startUps(qint16(restore));
        break;
    case schedule::ActionA:
        startSys();
        startUps(StayOff);
        break;
    case schedule::ActionB:
        startUps(qint16(restore));
        startSys();
        break;
    case schedule::ActionM:
        startSys();
        break;
    default:
        // Exception rows and unknown codes do nothing.
        break;
    }
}
