/*
 * Reads one hour of a day table from the program's data database and spreads its rows into
 * per-second arrays for the charts. openDataDb opens the database, and rows builds a query on the
 * window's table that is bounded by from and, if given, by to. fill then clears the arrays and
 * stores each row at its second after start, converting the temperature unless celsius, and
 * reports every stored value to onValue. raiseScale lifts an axis top so that a value fits under
 * it.
 */
#include "web/HourSeconds.h"

#include "platform/VbRuntime.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <cmath>
#include <stdexcept>

namespace HourSeconds {

namespace {

// The date comes first in each row, and the quantities follow at indexes 1 to Quantities; this is
// why rows() demands at least 1 + Quantities fields.
constexpr int DateField = 0;

int secondOfDay(const QTime &t)
{
    // Whole seconds since midnight, with milliseconds dropped: 10:15:30.750 gives 36930.
    return t.msecsSinceStartOfDay() / 1000;
}

} // namespace

korva::Database openDataDb()
{
    QString error;
    korva::Database db = korva::Database::open(korva::Database::programFile(QStringLiteral("\\database\\data.mdb")), &error);
    if (!db.isOpen())
        throw std::runtime_error(("data.db: " + error).toStdString());
    return db;
}

std::unique_ptr<korva::Recordset> rows(const korva::Database &db, const Window &window)
{
    // The table name is pasted into the SQL text, so it is checked against the day-table rule
    // first; from and to go in as bound parameters.
    if (!korva::Database::isDayTableName(window.table))
        throw std::invalid_argument(("not a day table: " + window.table).toStdString());
    QString source = QStringLiteral("Select * From [%1] Where [date] >= ?1").arg(window.table);
    QVariantList params{window.from};
    if (window.to) {
        source += QStringLiteral(" And [date] < ?2");
        params.append(*window.to);
    }
    QString error;
    std::unique_ptr<korva::Recordset> found = db.openRecordset(source, params, &error);
    // A null recordset reports the database's error; a recordset with too few fields would make
    // fill read past the row.
    if (!found || found->fieldCount() < 1 + Quantities)
        throw std::runtime_error(("day table " + window.table + ": " + (found ? "too few fields" : error)).toStdString());
    return found;
}

void clear(Arrays &data)
{
    for (Series &series : data)
        series.fill(NoRow);
}

int fill(const korva::Recordset &rows, const QTime &start, bool celsius, Arrays &data,
         const std::function<void(int k, float v)> &onValue)
{
    clear(data);
    const int first = secondOfDay(start);
    int stored = 0;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const double moment = rows.numberAt(row, DateField);
        const double s = moment - first;
        // Written as a negation so that a NaN moment fails too; s = 3600 is kept, which is why
        // each series has 3601 slots.
        if (!(s >= 0 && s <= Seconds))
            continue;   // no time, or a time outside the window
        ++stored;
        for (int k = 0; k < Quantities; ++k) {
            const double read = rows.numberAt(row, 1 + k);
            float v = NoRow;
            if (std::isfinite(read))
                v = k == Temperature && !celsius ? float(32 + 1.8 * read) : float(read);
            // The size_t cast drops a fractional second, so s = 45.7 lands at index 45; a later
            // row for the same second overwrites an earlier one.
            data[std::size_t(k)][std::size_t(s)] = v;
            if (v != NoRow)
                onValue(k, v);
        }
    }
    // Counts rows placed in the window, not values.
    return stored;
}

void raiseScale(qint16 &scale, float value)
{
    // A value of 180.4 gives a top of 200.4; the scale is raised only when the top is above it, so
    // it never falls, and NaN leaves it unchanged.
    const double top = double(value) + 20;
    if (!(top > scale))
        return;
    bool overflow = false;
    scale = korva::vb::CInt(top, &overflow);
    if (overflow)
        throw std::overflow_error("a chart's axis top past 32767");
}

} // namespace HourSeconds
