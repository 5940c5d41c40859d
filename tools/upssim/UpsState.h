#pragma once

#include <array>
#include <string>

namespace upssim {

// Everything the simulated UPS reports: the measured values of the status
// reply, its eight status bits, the rated values and the identity texts.
struct UpsState {
    double inputVolt = 230.0;
    double inputFaultVolt = 230.0;
    double outputVolt = 230.0;
    double loadPercent = 25;
    double frequency = 50.0;
    double batteryVolt = 2.27; // one cell of an on-line UPS
    double temperature = 25.0;
    // bits[7] is b7 (utility fail) ... bits[0] is b0 (beeper on).
    std::array<bool, 8> bits{true, false, false, false, false, false, false, false};

    double ratingVolt = 230.0;
    double ratingCurrent = 4;
    double ratingBattery = 24.0;
    double ratingFreq = 50.0;

    std::string company = "Korva Sim";
    std::string model = "SIM-1000";
    std::string version = "1.00";
};

// Names of the status bits, b7 first as the reply prints them.
enum StatusBit {
    BeeperOn = 0,
    ShutdownActive = 1,
    TestOn = 2,
    StandbyType = 3,
    UpsFail = 4,
    BypassActive = 5,
    BatteryLow = 6,
    UtilityFail = 7,
};

} // namespace upssim
