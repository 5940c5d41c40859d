#include "core/UpsProtocol.h"

#include "platform/VbRuntime.h"

#include <QRegularExpression>
#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace DataCenter {

namespace {

// One numeric field of a reply: its 1-based position, the forms it is
// written in, and the record field it is read into (a single, or a 16-bit
// integer that takes the value rounded half to even). In a form "0" stands
// for a digit, "-" for a digit or a leading minus, "." for the point; the
// field is as long as its form.
struct ReplyField {
    int position;
    std::string_view form;
    std::string_view otherForm;   // empty: the field has one form
    float UPSReadingsRecord::*single;
    qint16 UPSReadingsRecord::*integer;
};

// A reply of numeric fields between blanks: its first character and length
// (its CR included), its fields in order, and where its eight status bits
// begin (0: it has none).
struct ReplyLayout {
    char first;
    int length;
    std::span<const ReplyField> fields;
    int bitsFrom;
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
    {2, "000.0", {}, &R::InputVolt, nullptr},
    {8, "000.0", {}, &R::InputFaultVolt, nullptr},
    {14, "000.0", {}, &R::OutputVolt, nullptr},
    {20, "000", {}, nullptr, &R::LoadPercent},
    {24, "00.0", {}, &R::Frequency, nullptr},
    // One cell of an on-line UPS, or the whole battery of a standby one.
    {29, "0.00", "00.0", &R::BatteryVolt, nullptr},
    {34, "-0.0", {}, &R::UPSTemp, nullptr},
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
    {2, "000.0", {}, &R::RatingVolt, nullptr},
    {8, "000", {}, nullptr, &R::RatingCurrent},
    {12, "00.00", {}, &R::RatingBattery, nullptr},
    {18, "00.0", {}, &R::RatingFreq, nullptr},
}};

constexpr ReplyLayout StatusLayout{'(', UpsProtocol::StatusReplyLength, StatusFields, StatusBits.front().position};
constexpr ReplyLayout RatingLayout{'#', UpsProtocol::RatingReplyLength, RatingFields, 0};

// The values of a reply's fields, in the order of its layout.
using FieldValues = std::array<double, StatusFields.size()>;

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

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// True when text is written in form, or is the form's dashes.
bool writtenIn(QStringView text, std::string_view form, bool dashes)
{
    if (text.size() != qsizetype(form.size()))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char f = form[size_t(i)];
        const bool fits = f == '.' ? c == u'.'
                          : dashes ? c == u'-'
                                   : isDigit(c) || (f == '-' && c == u'-');
        if (!fits)
            return false;
    }
    return true;
}

// The value of a field written in one of its forms; a field of dashes reads
// 0. Nothing when it is written otherwise.
std::optional<double> fieldValue(QStringView text, const ReplyField &f)
{
    for (const std::string_view form : {f.form, f.otherForm}) {
        if (form.empty())
            continue;
        if (writtenIn(text, form, true))
            return 0.0;
        if (writtenIn(text, form, false))
            return korva::vb::Val(text.toString());
    }
    return std::nullopt;
}

// The values of the fields of a whole reply of this layout: its length,
// its first character, its CR at the end, every field in its form, blanks
// between them, and status bits of 0 or 1. Nothing for a damaged reply.
std::optional<FieldValues> readWhole(const QString &line, const ReplyLayout &layout)
{
    if (line.size() != layout.length || line.front() != QLatin1Char(layout.first) || line.back() != UpsProtocol::CR)
        return std::nullopt;
    const auto blanksUpTo = [&line](int from, int to) {
        for (int position = from; position < to; ++position)
            if (line.at(position - 1) != QLatin1Char(' '))
                return false;
        return true;
    };
    FieldValues values{};
    int next = 2;  // the first position after the last field read
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        const ReplyField &f = layout.fields[i];
        const int length = int(f.form.size());
        const std::optional<double> value = fieldValue(QStringView(line).mid(f.position - 1, length), f);
        if (!blanksUpTo(next, f.position) || !value)
            return std::nullopt;
        values[i] = *value;
        next = f.position + length;
    }
    const int bitsEnd = layout.bitsFrom + int(StatusBits.size());
    if (layout.bitsFrom > 0) {
        if (!blanksUpTo(next, layout.bitsFrom))
            return std::nullopt;
        for (int position = layout.bitsFrom; position < bitsEnd; ++position)
            if (line.at(position - 1) != u'0' && line.at(position - 1) != u'1')
                return std::nullopt;
        next = bitsEnd;
    }
    if (!blanksUpTo(next, layout.length))
        return std::nullopt;
    return values;
}

