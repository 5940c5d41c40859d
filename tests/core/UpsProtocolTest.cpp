// Reply parsers, acceptance of serial reply lines and the command grammar.

#include "core/UpsProtocol.h"

#include <gtest/gtest.h>

using namespace DataCenter;
using UpsProtocol::ReplyKind;

namespace {

const QString CR = QStringLiteral("\r");
const QString Status = QStringLiteral("(230.0 000.0 230.0 025 50.0 2.27 25.0 00001001") + CR;

// Every field of the record, as text: two records that read the same hold
// the same.
QString recordText(const UPSReadingsRecord &r)
{
    QStringList fields;
    for (const float value : {r.InputVolt, r.InputFaultVolt, r.OutputVolt, r.Frequency, r.BatteryVolt, r.UPSTemp,
                              r.RatingVolt, r.RatingBattery, r.RatingFreq})
        fields << QString::number(value);
    for (const qint16 value : {r.LoadPercent, r.StatusUtilityFail, r.StatusBatteryLow, r.StatusBypassActive,
                               r.StatusUPSFail, r.StatusStandbyType, r.StatusTestOn, r.StatusShutdownActive,
                               r.StatusBeeperOn, r.RatingCurrent, r.HasLoad, r.HasTemperature})
        fields << QString::number(value);
    fields << r.UPSCompany << r.UPSModel << r.UPSVersion;
    return fields.join(QLatin1Char('|'));
}

class UpsProtocolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UPSReadings = UPSReadingsRecord{};
        UPSReadings.LinkOK = True;
    }
};

TEST_F(UpsProtocolTest, StatusReplyIsReadAtItsFixedPositions)
{
    ASSERT_EQ(Status.size(), 47);
    SetStatusData(Status);
    EXPECT_FLOAT_EQ(UPSReadings.InputVolt, 230.0f);
    EXPECT_FLOAT_EQ(UPSReadings.InputFaultVolt, 0.0f);
    EXPECT_FLOAT_EQ(UPSReadings.OutputVolt, 230.0f);
    EXPECT_EQ(UPSReadings.LoadPercent, 25);
    EXPECT_FLOAT_EQ(UPSReadings.Frequency, 50.0f);
    EXPECT_FLOAT_EQ(UPSReadings.BatteryVolt, 2.27f);
    EXPECT_FLOAT_EQ(UPSReadings.UPSTemp, 25.0f);
    const qint16 expected[8] = {False, False, False, False, True, False, False, True};
    const qint16 actual[8] = {UPSReadings.StatusUtilityFail, UPSReadings.StatusBatteryLow,
                              UPSReadings.StatusBypassActive, UPSReadings.StatusUPSFail,
                              UPSReadings.StatusStandbyType, UPSReadings.StatusTestOn,
                              UPSReadings.StatusShutdownActive, UPSReadings.StatusBeeperOn};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(actual[i], expected[i]) << "bit b" << 7 - i;
}

