/*
 * Turns a gateway's answer body into a verdict naming a ReplyText or ErrorText entry. Gateway 0's
 * answer is read as a number near its end and matched against Gateway0Codes, whose positions are
 * the ReplyText indexes. Gateway 1's answer is searched for "ID:" and then "ERR:", and its
 * three-digit code is matched against Gateway1ErrorCodes for the ErrorText index. A code outside
 * the tables leaves the verdict Unrecognised with the code kept.
 */
#include "smssender/ReplyJudge.h"

#include "platform/VbRuntime.h"

#include <array>

namespace txtsend {

namespace {

constexpr std::array<int, 11> Gateway0Codes = {0, -1, -2, -3, -5, -7, -100, -101, -201, -202, -203};

constexpr std::array<const char *, 26> Gateway1ErrorCodes = {
    "001", "002", "003", "004", "005",
    "101", "102", "103", "104", "105", "106", "107", "108", "109", "110",
    "111", "112", "113", "114", "115", "116", "120",
    "201", "202", "301", "302",
};

bool isLineSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

QString withoutTrailingSpace(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && isLineSpace(text.at(end - 1)))
        --end;
    return text.left(end);
}

// The text from its first character that is not a blank or line end, when
// a number starts there; an empty text otherwise.
QString leadingNumberText(const QString &text)
{
    qsizetype pos = 0;
    while (pos < text.size() && isLineSpace(text.at(pos)))
        ++pos;
    const QString rest = text.mid(pos);
    qsizetype digit = 0;
    // Takes an optional sign, then an optional ".", then requires an ASCII digit, so "-100" and
    // "+.5" pass while "t: 0" fails; the whole rest is returned for Val to read.
    if (digit < rest.size() && (rest.at(digit) == QLatin1Char('-') || rest.at(digit) == QLatin1Char('+')))
        ++digit;
    if (digit < rest.size() && rest.at(digit) == QLatin1Char('.'))
        ++digit;
    return (digit < rest.size() && rest.at(digit).isDigit() && rest.at(digit).unicode() < 128) ? rest : QString();
}

} // namespace

ReplyVerdict ReplyJudge::gateway0(const QString &body)
{
    ReplyVerdict verdict;
    // For example, a body ending "-100" CR LF trims to "...-100", its last four characters are
    // "-100", and the value matches index 6.
    const QString number = leadingNumberText(withoutTrailingSpace(body).right(4));
    if (number.isEmpty()) {
        verdict.kind = ReplyVerdict::NoCode;
        return verdict;
    }
    const double value = korva::vb::Val(number);
    verdict.code = korva::vb::Str(value);
    for (std::size_t i = 0; i < Gateway0Codes.size(); ++i) {
        if (value == Gateway0Codes[i]) {
            verdict.kind = i == 0 ? ReplyVerdict::Answered : ReplyVerdict::Refused;
            verdict.table = ReplyVerdict::ReplyTable;
            verdict.index = int(i);
        }
    }
    return verdict;
}

ReplyVerdict ReplyJudge::gateway1(const QString &body)
{
    ReplyVerdict verdict;
    if (body.size() <= 2)
        return verdict;
    // "ID:" is checked first, so an answer holding both reads as taken.
    if (body.contains(QLatin1String("ID:"))) {
        verdict.kind = ReplyVerdict::Answered;
        verdict.table = ReplyVerdict::ReplyTable;
        verdict.index = 0;
        verdict.code = QStringLiteral("ID");
        return verdict;
    }
    const qsizetype err = body.indexOf(QLatin1String("ERR:"));
    if (err < 0)
        return verdict;
    // The code is characters 6 to 8 of the line that starts at "ERR:"; a
    // line that no CR ends runs to the end of the answer.
    const qsizetype cr = body.indexOf(QLatin1Char('\r'), err);
    const QString line = cr < 0 ? body.mid(err) : body.mid(err, cr - err);
    // For example, "ERR: 106, ..." yields "106", which is index 10 of the error table.
    verdict.code = line.mid(5, 3);
    for (std::size_t i = 0; i < Gateway1ErrorCodes.size(); ++i) {
        if (verdict.code == QLatin1String(Gateway1ErrorCodes[i])) {
            verdict.kind = ReplyVerdict::Refused;
            verdict.table = ReplyVerdict::ErrorTable;
            verdict.index = int(i);
        }
    }
    return verdict;
}

} // namespace txtsend
