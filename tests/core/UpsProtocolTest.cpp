// Reply parsers, acceptance of serial reply lines and the command grammar.

#include "core/UpsProtocol.h"

#include <gtest/gtest.h>

using namespace DataCenter;
using UpsProtocol::ReplyKind;

namespace {

const QString CR = QStringLiteral("\r");
const QString Status = QStringLiteral("(230.0 000.0 230.0 025 50.0 2.27 25.0 00001001") + CR;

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

TEST_F(UpsProtocolTest, StatusBitsAreNonZeroDigitTests)
{
    // b7 "2" set, b6 blank clear, b5 letter clear, b4 "1" set: the UPS-fail
    // bit also forces the battery voltage to 0.
    QString line = Status;
    line.replace(38, 4, QStringLiteral("2 x1"));
    SetStatusData(line);
    EXPECT_EQ(UPSReadings.StatusUtilityFail, True);
    EXPECT_EQ(UPSReadings.StatusBatteryLow, False);
    EXPECT_EQ(UPSReadings.StatusBypassActive, False);
    EXPECT_EQ(UPSReadings.StatusUPSFail, True);
    EXPECT_FLOAT_EQ(UPSReadings.BatteryVolt, 0.0f);
}

TEST_F(UpsProtocolTest, ShiftedOrEmptyFieldsReadByTheLeadingNumberRule)
{
    // One blank missing after the input voltage and one extra at the end:
    // still 47 characters, read at the fixed positions all the same.
    const QString shifted = QStringLiteral("(230.0000.0 230.0 025 50.0 2.27 25.0 00001001 ") + CR;
    ASSERT_EQ(shifted.size(), 47);
    SetStatusData(shifted);
    EXPECT_FLOAT_EQ(UPSReadings.InputVolt, 230.0f);     // "230.0"
    EXPECT_FLOAT_EQ(UPSReadings.InputFaultVolt, 0.0f);  // "00.0 "
    EXPECT_FLOAT_EQ(UPSReadings.OutputVolt, 30.0f);     // "30.0 "
    EXPECT_EQ(UPSReadings.LoadPercent, 25);             // "25 "
    EXPECT_FLOAT_EQ(UPSReadings.Frequency, 0.0f);       // "0.0 "
    EXPECT_FLOAT_EQ(UPSReadings.UPSTemp, 5.0f);         // "5.0 "
    EXPECT_EQ(UPSReadings.StatusUPSFail, True);         // "0001001 ": b4 and b1
    EXPECT_EQ(UPSReadings.StatusShutdownActive, True);
    EXPECT_EQ(UPSReadings.StatusBeeperOn, False);
    EXPECT_FLOAT_EQ(UPSReadings.BatteryVolt, 0.0f);

    const QString blanks = QStringLiteral("(      ---- ") + QString(34, QLatin1Char(' ')) + CR;
    ASSERT_EQ(blanks.size(), 47);
    SetStatusData(blanks);
    EXPECT_EQ(UPSReadings.InputVolt, 0.0f);
    EXPECT_EQ(UPSReadings.LoadPercent, 0);
    EXPECT_EQ(UPSReadings.StatusBeeperOn, False);
}

TEST_F(UpsProtocolTest, FieldsThatAreNoPlainDecimalNumberReadAsEmpty)
{
    // Exponents and infinities from a garbled or hostile line never become
    // readings: such a field holds no number and reads as 0.
    struct Case {
        const char *input;     // positions 2-6
        const char *load;      // positions 20-22
        float inputVolt;
        qint16 loadPercent;
    };
    const Case cases[] = {
        {"9E99 ", "025", 0.0f, 25},
        {"1E38 ", "9E9", 0.0f, 0},
        {"INF  ", "inf", 0.0f, 0},
        {"-1.5 ", "+12", -1.5f, 12},
        {"  .5 ", "2 3", 0.5f, 23},
        {"1.2.3", "1e2", 0.0f, 0},
    };
    for (const Case &c : cases) {
        QString line = Status;
        line.replace(1, 5, QString::fromLatin1(c.input));
        line.replace(19, 3, QString::fromLatin1(c.load));
        ASSERT_EQ(line.size(), 47);
        SetStatusData(line);
        EXPECT_EQ(UPSReadings.InputVolt, c.inputVolt) << c.input;
        EXPECT_EQ(UPSReadings.LoadPercent, c.loadPercent) << c.load;
    }
    SetRatingData(QStringLiteral("#1E38  003 9E+99 50.0") + CR);
    EXPECT_EQ(UPSReadings.RatingVolt, 0.0f);
    EXPECT_EQ(UPSReadings.RatingBattery, 0.0f);
    EXPECT_EQ(UPSReadings.RatingCurrent, 3);
}

TEST_F(UpsProtocolTest, RatingReply)
{
    const QString rating = QStringLiteral("#220.0 003 12.00 50.0") + CR;
    ASSERT_EQ(rating.size(), 22);
    SetRatingData(rating);
    EXPECT_FLOAT_EQ(UPSReadings.RatingVolt, 220.0f);
    EXPECT_EQ(UPSReadings.RatingCurrent, 3);
    EXPECT_FLOAT_EQ(UPSReadings.RatingBattery, 12.0f);
    EXPECT_FLOAT_EQ(UPSReadings.RatingFreq, 50.0f);
}

TEST_F(UpsProtocolTest, RatingCurrentRoundsHalfToEven)
{
    SetRatingData(QStringLiteral("#220.0 2.5 12.00 50.0") + CR);
    EXPECT_EQ(UPSReadings.RatingCurrent, 2);
    SetRatingData(QStringLiteral("#220.0 3.5 12.00 50.0") + CR);
    EXPECT_EQ(UPSReadings.RatingCurrent, 4);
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
        SetInfoData(c.line);
        EXPECT_EQ(UPSReadings.UPSCompany, QString::fromUtf8(c.company)) << c.name;
        EXPECT_EQ(UPSReadings.UPSModel, QString::fromUtf8(c.model)) << c.name;
        EXPECT_EQ(UPSReadings.UPSVersion, QString::fromUtf8(c.version)) << c.name;
        EXPECT_EQ(UPSReadings.HasLoad, c.hasLoad) << c.name;
    }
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
        {info22, ReplyKind::Rating},
        {QStringLiteral("#ACME BIGUPS V3") + CR, ReplyKind::Info},
        {QStringLiteral("Q1") + CR, ReplyKind::None},
        {QString(), ReplyKind::None},
    };
    for (const auto &[line, kind] : cases)
        EXPECT_EQ(UpsProtocol::classifySerialReply(line), kind) << line.toStdString();

    // An information reply that happens to be 22 characters long is parsed
    // as a rating reply.
    UpsProtocol::dispatchSerialReply(info22);
    EXPECT_TRUE(UPSReadings.UPSCompany.isEmpty());
    EXPECT_EQ(UPSReadings.RatingVolt, 0.0f);      // "ACME " reads as 0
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