// Every form a whole reply may take is read: the battery voltage of one
// cell (S.SS) or of a standby UPS's whole battery (SS.S), a temperature
// below zero, and a field of dashes, sent for a value the UPS does not
// measure, which reads 0.
TEST_F(UpsProtocolTest, EveryFormOfAWholeStatusReplyIsRead)
{
    using R = UPSReadingsRecord;
    struct Case {
        const char *name;
        int position;       // 1-based, of the field changed in Status
        const char *text;
        float R::*single;
        qint16 R::*integer;
        float value;
    };
    const Case cases[] = {
        {"battery S.SS", 29, "2.05", &R::BatteryVolt, nullptr, 2.05f},
        {"battery SS.S", 29, "27.4", &R::BatteryVolt, nullptr, 27.4f},
        {"temperature below zero", 34, "-5.5", &R::UPSTemp, nullptr, -5.5f},
        {"input of dashes", 2, "---.-", &R::InputVolt, nullptr, 0.0f},
        {"fault voltage of dashes", 8, "---.-", &R::InputFaultVolt, nullptr, 0.0f},
        {"output of dashes", 14, "---.-", &R::OutputVolt, nullptr, 0.0f},
        {"load of dashes", 20, "---", nullptr, &R::LoadPercent, 0.0f},
        {"frequency of dashes", 24, "--.-", &R::Frequency, nullptr, 0.0f},
        {"battery of dashes, S.SS", 29, "-.--", &R::BatteryVolt, nullptr, 0.0f},
        {"battery of dashes, SS.S", 29, "--.-", &R::BatteryVolt, nullptr, 0.0f},
        {"temperature of dashes", 34, "--.-", &R::UPSTemp, nullptr, 0.0f},
    };
    for (const Case &c : cases) {
        SetStatusData(Status);
        QString line = Status;
        line.replace(c.position - 1, int(qstrlen(c.text)), QString::fromLatin1(c.text));
        ASSERT_EQ(line.size(), 47) << c.name;
        EXPECT_EQ(UpsProtocol::classifySerialReply(line), ReplyKind::Status) << c.name;
        EXPECT_TRUE(SetStatusData(line)) << c.name;
        const float read = c.single ? UPSReadings.*c.single : float(UPSReadings.*c.integer);
        EXPECT_FLOAT_EQ(read, c.value) << c.name;
    }

    // The UPS-fail bit (b4) makes the battery voltage 0, whatever the reply
    // says of it.
    QString failed = Status;
    failed.replace(38, 8, QStringLiteral("00011001"));
    EXPECT_TRUE(SetStatusData(failed));
    EXPECT_EQ(UPSReadings.StatusUPSFail, True);
    EXPECT_FLOAT_EQ(UPSReadings.BatteryVolt, 0.0f);
}

// A reply damaged on its way is no reading: not one field of the record
// changes, and the serial line is of no kind that a parser takes. Each
// case is a status reply of 47 characters beginning "(" unless it says
// otherwise.
TEST_F(UpsProtocolTest, ADamagedStatusReplyChangesNothing)
{
    struct Case {
        const char *name;
        QString line;
    };
    const auto changed = [](int position, const char *text) {
        QString line = Status;
        line.replace(position - 1, int(qstrlen(text)), QString::fromLatin1(text));
        return line;
    };
    const auto withChar = [](int position, QChar c) {
        QString line = Status;
        line[position - 1] = c;
        return line;
    };
    const Case cases[] = {
        {"a letter in the input voltage", changed(2, "2x0.0")},
        {"a letter in the fault voltage", changed(8, "0o0.0")},
        {"a letter in the output voltage", changed(14, "2x0.0")},
        {"a letter in the load", changed(20, "0Z5")},
        {"a letter in the frequency", changed(24, "5O.0")},
        {"a letter in the battery voltage", changed(29, "2.2l")},
        {"a letter in the temperature", changed(34, "2S.0")},
        {"the frequency's point flipped to a digit", changed(24, "5614")},
        {"the frequency's point moved", changed(24, "395.")},
        {"a blank inside the frequency", changed(24, "39 5")},
        {"the input voltage without its point", changed(2, "23000")},
        {"an exponent", changed(2, "1E38 ")},
        {"an infinity", changed(2, "INF  ")},
        {"two points", changed(2, "2.3.0")},
        {"blanks for leading zeros", changed(2, "  5.0")},
        {"a sign in a voltage", changed(2, "-30.0")},
        {"a plus in the load", changed(20, "+25")},
        {"dashes and digits", changed(2, "2--.-")},
        {"a status bit of 2", changed(39, "2")},
        {"a status bit blank", changed(40, " ")},
        {"a status bit letter", changed(46, "I")},
        {"a high byte in a status bit", withChar(41, QChar(0xb1))},
        {"a blank between fields lost, one added at the end",
         QStringLiteral("(230.0000.0 230.0 025 50.0 2.27 25.0 00001001 ") + CR},
        {"a field separator flipped", changed(13, "_")},
        {"a CR inside", withChar(20, QChar(13))},
        {"a NUL inside", withChar(30, QChar(0))},
        {"a NUL for a separator", withChar(28, QChar(0))},
        {"no CR at the end", Status.left(46) + QLatin1Char(' ')},
        {"( and 45 letters x", QStringLiteral("(") + QString(45, QLatin1Char('x')) + CR},
        {"all blanks", QStringLiteral("(") + QString(45, QLatin1Char(' ')) + CR},
        {"a letter in the output voltage of a reply on mains", QStringLiteral("(230.0 230.0 2x0.0 025 50.0 2.27 25.0 00000001") + CR},
        {"a character short", Status.left(45) + CR},
        {"a character long", Status.left(46) + QLatin1Char('1') + CR},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(SetStatusData(Status));
        const UPSReadingsRecord before = UPSReadings;
        EXPECT_FALSE(SetStatusData(c.line)) << c.name;
        EXPECT_FALSE(UpsProtocol::isWholeStatusReply(c.line)) << c.name;
        EXPECT_EQ(recordText(UPSReadings), recordText(before)) << c.name;
        const ReplyKind kind = UpsProtocol::classifySerialReply(c.line);
        EXPECT_TRUE(kind == ReplyKind::Damaged || kind == ReplyKind::None) << c.name;
        UpsProtocol::dispatchSerialReply(c.line);
        EXPECT_EQ(recordText(UPSReadings), recordText(before)) << c.name;
    }
}

