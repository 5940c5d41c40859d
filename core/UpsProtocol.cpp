#include "core/UpsProtocol.h"

#include "platform/VbRuntime.h"

#include <QRegularExpression>
#include <array>
#include <optional>
#include <span>

namespace DataCenter {

namespace {

// One numeric field of a reply: 1-based position and length in the line,
// and the record field it is read into (a single, or a 16-bit integer that
// takes the value rounded half to even).
struct ReplyField {
    int position;
    int length;
    float UPSReadingsRecord::*single;
    qint16 UPSReadingsRecord::*integer;
};

// One status bit: its 1-based position in the status reply and its flag.
struct StatusBitField {
    int position;
    qint16 UPSReadingsRecord::*flag;
};

// A text field of the fixed-layout information reply.
struct TextField {
    int position;
    int length;
    QString UPSReadingsRecord::*text;
};

using R = UPSReadingsRecord;

constexpr std::array<ReplyField, 7> StatusFields{{
    {2, 5, &R::InputVolt, nullptr},
    {8, 5, &R::InputFaultVolt, nullptr},
    {14, 5, &R::OutputVolt, nullptr},
    {20, 3, nullptr, &R::LoadPercent},
    {24, 4, &R::Frequency, nullptr},
    {29, 4, &R::BatteryVolt, nullptr},
    {34, 4, &R::UPSTemp, nullptr},
}};

constexpr std::array<StatusBitField, 8> StatusBits{{
    {39, &R::StatusUtilityFail},     // b7
    {40, &R::StatusBatteryLow},      // b6
    {41, &R::StatusBypassActive},    // b5
    {42, &R::StatusUPSFail},         // b4
    {43, &R::StatusStandbyType},     // b3
    {44, &R::StatusTestOn},          // b2
    {45, &R::StatusShutdownActive},  // b1
    {46, &R::StatusBeeperOn},        // b0
}};

constexpr std::array<ReplyField, 4> RatingFields{{
    {2, 5, &R::RatingVolt, nullptr},
    {8, 3, nullptr, &R::RatingCurrent},
    {12, 5, &R::RatingBattery, nullptr},
    {18, 4, &R::RatingFreq, nullptr},
}};

const std::array<TextField, 3> InfoFields{{
    {2, 15, &R::UPSCompany},
    {18, 10, &R::UPSModel},
    {29, 10, &R::UPSVersion},
}};

// Characters [position, position + length) of a 1-based position.
QString field(const QString &line, int position, int length)
{
    return line.mid(position - 1, length);
}

// An optional sign, then digits with at most one point.
bool isPlainDecimal(QStringView text)
{
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-'))
        text = text.sliced(1);
    bool digit = false;
    bool point = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// The number of a reply field: blanks anywhere, an optional sign, digits
// and at most one point. A field that holds anything else (an exponent, an
// infinity, letters, two points) holds no number and reads as 0, like an
// empty one: a device's text never becomes an infinite or huge reading.
double fieldNumber(const QString &text)
{
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    return isPlainDecimal(compact) ? korva::vb::Val(compact) : 0.0;
}

void readFields(const QString &line, std::span<const ReplyField> fields)
{
    for (const ReplyField &f : fields) {
        const double value = fieldNumber(field(line, f.position, f.length));
        if (f.single)
            UPSReadings.*f.single = float(value);
        else
            UPSReadings.*f.integer = korva::vb::CInt(value);
    }
}

// 1-based position of the first character at or after start that is (or is
// not) a blank; nothing when there is none or start is before the line.
std::optional<int> findFrom(const QString &line, int start, bool blank)
{
    if (start < 1)
        return std::nullopt;
    for (int i = start - 1; i < line.size(); ++i) {
        if ((line.at(i) == QLatin1Char(' ')) == blank)
            return i + 1;
    }
    return std::nullopt;
}

// The characters from 1-based position from up to (not including) position
// to; nothing when the cut cannot be made.
std::optional<QString> cut(const QString &line, int from, int to)
{
    if (from < 1 || to < from)
        return std::nullopt;
    return line.mid(from - 1, to - from);
}

// The information line split at blanks. Every step that cannot be carried
// out leaves its field or position unchanged and the next step goes on.
void splitInfoAtBlanks(const QString &line)
{
    int p = 2;
    int e = 0;
    e = findFrom(line, p, true).value_or(e);
    if (auto text = cut(line, p, e))
        UPSReadings.UPSCompany = *text;
    p = e;
    p = findFrom(line, p, false).value_or(p);
    e = findFrom(line, p, true).value_or(e);
    if (auto text = cut(line, p, e))
        UPSReadings.UPSModel = *text;
    p = e;
    p = findFrom(line, p, false).value_or(p);
    e = int(line.size());
    if (auto text = cut(line, p, e))
        UPSReadings.UPSVersion = RTrimSpace(*text);
}

bool blankAt(const QString &line, int position)
{
    return position <= line.size() && line.at(position - 1) == QLatin1Char(' ');
}

} // namespace

namespace UpsProtocol {

ReplyKind classifySerialReply(const QString &line)
{
    if (line.size() == StatusReplyLength && line.startsWith(QLatin1Char('(')))
        return ReplyKind::Status;
    if (!line.startsWith(QLatin1Char('#')))
        return ReplyKind::None;
    return line.size() == RatingReplyLength ? ReplyKind::Rating : ReplyKind::Info;
}

QString statusReplyBehindFragment(const QString &line)
{
    if (classifySerialReply(line) != ReplyKind::None)
        return line;
    const qsizetype start = line.lastIndexOf(QLatin1Char('('));
    if (start <= 0)
        return line;
    const QString tail = line.mid(start);
    return classifySerialReply(tail) == ReplyKind::Status ? tail : line;
}

void dispatchSerialReply(const QString &line)
{
    switch (classifySerialReply(line)) {
    case ReplyKind::Status: SetStatusData(line); break;
    case ReplyKind::Rating: SetRatingData(line); break;
    case ReplyKind::Info: SetInfoData(line); break;
    case ReplyKind::None: break;
    }
}

bool isCommand(const QString &text)
{
    static const QRegularExpression grammar(QStringLiteral(
        "\\A(?:Q1|F|I|T|TL|T(?!00)[0-9]{2}|CT|Q|C|S[0-9]{2}|S[0-9]{2}R[0-9]{4})\\z"));
    return grammar.match(text).hasMatch();
}

} // namespace UpsProtocol

void SetStatusData(const QString &line)
{
    readFields(line, StatusFields);
    for (const StatusBitField &bit : StatusBits)
        UPSReadings.*bit.flag = Flag(fieldNumber(field(line, bit.position, 1)) != 0);
    if (UPSReadings.StatusUPSFail)
        UPSReadings.BatteryVolt = 0;
}

void SetRatingData(const QString &line)
{
    readFields(line, RatingFields);
}

void SetInfoData(const QString &line)
{
    if (blankAt(line, 17) && blankAt(line, 28)) {
        for (const TextField &f : InfoFields)
            UPSReadings.*f.text = RTrimSpace(field(line, f.position, f.length));
    } else {
        splitInfoAtBlanks(line);
    }
    ApplyCapabilityRule();
}

QString RTrimSpace(const QString &text)
{
    return korva::vb::RTrim(text);
}

} // namespace DataCenter
