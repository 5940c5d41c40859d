/*
 * Reproduces the old runtime's number and text conversions on Qt strings. Val gathers a leading
 * number into a digit string and parses it with from_chars. CInt and CLng share one clamping
 * template. NumText, Str and StrSigned share one seven-digit formatter, and the trimming and
 * substring helpers treat only code 32 as blank and count Mid from 1.
 */
#include "platform/VbRuntime.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace korva::vb {

namespace {
bool isSkipped(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Rounds, then clamps: CInt(32767.5) rounds to 32768, which is above the range, so it yields 32767
// with overflow set. NaN sets overflow and yields 0.
template<typename T>
T roundToInteger(double v, bool *overflow)
{
    constexpr double lo = std::numeric_limits<T>::min();
    constexpr double hi = std::numeric_limits<T>::max();
    const double r = std::nearbyint(v); // the default rounding mode: halves to even
    bool over = false;
    T result = 0;
    if (std::isnan(r)) {
        over = true;
    } else if (r < lo) {
        over = true;
        result = std::numeric_limits<T>::min();
    } else if (r > hi) {
        over = true;
        result = std::numeric_limits<T>::max();
    } else {
        result = static_cast<T>(r);
    }
    if (overflow)
        *overflow = over;
    return result;
}

// "1.234568e+07" -> "1.234568E+07", "1e-05" -> "1E-05".
QString upperExponent(QString text)
{
    text.replace(QLatin1Char('e'), QLatin1Char('E'));
    return text;
}

QString significantText(double v)
{
    if (v == 0.0 || std::isnan(v))
        return QStringLiteral("0");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("1.#INF") : QStringLiteral("-1.#INF");
    // The shortest "%.7g" form; to_chars is exact and many times faster
    // than the general formatting (a day's export formats half a million).
    char digits[32];
    // Precision 7 in general form drops trailing zeros and switches to exponent form for large or
    // small magnitudes: 12345678 gives "1.234568e+07", made "1.234568E+07" below.
    const auto end = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::general, 7).ptr;
    return upperExponent(QString::fromLatin1(digits, end - digits));
}

// Only blanks are removed; tabs and line feeds stay. An all-blank string meets begin and end at
// one index and gives an empty string.
QString trimmed(const QString &s, bool left, bool right)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    if (left)
        while (begin < end && s.at(begin) == QLatin1Char(' '))
            ++begin;
    if (right)
        while (end > begin && s.at(end - 1) == QLatin1Char(' '))
            --end;
    return s.mid(begin, end - begin);
}
} // namespace

double Val(const QString &text)
{
    std::string number;
    bool negative = false;
    bool digits = false;
    bool point = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skip = [&] {
        while (i < n && isSkipped(text.at(i)))
            ++i;
    };

    // Blanks are skipped before the sign and, in the loop below, between digits too: "- 1 2.5"
    // gives -12.5.
    skip();
    // The sign is taken off here because from_chars accepts no leading plus; it is applied at the
    // end.
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (isSkipped(c))
            continue;
        if (isDigit(c)) {
            number += char(c.unicode());
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    // No digit at all, as in "." or "abc", gives 0 without parsing.
    if (!digits)
        return 0.0;

    // Exponent: E or e, optional sign, at least one digit; otherwise ignored.
    if (i < n && (text.at(i) == QLatin1Char('E') || text.at(i) == QLatin1Char('e'))) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        auto skipAt = [&] {
            while (j < n && isSkipped(text.at(j)))
                ++j;
        };
        skipAt();
        if (j < n && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            exponent += char(text.at(j++).unicode());
        bool expDigits = false;
        for (; j < n; ++j) {
            const QChar c = text.at(j);
            if (isSkipped(c))
                continue;
            if (!isDigit(c))
                break;
            exponent += char(c.unicode());
            expDigits = true;
        }
        // An E with no digit after it is dropped, so "5E" and "5E+" both give 5.
        if (expDigits)
            number += exponent;
    }

    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    // from_chars leaves value untouched when out of range, so it is set here: "1e400" gives
    // infinity and "1e-400" gives 0, told apart by a minus after the e (the mantissa's sign was
    // already taken off).
    if (ec == std::errc::result_out_of_range) {
        // Too large gives infinity (callers' integer conversions report it);
        // too small is zero.
        const auto ePos = number.find('e');
        const bool tiny = ePos != std::string::npos && number.find('-', ePos) != std::string::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

qint16 CInt(double v, bool *overflow)
{
    return roundToInteger<qint16>(v, overflow);
}

qint32 CLng(double v, bool *overflow)
{
    return roundToInteger<qint32>(v, overflow);
}

double Int(double v)
{
    return std::floor(v);
}

QString NumText(float v)
{
    return significantText(double(v));
}

QString Str(double v)
{
    // Narrowed to single precision first, so the text is that of the float the double stands for.
    return significantText(double(float(v)));
}

QString StrSigned(float v)
{
    QString text = significantText(double(v));
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    // -0.25 loses its sign above, giving "0.25", then its zero here, giving ".25", and comes out
    // as "-.25 ".
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    return (negative ? QLatin1Char('-') : QLatin1Char(' ')) + text + QLatin1Char(' ');
}

QString Format(long long v, const QString &zeros)
{
    const int width = int(zeros.count(QLatin1Char('0')));
    // Negating in unsigned arithmetic also covers the lowest long long, whose magnitude no signed
    // value holds.
    const unsigned long long magnitude = v < 0 ? 0ULL - static_cast<unsigned long long>(v)
                                               : static_cast<unsigned long long>(v);
    // rightJustified pads but never cuts: Format(-7, "00") gives "-07", Format(12345, "00") gives
    // "12345".
    const QString digits = QString::number(magnitude).rightJustified(width, QLatin1Char('0'));
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

QString Trim(const QString &s)
{
    return trimmed(s, true, true);
}

QString LTrim(const QString &s)
{
    return trimmed(s, true, false);
}

QString RTrim(const QString &s)
{
    return trimmed(s, false, true);
}

QString Left(const QString &s, int n)
{
    return n <= 0 ? QString() : s.left(n);
}

QString Right(const QString &s, int n)
{
    return n <= 0 ? QString() : s.right(n);
}

QString Mid(const QString &s, int start, int length)
{
    // A start past the last character gives empty text; Mid("abc", 2) gives "bc", Mid("abc", 2, 0)
    // gives empty text.
    if (start < 1 || start > s.size())
        return QString();
    return length < 0 ? s.mid(start - 1) : s.mid(start - 1, length);
}

} // namespace korva::vb