void storeFields(const FieldValues &values, std::span<const ReplyField> fields)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const ReplyField &f = fields[i];
        if (f.single)
            UPSReadings.*f.single = float(values[i]);
        else
            UPSReadings.*f.integer = korva::vb::CInt(values[i]);
    }
}

// "#", its texts, and its CR at the end alone, with no NUL anywhere.
bool isWholeInfoReply(const QString &line)
{
    return line.startsWith(QLatin1Char('#')) && line.indexOf(UpsProtocol::CR) == line.size() - 1
           && !line.contains(QChar(0));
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

namespace {

// The kind of a line by its shape alone, whole or damaged.
ReplyKind shapeOf(const QString &line)
{
    if (line.size() == StatusReplyLength && line.startsWith(QLatin1Char('(')))
        return ReplyKind::Status;
    if (!line.startsWith(QLatin1Char('#')))
        return ReplyKind::None;
    return line.size() == RatingReplyLength ? ReplyKind::Rating : ReplyKind::Info;
}

} // namespace

ReplyKind classifySerialReply(const QString &line)
{
    const ReplyKind kind = shapeOf(line);
    const bool whole = kind == ReplyKind::Status   ? readWhole(line, StatusLayout).has_value()
                       : kind == ReplyKind::Rating ? readWhole(line, RatingLayout).has_value()
                       : kind == ReplyKind::Info   ? isWholeInfoReply(line)
                                                   : true;
    return whole ? kind : ReplyKind::Damaged;
}

QString replyInReport(const QString &report)
{
    const qsizetype end = report.indexOf(CR);
    return end < 0 ? report : report.left(end + 1);
}

bool isWholeStatusReply(const QString &line)
{
    return readWhole(line, StatusLayout).has_value();
}

QString statusReplyBehindFragment(const QString &line)
{
    if (shapeOf(line) != ReplyKind::None)
        return line;
    const qsizetype start = line.lastIndexOf(QLatin1Char('('));
    if (start <= 0)
        return line;
    const QString tail = line.mid(start);
    return isWholeStatusReply(tail) ? tail : line;
}

void dispatchSerialReply(const QString &line)
{
    switch (shapeOf(line)) {
    case ReplyKind::Status: SetStatusData(line); break;
    case ReplyKind::Rating: SetRatingData(line); break;
    case ReplyKind::Info: SetInfoData(line); break;
    case ReplyKind::None:
    case ReplyKind::Damaged: break;
    }
}

bool isCommand(const QString &text)
{
    static const QRegularExpression grammar(QStringLiteral(
        "\\A(?:Q1|F|I|T|TL|T(?!00)[0-9]{2}|CT|Q|C|S[0-9]{2}|S[0-9]{2}R[0-9]{4})\\z"));
    return grammar.match(text).hasMatch();
}

} // namespace UpsProtocol

bool SetStatusData(const QString &line)
{
    const std::optional<FieldValues> values = readWhole(line, StatusLayout);
    if (!values)
        return false;
    storeFields(*values, StatusFields);
    for (const StatusBitField &bit : StatusBits)
        UPSReadings.*bit.flag = Flag(line.at(bit.position - 1) == u'1');
    if (UPSReadings.StatusUPSFail)
        UPSReadings.BatteryVolt = 0;
    return true;
}

bool SetRatingData(const QString &line)
{
    const std::optional<FieldValues> values = readWhole(line, RatingLayout);
    if (!values)
        return false;
    storeFields(*values, RatingFields);
    return true;
}

bool SetInfoData(const QString &line)
{
    if (!isWholeInfoReply(line))
        return false;
    if (blankAt(line, 17) && blankAt(line, 28)) {
        for (const TextField &f : InfoFields)
            UPSReadings.*f.text = RTrimSpace(field(line, f.position, f.length));
    } else {
        splitInfoAtBlanks(line);
    }
    ApplyCapabilityRule();
    return true;
}

QString RTrimSpace(const QString &text)
{
    return korva::vb::RTrim(text);
}

} // namespace DataCenter
