#include "scheduler/ScheduleExecutor.h"

#include "core/DataCenterCountdowns.h"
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

// The restore time of an S or A shutdown: the UPS stays off.
constexpr qint16 StayOff = 9999;

QString minuteText(const QDateTime &minute)
{
    return minute.toString(QStringLiteral("yyyy/M/d HH:mm"));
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
    const quint64 cancels = DataCenter::ShutdownCancelCount();
    const QDateTime now = korva::Clock::now();
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    QList<schedule::ScheduleRow> entries;
    QDate entriesDay;
    for (const QDateTime &due : minutesDue(minute)) {
        const QDate day = due.date();
        if (day != entriesDay) {
            if (schedule::RunTodayDate != day && !renewRunList(day))
                return;
            const schedule::ScheduleDay &list = schedule::RunTodayEvent;
            entries = QList<schedule::ScheduleRow>(list.entry.cbegin(), list.entry.cbegin() + list.count);
            entriesDay = day;
        }
        runMinute(entries, due, cancels);
        m_lastMinute = due;
    }
}

QList<QDateTime> ScheduleExecutor::minutesDue(const QDateTime &minute) const
{
    if (!m_lastMinute.isValid())
        return {minute};
    const qint64 gap = m_lastMinute.secsTo(minute) / 60;
    if (gap > MaxCatchUpMinutes || gap < -MaxCatchUpMinutes) {
        ErrorLine::addText(QStringLiteral("scheduled actions: the clock moved from %1 to %2; only the actions of %2 run")
                               .arg(minuteText(m_lastMinute), minuteText(minute)));
        return {minute};
    }
    QList<QDateTime> due;
    for (qint64 k = 1; k <= gap; ++k)
        due.append(m_lastMinute.addSecs(60 * k));
    return due;
}

void ScheduleExecutor::runMinute(const QList<schedule::ScheduleRow> &entries, const QDateTime &minute, quint64 cancels)
{
    const int minuteOfDay = minute.time().hour() * 60 + minute.time().minute();
    for (const schedule::ScheduleRow &entry : entries)
        if (schedule::minuteOfDay(entry.time) == minuteOfDay)
            runAction(entry.event, minute, cancels);
}

void ScheduleExecutor::runAction(const QString &event, const QDateTime &minute, quint64 cancels)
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
    const auto startUps = [&](qint16 restore) {
        if (allowed())
            DataCenter::StartUPSShuntDown(DataCenter::settings().UPSShuntDownDelay, restore);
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
        DataCenter::UserCommand() = QStringLiteral("T");
        break;
    case schedule::ActionL:
        DataCenter::UserCommand() = QStringLiteral("TL");
        break;
    case schedule::ActionC:
        DataCenter::UserCommand() = QStringLiteral("CT");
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