TEST_F(UpsProtocolTest, RatingReply)
{
    const QString rating = QStringLiteral("#220.0 003 12.00 50.0") + CR;
    ASSERT_EQ(rating.size(), 22);
    EXPECT_TRUE(SetRatingData(rating));
    EXPECT_FLOAT_EQ(UPSReadings.RatingVolt, 220.0f);
    EXPECT_EQ(UPSReadings.RatingCurrent, 3);
    EXPECT_FLOAT_EQ(UPSReadings.RatingBattery, 12.0f);
    EXPECT_FLOAT_EQ(UPSReadings.RatingFreq, 50.0f);
}

// The rating reply is held to its form as the status reply is: a damaged
// one leaves the rated values as they were (0 until a whole one came, so
// the rating query is asked again).
TEST_F(UpsProtocolTest, ADamagedRatingReplyChangesNothing)
{
    const char *damaged[] = {
        "#2x0.0 003 12.00 50.0\r",   // a letter in each field
        "#220.0 0o3 12.00 50.0\r",
        "#220.0 003 1Z.00 50.0\r",
        "#220.0 003 12.00 5O.0\r",
        "#1E38  003 9E+99 50.0\r",   // exponents
        "#220.0 003 1200. 50.0\r",   // the point moved
        "#220.0 2.5 12.00 50.0\r",   // a point in the whole number of amperes
        "#220.0_003 12.00 50.0\r",   // a separator flipped
        "#220.0 003 12.00 50.0 ",     // no CR at the end
    };
    const QString untouched = recordText(UPSReadings);
    for (const char *text : damaged) {
        const QString line = QString::fromLatin1(text);
        ASSERT_EQ(line.size(), 22) << text;
        EXPECT_FALSE(SetRatingData(line)) << text;
        EXPECT_EQ(UpsProtocol::classifySerialReply(line), ReplyKind::Damaged) << text;
        EXPECT_EQ(recordText(UPSReadings), untouched) << text;
    }
    QString withNul = QStringLiteral("#220.0 003 12.00 50.0") + CR;
    withNul[9] = QChar(0);
    EXPECT_FALSE(SetRatingData(withNul));
    EXPECT_EQ(UPSReadings.RatingVolt, 0.0f);
}

