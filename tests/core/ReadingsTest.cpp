// Battery capacity, temperature display and the UPS state code.

#include "core/DataCenterReadings.h"
#include "core/Settings.h"

#include <gtest/gtest.h>

using namespace DataCenter;

namespace {

// Each test starts from an empty readings record with the link up and Celsius display. The
// formulas are therefore checked as on a live link unless a case clears LinkOK.
class ReadingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UPSReadings = UPSReadingsRecord{};
        UPSReadings.LinkOK = True;
        settings().Celsius = true;
    }
};

// One battery reading: the UPS kind, the rated battery voltage (used for standby units), the
// measured voltage and the whole percent expected.
struct CapacityCase {
    bool standby;
    float ratingBattery;
    float volt;
    qint16 percent;
};

TEST_F(ReadingsTest, BatteryPercentFollowsTheTwoFormulasWithSingleLimits)
{
    // The standby cases fit a straight line from 10.0 to 13.6 V a block, cut down to a whole
    // percent. For example, 24.0 V on two blocks is 4.0 of 7.2 V above the floor, 55.5, so 55. The
    // rating becomes a block count by rounding half to even, and a count of zero gives 0 %.
    const CapacityCase cases[] = {
        // Standby UPS, 24 V battery: two 12 V blocks.
        {true, 24, 27.2f, 100},
        {true, 24, 26.6f, 91},   // 13.3 V a block is inside the band
        {true, 24, 24.0f, 55},
        {true, 24, 20.0f, 0},
        {true, 24, 19.99f, 0},
        {true, 0, 13.0f, 0},     // rating not yet received
        {true, 11.4f, 13.0f, 0}, // below one block
        {true, 11.5f, 13.0f, 83},// 11.5 rounds to 12: one block
        {true, 12.5f, 13.0f, 83},// 12.5 rounds to 12 (half to even)
        {true, -24, 13.0f, 83},  // a negative block count counts as one
        // On-line UPS: one cell.
        {false, 0, 2.27f, 100},
        {false, 0, 2.21f, 90},
        {false, 0, 2.20f, 88},
        {false, 0, 1.94f, 45},
        {false, 0, 1.68f, 2},
        {false, 0, 1.67f, 0},
        {false, 0, 0.0f, 0},
        {false, 0, 1e30f, 100},
    };
    // The streamed text names the failing case, since the table rows carry no names.
    for (const CapacityCase &c : cases) {
        UPSReadings.StatusStandbyType = Flag(c.standby);
        UPSReadings.RatingBattery = c.ratingBattery;
        EXPECT_EQ(GetBatteryPercent(c.volt), c.percent)
            << (c.standby ? "standby " : "on-line ") << c.ratingBattery << " V rated, " << c.volt << " V";
    }
}

TEST_F(ReadingsTest, FahrenheitIsCutToOneDecimal)
{
    settings().Celsius = false;
    // 25.3 C is 77.54 F and 60.1 C is 140.18 F, yet 77.5 and 140.1 are expected: the value is cut
    // to one decimal, not rounded.
    const std::pair<float, float> cases[] = {{60.1f, 140.1f}, {25.3f, 77.5f}, {60.0f, 140.0f}, {0.0f, 32.0f}};
    for (auto [celsius, fahrenheit] : cases) {
        UPSReadings.UPSTemp = celsius;
        EXPECT_FLOAT_EQ(GetTemperature(), fahrenheit) << celsius;
    }
    // Back in Celsius the stored temperature is shown as it is.
    settings().Celsius = true;
    UPSReadings.UPSTemp = 60.1f;
    EXPECT_FLOAT_EQ(GetTemperature(), 60.1f);
}

// One row of the state table: the link, the five status flags, load, battery voltage, temperature
// with its display unit, and the state code expected.
struct StateCase {
    const char *name;
    bool link;
    bool utilityFail, batteryLow, upsFail, testOn, standby;
    qint16 load;
    float batteryVolt;
    float temp;
    bool celsius;
    qint16 state;
};

