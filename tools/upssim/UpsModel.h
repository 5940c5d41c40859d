#pragma once

#include "UpsState.h"

#include <optional>
#include <string>

namespace upssim {

// The behaviour of the simulated UPS: it answers the Q1 protocol commands,
// carries out the test, beeper and shutdown commands, and lets simulated time
// pass (self-test end, shutdown and restore delays, battery drain on mains
// failure).
class UpsModel {
public:
    UpsState& state() { return m_state; }
    const UpsState& state() const { return m_state; }

    // Handles one command (without its CR). Returns the reply text (with its
    // CR) for the queries Q1, F and I, nothing for the commands that act, and
    // the command itself followed by CR for a command the UPS does not know,
    // as UPSs of the Q1 protocol echo what they do not understand.
    std::optional<std::string> handle(const std::string& command);

    // Lets `seconds` of simulated time pass.
    void advance(double seconds);

    // Operator actions (the control interface).
    void failMains();
    void restoreMains();
    void setBatteryLow();
    void setBatteryOk();
    void setOverload(bool on);
    void startTest(double seconds);
    void setStandbyType(bool standby);
    // The shutdown held is cancelled as "C" cancels it: the cancel "C", or
    // the UPS's own button (the control interface).
    void cancelShutdown();
    // false: the status reply never reports bit 1 (shutdown active), as many
    // UPSs of the protocol never do; the shutdowns work the same.
    void setReportsShutdownBit(bool reports) { m_reportsShutdownBit = reports; }
    // Minutes the battery needs to drain from full to low on battery; 0 stops the drain.
    void setDrainMinutes(double minutes) { m_drainMinutes = minutes; }

    double fullBatteryVolt() const;
    double lowBatteryVolt() const;

private:
    bool bit(StatusBit b) const { return m_state.bits[b]; }
    void setBit(StatusBit b, bool on) { m_state.bits[b] = on; }
    bool startShutdown(const std::string& arguments);
    void endTest();
    void advanceTest(double seconds);
    void advanceShutdown(double seconds);
    void drainBattery(double seconds);

    UpsState m_state;
    double m_mainsVolt = 0;          // input voltage to come back when mains returns
    double m_loadBeforeOverload = -1;
    double m_outputBeforeShutdown = 0;
    double m_drainMinutes = 10;
    // Remaining simulated seconds; negative = not running.
    double m_testLeft = -1;
    bool m_testUntilLow = false;
    double m_shutdownLeft = -1;
    double m_restoreLeft = -1;       // counts once the output is off
    bool m_restorePlanned = false;   // false: the output stays off until "C"
    bool m_reportsShutdownBit = true;
};

} // namespace upssim
