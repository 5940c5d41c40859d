/*
 * Turns the filter's bound texts into SQL numbers and builds one quantity's comparison clause.
 * clause reads each given bound with readBound against the column's range and writes it with
 * sqlNumber. It joins the comparisons after the And/Or word, and drops the whole clause when any
 * given bound fails.
 */
#include "history/FilterText.h"

#include "platform/VbRuntime.h"

#include <cmath>

namespace FilterText {

namespace {

constexpr int LoadField = 3;
constexpr int BatteryField = 5;

} // namespace

Range columnRange(int field)
{
    // Only fields 3 and 5 are narrowed; every other index, 0 included, gets the default
    // single-precision range.
    if (field == LoadField || field == BatteryField)
        return {0, 255};
    return {};
}

std::optional<double> readBound(const QString &text, const Range &range)
{
    QString t = korva::vb::Trim(text);
    if (t.contains(QLatin1Char('.')))
        t.remove(QLatin1Char(','));
    else
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);   // the C locale: "." only
    if (!ok || !(value >= range.lowest && value <= range.highest))   // NaN fails too
        return std::nullopt;
    return value;
}

QString sqlNumber(double value)
{
    // Rounding the magnitude makes halves go away from zero on both sides: 230.25 gives 2302.5
    // tenths, rounded to 2303, printed "230.3".
    const double tenths = std::round(std::abs(value) * 10);
    // Whole tenths print exactly with one decimal; the part before the
    // point is padded to three digits.
    const QString digits = QString::number(tenths / 10, 'f', 1);
    // The minus sign only appears when something nonzero is left after rounding: -0.04 rounds to 0
    // tenths and prints "000.0".
    const QString sign = value < 0 && tenths > 0 ? QStringLiteral("-") : QString();
    // Padding to five characters forces three digits before the point ("5.0" becomes "005.0"), and
    // longer texts such as "1234.5" are left whole.
    return sign + digits.rightJustified(5, QLatin1Char('0'));
}

std::optional<QString> clause(const QString &andOr, const QString &name, const QString &lower, const QString &upper,
                              const Range &range)
{
    const bool hasLower = lower != DontCare;
    const bool hasUpper = upper != DontCare;
    if (!hasLower && !hasUpper)
        return QString();
    const QString field = QLatin1Char('[') + name + QLatin1Char(']');
    // The clause starts with its joining word, so it can only follow an earlier condition, the
    // time condition in the filter's Where text.
    QString text = QLatin1Char(' ') + andOr + QLatin1Char(' ');
    if (hasLower) {
        const std::optional<double> value = readBound(lower, range);
        if (!value)
            return std::nullopt;
        text += field + QStringLiteral(" > ") + sqlNumber(*value);
    }
    if (hasLower && hasUpper)
        text += QStringLiteral(" And ");
    if (hasUpper) {
        const std::optional<double> value = readBound(upper, range);
        if (!value)
            return std::nullopt;
        text += field + QStringLiteral(" < ") + sqlNumber(*value);
    }
    return text;
}

} // namespace FilterText