struct InfoCase {
    const char *name;
    QString line;
    const char *company, *model, *version;
    qint16 hasLoad;
};

TEST_F(UpsProtocolTest, InformationReplyFixedLayoutAndSplitRule)
{
    const QString before = QStringLiteral("old");
    const InfoCase cases[] = {
        {"fixed layout", QStringLiteral("#ACME POWER      MODEL-1000 V2.1      ") + CR, "ACME POWER", "MODEL-1000", "V2.1", True},
        {"fixed layout ZT4", QStringLiteral("#ACME POWER      MODEL-1000 ZT4.1     ") + CR, "ACME POWER", "MODEL-1000", "ZT4.1", False},
        {"fixed layout zt4 lower case", QStringLiteral("#ACME POWER      MODEL-1000 zt4.1     ") + CR, "ACME POWER", "MODEL-1000", "zt4.1", True},
        {"three words", QStringLiteral("#ACME BIGUPS V3") + CR, "ACME", "BIGUPS", "V3", True},
        {"three words, extra blanks", QStringLiteral("#ACME   BIGUPS   V3  ") + CR, "ACME", "BIGUPS", "V3", True},
        {"two words", QStringLiteral("#ACME V3") + CR, "ACME", "old", "V3", True},
        {"no blank", QStringLiteral("#ACMEBIGUPSV3") + CR, "old", "old", "old", True},
        {"blank right after #", QStringLiteral("# ACME V3") + CR, "", "ACME", "V3", True},
    };
    for (const InfoCase &c : cases) {
        UPSReadings.UPSCompany = UPSReadings.UPSModel = UPSReadings.UPSVersion = before;
        EXPECT_TRUE(SetInfoData(c.line)) << c.name;
        EXPECT_EQ(UPSReadings.UPSCompany, QString::fromUtf8(c.company)) << c.name;
        EXPECT_EQ(UPSReadings.UPSModel, QString::fromUtf8(c.model)) << c.name;
        EXPECT_EQ(UPSReadings.UPSVersion, QString::fromUtf8(c.version)) << c.name;
        EXPECT_EQ(UPSReadings.HasLoad, c.hasLoad) << c.name;
    }
}

// An information reply with a NUL or a CR inside, or without its CR at the
// end, is damaged: the identity and the capability flags stay as they were.
TEST_F(UpsProtocolTest, ADamagedInformationReplyChangesNothing)
{
    const QString fixed = QStringLiteral("#ACME POWER      MODEL-1000 V2.1      ") + CR;
    ASSERT_TRUE(SetInfoData(fixed));
    const QString before = recordText(UPSReadings);
    QString withNul = fixed;
    withNul[8] = QChar(0);
    QString withCr = QStringLiteral("#ACME BIGUPS V3") + CR;
    withCr[5] = CR.front();
    const std::pair<const char *, QString> cases[] = {
        {"a NUL inside", withNul},
        {"a CR inside", withCr},
        {"no CR at the end", fixed.chopped(1)},
        {"a NUL for its CR", fixed.chopped(1) + QChar(0)},
    };
    for (const auto &[name, line] : cases) {
        EXPECT_FALSE(SetInfoData(line)) << name;
        EXPECT_EQ(recordText(UPSReadings), before) << name;
    }
    EXPECT_EQ(UpsProtocol::classifySerialReply(withNul), ReplyKind::Damaged);
}

