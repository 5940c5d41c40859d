#pragma once

#include <QString>
#include <QtGlobal>

// The old runtime's number and text habits that the program relies on.
namespace korva::vb {

// The leading-number rule: blanks, tabs and line feeds are skipped, "." is
// the decimal point, an optional sign and exponent are read, reading stops at
// the first character that cannot continue the number; no number gives 0.
double Val(const QString &text);

// Nearest whole number, halves to the even neighbour. A value outside the
// type's range sets *overflow (when given) and the result is clamped.
qint16 CInt(double v, bool *overflow = nullptr);
qint32 CLng(double v, bool *overflow = nullptr);

// The largest whole number not above v.
double Int(double v);

// Number to text as the runtime's default conversion of a single-precision
// value: at most 7 significant digits, no leading blank, no trailing zeros,
// "." as decimal point, "0.5" with its zero, exponent form "1.5E+07".
QString NumText(float v);
QString Str(double v);   // the same, for a value held as double
// As printed into a file line or onto a picture: a blank in the place of the
// sign of a non-negative number, no zero before the decimal point, and one
// blank after the number (" 5 ", "-3 ", " .5 ").
QString StrSigned(float v);

// Format(v, "00") / Format(v, "0000"): at least as many digits as the pattern
// has zeros, padded with leading zeros.
QString Format(long long v, const QString &zeros);

// Trimming removes blanks (code 32) only.
QString Trim(const QString &s);
QString LTrim(const QString &s);
QString RTrim(const QString &s);

// Left/Right take up to n characters; Mid is 1-based, length < 0 = to the end.
QString Left(const QString &s, int n);
QString Right(const QString &s, int n);
QString Mid(const QString &s, int start, int length = -1);

} // namespace korva::vb
