/*
 * Reads the chart's data from the database. runsOf turns the selected hours into runs with blocks
 * of slots, readingsSource and eventsSource build one run's query text, and readReadings and
 * readEvents open each query through their DataControl and write the rows into the state. A row's
 * stored date is reduced to its second of the day and shifted by the run's base, so second t of
 * hour Hour + j lands at FirstSlot + j * SecondsPerHour + t. state.Runs must come from runsOf
 * before either read.
 */
#include "history/ChartLoad.h"

#include "core/ErrorLine.h"
#include "platform/VbRuntime.h"
#include "platform/db/DbDate.h"
#include "platform/db/Recordset.h"

#include <cmath>

namespace chart {

namespace {

// "HH:00:00" of hour h.
QString hourText(int h)
{
    return korva::vb::Format(h, QStringLiteral("00")) + QStringLiteral(":00:00");
}

// The end of a run of hours ending before hour n, as the queries write it.
QString endText(int n)
{
    // There is no hour 24, so the day's last run ends at 23:59:59.
    return n == Hours ? QStringLiteral("23:59:59") : hourText(n);
}

// The second of the day of a stored date value (seconds since the zero
// date); -1 for an empty field.
qint64 secondOfDay(double stored)
{
    if (std::isnan(stored))
        return -1;
    const double day = korva::DbDate::SecondsPerDay;
    // Whole days are removed: a stored value of one day plus 3661 seconds gives 3661, and -10
    // gives SecondsPerDay - 10 through floor.
    return qint64(stored - std::floor(stored / day) * day);
}

float sampleOf(double stored)
{
    // An empty (NaN) field becomes NoSample, which walkSamples treats as a gap.
    return std::isnan(stored) ? NoSample : float(stored);
}

} // namespace

ChartLoad::ChartLoad(korva::DataControl &readings, korva::DataControl &events, bool celsius)
    : m_readings(readings), m_events(events), m_celsius(celsius)
{
}

std::vector<HourRun> ChartLoad::runsOf(const std::array<bool, Hours> &selected)
{
    std::vector<HourRun> runs;
    // Runs take consecutive blocks of slots. Selecting hours 2, 3 and 7 gives {Hour 2, Hours 2,
    // FirstSlot 0} and {Hour 7, Hours 1, FirstSlot 2 * SecondsPerHour}.
    qint32 slot = 0;
    for (int h = 0; h < Hours; ++h) {
        if (!selected[size_t(h)])
            continue;
        if (runs.empty() || runs.back().Hour + runs.back().Hours != h)
            runs.push_back({qint16(h), 0, slot});
        ++runs.back().Hours;
        slot += SecondsPerHour;
    }
    return runs;
}

QString ChartLoad::readingsSource(const QString &day, const QString &f0, int a, int n)
{
    const QString field = QLatin1Char('[') + f0 + QLatin1Char(']');
    // Both bounds are strict: hours 5 to 7 read rows after 05:00:00 and before 07:00:00.
    const QString lower = field + QStringLiteral(" > #") + hourText(a) + QLatin1Char('#');
    const QString upper = field + QStringLiteral(" < #") + endText(n) + QLatin1Char('#');
    return QStringLiteral("Select *  From  [") + day + QStringLiteral("] Where  ") + lower + QStringLiteral(" And ")
           + upper;
}

QString ChartLoad::eventsSource(const QString &day, int a, int n)
{
    // The table name's first eight characters are split 4/2/2 with slashes for the date literal;
    // unlike the readings, the event bounds are inclusive.
    const QString date = day.mid(0, 4) + QLatin1Char('/') + day.mid(4, 2) + QLatin1Char('/') + day.mid(6, 2);
    return QStringLiteral("Select *  From  [allevent] Where [DateANDTime] >= #") + date + QLatin1Char(' ')
           + hourText(a) + QStringLiteral("# And [DateANDTime] <= #") + date + QLatin1Char(' ') + endText(n)
           + QStringLiteral("# And [type] In (1,2,3,4,5,6,7,8,9,10,11,12)");
}

korva::Recordset *ChartLoad::open(korva::DataControl &control, const QString &source)
{
    control.setRecordSource(source);
    QString error;
    // A failed refresh only adds an error line, and the control's recordset is still returned.
    if (!control.refresh(&error))
        ErrorLine::addText(QStringLiteral("Form3 chart load: ") + error);
    return control.recordset();
}

void ChartLoad::report(int percent)
{
    if (percent == m_percent)
        return;
    m_percent = percent;
    if (onProgress)
        onProgress(percent);
}

int ChartLoad::readReadings(ChartState &state)
{
    // The name of the day table's first field, read without its rows.
    const korva::Recordset *columns
        = open(m_readings, QStringLiteral("Select * From [") + state.ShownDay + QStringLiteral("] Where 1 = 0"));
    // Where 1 = 0 yields the field names without rows. A table with fewer than 1 + Quantities
    // fields reads nothing and returns 0.
    if (!columns || columns->fieldCount() < 1 + Quantities)
        return 0;
    const QString f0 = columns->fieldName(0);

    const double allHours = state.TotalSeconds / double(SecondsPerHour);
    double hoursDone = 0;
    int rows = 0;
    for (const HourRun &run : state.Runs) {
        const korva::Recordset *rs
            = open(m_readings, readingsSource(state.ShownDay, f0, run.Hour, run.Hour + run.Hours));
        const int count = rs ? rs->recordCount() : 0;
        const qint64 base = run.FirstSlot - qint64(run.Hour) * SecondsPerHour;
        for (int i = 0; i < count; ++i) {
            const qint64 second = secondOfDay(rs->numberAt(i, 0));
            const qint64 slot = base + second;
            if (second >= 0 && state.inSpan(slot)) {
                // Fields 1 to Quantities - 1 go straight in; field Quantities feeds the last
                // series and is converted below.
                for (int k = 0; k < Quantities - 1; ++k)
                    state.ChartSeries[size_t(k)][size_t(slot)] = sampleOf(rs->numberAt(i, k + 1));
                float temperature = sampleOf(rs->numberAt(i, Quantities));
                if (!m_celsius && temperature != NoSample)
                    temperature = float(double(temperature) * 1.8 + 32);
                state.ChartSeries[Quantities - 1][size_t(slot)] = temperature;
            }
            // The percentage is weighted by hours over all runs. With runs of 1 and 4 hours,
            // halfway through the second gives (1 + 0.5 * 4) / 5 * 100 = 60.
            report(korva::vb::CInt((hoursDone + double(i) / count * run.Hours) / allHours * 100));
        }
        hoursDone += run.Hours;
        rows += count;
    }
    return rows;
}

void ChartLoad::readEvents(ChartState &state)
{
    for (const HourRun &run : state.Runs) {
        const korva::Recordset *rs = open(m_events, eventsSource(state.ShownDay, run.Hour, run.Hour + run.Hours));
        const int count = rs ? rs->recordCount() : 0;
        const qint64 base = run.FirstSlot - qint64(run.Hour) * SecondsPerHour;
        for (int i = 0; i < count; ++i) {
            const qint64 second = secondOfDay(rs->numberAt(i, 0));
            const double type = rs->numberAt(i, 1);
            const qint64 slot = base + second;
            // Rows with an empty date, a slot outside the span or a type outside 1 to 12 are
            // skipped; field 0's text is kept with each event.
            if (second < 0 || !state.inSpan(slot) || !(type >= 1 && type <= 12))
                continue;
            state.ChartEvents.push_back({qint32(slot), quint8(type), rs->textAt(i, 0)});
        }
    }
}

} // namespace chart