TEST_F(ReadingsTest, StateCodeKeepsItsPriorityOrder)
{
    // The rows pin the priority order. The battery-low flag alone on mains stays normal, and a
    // load of 100 is no overload while 101 is. An all-zero record with the link up reads as
    // charging, since 0 V gives 0 %, below the 99 % the charging row names.
    const StateCase cases[] = {
        {"no link beats everything", false, true, true, true, true, false, 150, 2.27f, 70, true, StateNoLink},
        {"normal", true, false, false, false, false, false, 20, 2.27f, 25, true, StateNormal},
        {"charging below 99 %", true, false, false, false, false, false, 20, 2.20f, 25, true, StateCharging},
        {"standby 26.6 V charging", true, false, false, false, false, true, 20, 26.6f, 25, true, StateCharging},
        {"standby 27.2 V normal", true, false, false, false, false, true, 20, 27.2f, 25, true, StateNormal},
        {"testing", true, false, false, false, true, false, 20, 2.27f, 25, true, StateTesting},
        {"60.0 C is not over", true, false, false, false, false, false, 20, 2.27f, 60.0f, true, StateNormal},
        {"60.1 C is over", true, false, false, false, false, false, 20, 2.27f, 60.1f, true, StateOverTemp},
        {"140.0 F is not over", true, false, false, false, false, false, 20, 2.27f, 60.0f, false, StateNormal},
        {"140.1 F is over", true, false, false, false, false, false, 20, 2.27f, 60.1f, false, StateOverTemp},
        {"UPS fault", true, false, false, true, true, false, 20, 2.27f, 70, true, StateUPSFault},
        {"on battery beats test and fault", true, true, false, true, true, false, 20, 2.27f, 25, true, StateOnBattery},
        {"battery low", true, true, true, true, true, false, 20, 2.27f, 25, true, StateBatteryLow},
        {"battery low flag on mains", true, false, true, false, false, false, 20, 2.27f, 25, true, StateNormal},
        {"overload beats battery low", true, true, true, false, false, false, 101, 2.27f, 25, true, StateOverload},
        {"load 100 is no overload", true, false, false, false, false, false, 100, 2.27f, 25, true, StateNormal},
        {"all zero after link up", true, false, false, false, false, false, 0, 0, 0, true, StateCharging},
    };
    for (const StateCase &c : cases) {
        // Each case starts from an empty record, so no flag from the previous case carries over.
        UPSReadings = UPSReadingsRecord{};
        UPSReadings.LinkOK = Flag(c.link);
        UPSReadings.StatusUtilityFail = Flag(c.utilityFail);
        UPSReadings.StatusBatteryLow = Flag(c.batteryLow);
        UPSReadings.StatusUPSFail = Flag(c.upsFail);
        UPSReadings.StatusTestOn = Flag(c.testOn);
        UPSReadings.StatusStandbyType = Flag(c.standby);
        // With a 24 V rating the standby rows read as two blocks: 26.6 V is 91 % and charging,
        // while 27.2 V is 100 % and normal.
        UPSReadings.RatingBattery = 24;
        UPSReadings.LoadPercent = c.load;
        UPSReadings.BatteryVolt = c.batteryVolt;
        UPSReadings.UPSTemp = c.temp;
        settings().Celsius = c.celsius;
        EXPECT_EQ(GetUPSState(), c.state) << c.name;
    }
}

TEST_F(ReadingsTest, CapabilityRuleNeedsLinkAndAVersionNotStartingZT4)
{
    struct Case { bool link; const char *version; bool standby; qint16 load, temp; };
    // The "ZT4" prefix is matched with case, so "zt4-1" counts as any other version. A standby UPS
    // keeps the load reading but loses the temperature. An empty version or a lost link gives
    // neither.
    const Case cases[] = {
        {true, "V1.0", false, True, True},
        {true, "V1.0", true, True, False},
        {true, "ZT4-1", false, False, False},
        {true, "zt4-1", false, True, True},
        {true, "", false, False, False},
        {false, "V1.0", false, False, False},
    };
    for (const Case &c : cases) {
        UPSReadings.LinkOK = Flag(c.link);
        UPSReadings.UPSVersion = QString::fromLatin1(c.version);
        UPSReadings.StatusStandbyType = Flag(c.standby);
        ApplyCapabilityRule();
        EXPECT_EQ(GetHasLoad(), c.load) << c.version << c.link;
        EXPECT_EQ(GetHasTemperature(), c.temp) << c.version << c.link;
    }
}

TEST_F(ReadingsTest, ClearingKeepsStatusAndCapabilityFlags)
{
    UPSReadings.InputVolt = 230;
    UPSReadings.LoadPercent = 25;
    UPSReadings.RatingVolt = 220;
    UPSReadings.RatingCurrent = 3;
    UPSReadings.UPSCompany = QStringLiteral("ACME");
    UPSReadings.UPSVersion = QStringLiteral("V1");
    UPSReadings.StatusUtilityFail = True;
    UPSReadings.HasLoad = True;
    // The clearing zeroes measured values, ratings and identity text, but keeps the utility-fail,
    // capability and link flags.
    ClearReadings();
    EXPECT_EQ(GetInputVolt(), 0);
    EXPECT_EQ(GetLoadPercent(), 0);
    EXPECT_EQ(GetRatingVolt(), 0);
    EXPECT_EQ(GetRatingCurrent(), 0);
    EXPECT_TRUE(GetUPSCompany().isEmpty());
    EXPECT_TRUE(GetUPSVersion().isEmpty());
    EXPECT_EQ(GetUtilityFail(), True);
    EXPECT_EQ(GetHasLoad(), True);
    EXPECT_EQ(GetLinkOK(), True);
}

TEST_F(ReadingsTest, FrequencyTextHasNoLeadingBlank)
{
    UPSReadings.Frequency = 50.0f;
    // A whole frequency shows with no decimals and no leading blank.
    EXPECT_EQ(GetFrequencyText(), QStringLiteral("50"));
    UPSReadings.Frequency = 49.9f;
    EXPECT_EQ(GetFrequencyText(), QStringLiteral("49.9"));
}

} // namespace