// Over USB a reply fills a 47-byte report: the reply is the report up to
// its CR, and the zeros after it are no part of it. Each kind is read so.
TEST_F(UpsProtocolTest, TheReplyInAUsbReportEndsAtItsCr)
{
    const auto report = [](const QString &reply) { return reply + QString(47 - reply.size(), QChar(0)); };
    EXPECT_EQ(UpsProtocol::replyInReport(Status), Status);
    EXPECT_TRUE(SetStatusData(UpsProtocol::replyInReport(Status)));
    const QString rating = QStringLiteral("#220.0 003 12.00 50.0") + CR;
    EXPECT_EQ(UpsProtocol::replyInReport(report(rating)), rating);
    EXPECT_TRUE(SetRatingData(UpsProtocol::replyInReport(report(rating))));
    EXPECT_FLOAT_EQ(UPSReadings.RatingVolt, 220.0f);
    EXPECT_TRUE(SetInfoData(UpsProtocol::replyInReport(report(QStringLiteral("#ACME BIGUPS V3") + CR))));
    EXPECT_EQ(UPSReadings.UPSVersion, QStringLiteral("V3"));
    // A report without a CR is a reply without its end.
    const QString cut = report(QStringLiteral("#ACME BIGUPS V4"));
    EXPECT_EQ(UpsProtocol::replyInReport(cut), cut);
    EXPECT_FALSE(SetInfoData(cut));
    EXPECT_EQ(UPSReadings.UPSVersion, QStringLiteral("V3"));
}

TEST_F(UpsProtocolTest, SerialRepliesAreTakenByContentAlone)
{
    const QString info22 = QStringLiteral("#ACME BIG 1 2 3 4 5 6") + CR;
    ASSERT_EQ(info22.size(), 22);
    const std::pair<QString, ReplyKind> cases[] = {
        {Status, ReplyKind::Status},
        {Status.mid(1), ReplyKind::None},                                 // 46 characters
        {QStringLiteral(" ") + Status, ReplyKind::None},                  // 48 characters
        {QStringLiteral("#") + Status.mid(1), ReplyKind::Info},           // 47 with "#"
        {QStringLiteral("#220.0 003 12.00 50.0") + CR, ReplyKind::Rating},
        {info22, ReplyKind::Damaged},
        {QStringLiteral("#ACME BIGUPS V3") + CR, ReplyKind::Info},
        {QStringLiteral("Q1") + CR, ReplyKind::None},
        {QString(), ReplyKind::None},
    };
    for (const auto &[line, kind] : cases)
        EXPECT_EQ(UpsProtocol::classifySerialReply(line), kind) << line.toStdString();

    // An information reply that happens to be 22 characters long is taken
    // for a rating reply, and a damaged one: neither is read from it.
    UpsProtocol::dispatchSerialReply(info22);
    EXPECT_TRUE(UPSReadings.UPSCompany.isEmpty());
    EXPECT_EQ(UPSReadings.RatingVolt, 0.0f);
    EXPECT_EQ(UPSReadings.RatingCurrent, 0);
}

TEST_F(UpsProtocolTest, CommandGrammar)
{
    const char *accepted[] = {"Q1", "F", "I", "T", "TL", "T01", "T05", "T10", "T99", "CT", "Q", "C", "S05", "S05R0010", "S99R9999"};
    for (const char *c : accepted)
        EXPECT_TRUE(UpsProtocol::isCommand(QString::fromLatin1(c))) << c;
    const char *refused[] = {"", "X", "T1", "T5", "T00", "T100", "S5", "S120", "S120R0001", "S05R001", "S05R00100", "T5\rS01",
                             "Q1\r", "q1", " T", "S05 R0010", "TLX", "S05R0010\n"};
    for (const char *c : refused)
        EXPECT_FALSE(UpsProtocol::isCommand(QString::fromLatin1(c))) << c;
    EXPECT_FALSE(UpsProtocol::isCommand(QStringLiteral("T٣")));  // a digit of another script
}

TEST(RTrimSpace, RemovesTrailingBlanksOnly)
{
    EXPECT_EQ(RTrimSpace(QStringLiteral("  ab  ")), QStringLiteral("  ab"));
    EXPECT_EQ(RTrimSpace(QStringLiteral("ab\t")), QStringLiteral("ab\t"));
    EXPECT_EQ(RTrimSpace(QStringLiteral("   ")), QString());
}

} // namespace
