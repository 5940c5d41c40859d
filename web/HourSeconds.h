#pragma once
// One hour of a day table, second by second, for the web charts: the status
// page's charts of the last hour and the data page's chart of a chosen hour.
// Six arrays, one per logged quantity in the day table's field order, of
// 3601 values: index s holds the row stamped s seconds after the window's
// start, NoRow where no row was logged (or the field is empty).

#include <QString>
#include <QTime>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace korva {
class Database;
class Recordset;
} // namespace korva

namespace HourSeconds {

inline constexpr int Seconds = 3600;
inline constexpr float NoRow = -999.0f;

// The quantities, k = the day table's field index minus one.
enum Quantity : int { InputVoltage, OutputVoltage, Load, Frequency, BatteryCapacity, Temperature, Quantities };

using Series = std::array<float, Seconds + 1>;
using Arrays = std::array<Series, Quantities>;

// Which rows of which day table: those stamped at or after `from` and, when
// `to` is given, before it (none: to the day's end). Index 0 of the arrays
// is the second `start`.
struct Window {
    QString table;
    QTime start;
    QTime from;
    std::optional<QTime> to;
};

// data.db of the program folder.
korva::Database openDataDb();

// The window's rows in table order. Throws std::runtime_error when the
// table cannot be read.
std::unique_ptr<korva::Recordset> rows(const korva::Database &db, const Window &window);

// Every value NoRow.
void clear(Arrays &data);

// Stores the rows at their seconds (a row outside 0-3600 seconds of the
// start is left out): the quantities as read, the temperature in degrees
// Fahrenheit (32 + 1.8 C) unless `celsius`. onValue(k, v) follows every
// value stored. The number of rows stored.
int fill(const korva::Recordset &rows, const QTime &start, bool celsius, Arrays &data,
         const std::function<void(int k, float v)> &onValue);

// An axis top: 20 at first; a value v with v + 20 above it raises it to
// v + 20, the nearest whole number (halves to even). Throws
// std::overflow_error past the 16-bit range of an axis top.
void raiseScale(qint16 &scale, float value);

} // namespace HourSeconds
