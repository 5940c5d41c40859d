#pragma once
// The pieces of the data-log filter's SQL text: a bound written as an SQL
// number and one quantity's clause. Pure functions; the filter panel of the
// data-log viewer puts them together.

#include <QString>
#include <limits>
#include <optional>

namespace FilterText {

// Marks a bound that takes no part (compared exactly, letter case too).
inline const QString DontCare = QStringLiteral("Dont Care");

// The values a reading's column can hold: a bound outside them is refused
// rather than written into SQL.
struct Range {
    double lowest = -double(std::numeric_limits<float>::max());
    double highest = double(std::numeric_limits<float>::max());
};
// The range of field 1-6 of a day table: the byte fields Load (3) and
// Battery capacious (5) hold 0 to 255, the others single-precision numbers.
Range columnRange(int field);

// A bound box's text read as a number: blanks around it are ignored; ","
// is the decimal point when the text has no "." and separates thousands
// when it has one ("230,5" and "1,230.5" are numbers). Nothing when it is
// no number or one outside `range`.
std::optional<double> readBound(const QString &text, const Range &range = {});

// A number as the filter writes it into SQL: the "000.0" form with "." as
// the decimal point, at least three digits before it and one after, the
// tenth rounded half away from zero (5 -> "005.0", 99.96 -> "100.0",
// 1234.5 -> "1234.5", -12.3 -> "-012.3", 230.25 -> "230.3").
QString sqlNumber(double value);

// One quantity's clause (Addstr) for the field `name` joined by andOr
// ("And" or "Or"): empty when both bounds are DontCare; else
// " <andOr> [name] > N(lower) And [name] < N(upper)", or only the lower or
// the upper comparison when the other bound is DontCare. Nothing when a
// given bound is no number of `range`: the whole clause is left out.
std::optional<QString> clause(const QString &andOr, const QString &name, const QString &lower, const QString &upper,
                              const Range &range = {});

} // namespace FilterText
