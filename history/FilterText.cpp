#include "history/FilterText.h"

#include "platform/VbRuntime.h"

#include <cmath>

namespace FilterText {

std::optional<double> readBound(const QString &text)
{
    QString t = korva::vb::Trim(text);
    if (t.contains(QLatin1Char('.')))
        t.remove(QLatin1Char(','));
    else
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);   // the C locale: "." only
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString sqlNumber(double value)
{
    const double tenths = std::round(std::abs(value) * 10);
    // Whole tenths print exactly with one decimal; the part before the
    // point is padded to three digits.
    const QString digits = QString::number(tenths / 10, 'f', 1);
    const QString sign = value < 0 && tenths > 0 ? QStringLiteral("-") : QString();
    return sign + digits.rightJustified(5, QLatin1Char('0'));
}

std::optional<QString> clause(const QString &andOr, const QString &name, const QString &lower, const QString &upper)
{
    const bool hasLower = lower != DontCare;
    const bool hasUpper = upper != DontCare;
    if (!hasLower && !hasUpper)
        return QString();
    const QString field = QLatin1Char('[') + name + QLatin1Char(']');
    QString text = QLatin1Char(' ') + andOr + QLatin1Char(' ');
    if (hasLower) {
        const std::optional<double> value = readBound(lower);
        if (!value)
            return std::nullopt;
        text += field + QStringLiteral(" > ") + sqlNumber(*value);
    }
    if (hasLower && hasUpper)
        text += QStringLiteral(" And ");
    if (hasUpper) {
        const std::optional<double> value = readBound(upper);
        if (!value)
            return std::nullopt;
        text += field + QStringLiteral(" < ") + sqlNumber(*value);
    }
    return text;
}

} // namespace FilterText
