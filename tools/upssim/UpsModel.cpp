/*
 * Implements the simulated UPS. handle parses one protocol command and either answers from
 * UpsState through the ReplyFormat functions or changes state. advance moves the test, shutdown
 * and battery-drain timers on by simulated seconds; the timers are doubles in seconds, and a
 * negative value means not running. Operator actions change the same state and remember values
 * such as the mains voltage, the load before an overload and the output before a shutdown, so
 * undoing an action brings them back.
 */
#include "UpsModel.h"

#include "ReplyFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace upssim {

namespace {

constexpr double ShortTestSeconds = 10;
constexpr double OverloadPercent = 110;
constexpr double NoRestoreMinutes = 9999;

bool allDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Minutes of a shutdown delay: digits ("05"), or ".n" for n tenths of a minute.
std::optional<double> delayMinutes(const std::string& text)
{
    if (allDigits(text))
        return std::atof(text.c_str());
    if (text.size() == 2 && text[0] == '.' && std::isdigit(static_cast<unsigned char>(text[1])))
        return (text[1] - '0') / 10.0;
    return std::nullopt;
}

} // namespace

std::optional<std::string> UpsModel::handle(const std::string& command)
{
    if (command == "Q1") {
        if (m_reportsShutdownBit)
            return statusReply(m_state);
        // The shutdown bit is hidden on a copy, so the model still knows a shutdown is pending.
        UpsState reported = m_state;
        reported.bits[ShutdownActive] = false;
        return statusReply(reported);
    }
    if (command == "F")
        return ratingReply(m_state);
    if (command == "I")
        return infoReply(m_state);
    if (command == "T") {
        startTest(ShortTestSeconds);
        return std::nullopt;
    }
    if (command == "TL") {
        startTest(-1);
        return std::nullopt;
    }
    // A timed test gives its minutes as two digits, 01 to 99; "T5" is no
    // command of the protocol and is echoed like any other.
    if (command.size() == 3 && command[0] == 'T' && allDigits(command.substr(1)) && command != "T00") {
        // "T03" runs for 180 seconds.
        startTest(60.0 * std::atof(command.c_str() + 1));
        return std::nullopt;
    }
    if (command == "CT") {
        endTest();
        return std::nullopt;
    }
    if (command == "Q") {
        setBit(BeeperOn, !bit(BeeperOn));
        return std::nullopt;
    }
    if (command == "C") {
        cancelShutdown();
        return std::nullopt;
    }
    // A shutdown whose arguments do not parse falls through and is echoed like an unknown command.
    if (command.size() > 1 && command[0] == 'S' && startShutdown(command.substr(1)))
        return std::nullopt;
    // A bare CR asks nothing. Our own replies coming back through a terminal
    // that echoes are not echoed again, which would make an endless loop.
    if (command.empty() || command[0] == '(' || command[0] == '#')
        return std::nullopt;
    return command + '\r';
}

bool UpsModel::startShutdown(const std::string& arguments)
{
    // "05R0010" splits into a five-minute delay and a ten-minute restore. Without R no restore is
    // planned, and "R9999" or more keeps the output off until "C".
    const size_t r = arguments.find('R');
    const std::optional<double> minutes = delayMinutes(arguments.substr(0, r));
    if (!minutes)
        return false;
    double restoreMinutes = -1;
    if (r != std::string::npos) {
        const std::string restore = arguments.substr(r + 1);
        if (!allDigits(restore))
            return false;
        restoreMinutes = std::atof(restore.c_str());
    }
    // The output voltage is remembered only when no earlier shutdown holds it. A repeated S during
    // the countdown, or after the output went off, therefore keeps the original value for the
    // restore.
    if (m_shutdownLeft < 0 && m_outputBeforeShutdown <= 0)
        m_outputBeforeShutdown = m_state.outputVolt;
    setBit(ShutdownActive, true);
    m_shutdownLeft = *minutes * 60;
    m_restorePlanned = restoreMinutes >= 0 && restoreMinutes < NoRestoreMinutes;
    m_restoreLeft = m_restorePlanned ? restoreMinutes * 60 : -1;
    // With a delay of "00", this turns the output off at once.
    advance(0);
    return true;
}

void UpsModel::cancelShutdown()
{
    if (m_shutdownLeft < 0 && !bit(ShutdownActive))
        return;
    if (m_outputBeforeShutdown > 0)
        m_state.outputVolt = m_outputBeforeShutdown;
    m_outputBeforeShutdown = 0;
    m_shutdownLeft = -1;
    m_restoreLeft = -1;
    m_restorePlanned = false;
    setBit(ShutdownActive, false);
}

void UpsModel::startTest(double seconds)
{
    setBit(TestOn, true);
    m_testUntilLow = seconds < 0;
    // A test run until low keeps no countdown; advanceTest ends it when the battery reaches the
    // low voltage.
    m_testLeft = m_testUntilLow ? 0 : seconds;
}

void UpsModel::endTest()
{
    setBit(TestOn, false);
    m_testLeft = -1;
    m_testUntilLow = false;
}

void UpsModel::advance(double seconds)
{
    advanceTest(seconds);
    advanceShutdown(seconds);
}

void UpsModel::advanceTest(double seconds)
{
    if (bit(TestOn) && !m_testUntilLow && m_testLeft >= 0) {
        m_testLeft -= seconds;
        // The timed test ends before the drain below, so the slice in which it ends drains the
        // battery only if the mains have failed.
        if (m_testLeft <= 0)
            endTest();
    }
    drainBattery(seconds);
    if (m_testUntilLow && m_state.batteryVolt <= lowBatteryVolt())
        endTest();
}

void UpsModel::advanceShutdown(double seconds)
{
    if (m_shutdownLeft >= 0) {
        m_shutdownLeft -= seconds;
        if (m_shutdownLeft > 0)
            return;
        // Time left over after the output went off goes to the restore countdown. With 2 seconds
        // left, an advance of 5 counts 3 seconds against the restore.
        seconds = -m_shutdownLeft; // time that passed after the output went off
        m_shutdownLeft = -1;
        m_state.outputVolt = 0;
    }
    // The restore counts only while the output is off. It ends by cancelling the shutdown, which
    // brings back the remembered output voltage.
    if (m_restorePlanned && m_state.outputVolt <= 0) {
        m_restoreLeft -= seconds;
        if (m_restoreLeft <= 0)
            cancelShutdown();
    }
}

void UpsModel::drainBattery(double seconds)
{
    const bool onBattery = bit(UtilityFail) || bit(TestOn);
    if (!onBattery || m_drainMinutes <= 0 || seconds <= 0)
        return;
    const double low = lowBatteryVolt();
    if (m_state.batteryVolt <= low)
        return;
    // The drain is linear. An on-line cell falling from 2.27 V to 1.75 V over the default 10
    // minutes loses about 0.00087 V per second.
    const double perSecond = (fullBatteryVolt() - low) / (m_drainMinutes * 60);
    m_state.batteryVolt = std::max(low, m_state.batteryVolt - perSecond * seconds);
    // A test alone drains the battery, but only a mains failure sets the low-battery bit.
    if (m_state.batteryVolt <= low && bit(UtilityFail))
        setBit(BatteryLow, true);
}

void UpsModel::failMains()
{
    if (bit(UtilityFail))
        return;
    // The fault-voltage field keeps the last mains reading while the input reads 0.
    m_mainsVolt = m_state.inputVolt;
    m_state.inputFaultVolt = m_state.inputVolt;
    m_state.inputVolt = 0;
    setBit(UtilityFail, true);
}

void UpsModel::restoreMains()
{
    if (!bit(UtilityFail))
        return;
    // Falls back to the rated voltage when the remembered mains voltage is not above 0. The
    // battery voltage keeps its value; only the low bit is cleared.
    m_state.inputVolt = m_mainsVolt > 0 ? m_mainsVolt : m_state.ratingVolt;
    setBit(UtilityFail, false);
    setBit(BatteryLow, false);
}

void UpsModel::setBatteryLow()
{
    m_state.batteryVolt = lowBatteryVolt();
    setBit(BatteryLow, true);
}

void UpsModel::setBatteryOk()
{
    m_state.batteryVolt = fullBatteryVolt();
    setBit(BatteryLow, false);
}

void UpsModel::setOverload(bool on)
{
    // A negative saved load means no overload is held, so a second "on" does not overwrite the
    // normal load with 110.
    if (on && m_loadBeforeOverload < 0) {
        m_loadBeforeOverload = m_state.loadPercent;
        m_state.loadPercent = OverloadPercent;
    } else if (!on && m_loadBeforeOverload >= 0) {
        m_state.loadPercent = m_loadBeforeOverload;
        m_loadBeforeOverload = -1;
    }
}

void UpsModel::setStandbyType(bool standby)
{
    setBit(StandbyType, standby);
    // Reset to full because the two types report the battery on different scales.
    m_state.batteryVolt = fullBatteryVolt();
}

// A standby UPS reports the whole battery (13.6 V per 12 V block when full,
// 10.5 V when low); an on-line UPS one cell (2.27 V full, 1.75 V low).
double UpsModel::fullBatteryVolt() const
{
    if (!bit(StandbyType))
        return 2.27;
    // The block count is the rounded rating over 12, at least one. A 24 V rating gives 2 blocks,
    // 27.2 V full and 21.0 V low, while a 6 V rating still gives one block.
    return 13.6 * std::max(1.0, std::floor(std::nearbyint(m_state.ratingBattery) / 12));
}

double UpsModel::lowBatteryVolt() const
{
    if (!bit(StandbyType))
        return 1.75;
    return 10.5 * std::max(1.0, std::floor(std::nearbyint(m_state.ratingBattery) / 12));
}

} // namespace upssim
