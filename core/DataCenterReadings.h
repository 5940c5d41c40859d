#pragma once
// The program-wide record of what the UPS last reported, and the two values
// computed from it: battery capacity and UPS state code. The reply parsers and
// the poll cycle write the record; everyone else reads it through the getters.

#include <QString>
#include <QtGlobal>

namespace DataCenter {

// Flags follow the program's convention: -1 for true, 0 for false.
constexpr qint16 True = -1;
constexpr qint16 False = 0;

inline qint16 Flag(bool value) { return value ? True : False; }

struct UPSReadingsRecord {
    // Measured values of the status reply.
    float InputVolt = 0;
    float InputFaultVolt = 0;
    float OutputVolt = 0;
    qint16 LoadPercent = 0;
    float Frequency = 0;
    float BatteryVolt = 0;   // one cell (on-line UPS) or the whole battery (standby UPS)
    float UPSTemp = 0;       // always degrees Celsius

    // Status bits b7 .. b0.
    qint16 StatusUtilityFail = 0;
    qint16 StatusBatteryLow = 0;
    qint16 StatusBypassActive = 0;
    qint16 StatusUPSFail = 0;
    qint16 StatusStandbyType = 0;
    qint16 StatusTestOn = 0;
    qint16 StatusShutdownActive = 0;
    qint16 StatusBeeperOn = 0;

    // Rated values of the rating reply; RatingVolt 0 means "not yet received".
    float RatingVolt = 0;
    qint16 RatingCurrent = 0;
    float RatingBattery = 0;
    float RatingFreq = 0;

    // Identity texts of the information reply.
    QString UPSCompany;
    QString UPSModel;
    QString UPSVersion;

    qint16 LinkOK = 0;
    qint16 HasTemperature = 0;
    qint16 HasLoad = 0;
    qint16 DBReady = 0;
};

// The one record of the running program; DataCenter's own routines use the
// fields directly.
extern UPSReadingsRecord UPSReadings;

enum UPSStateCode : qint16 {
    StateNormal = 0,
    StateNoLink = 1,
    StateCharging = 2,
    StateTesting = 3,
    StateOverTemp = 4,
    StateUPSFault = 5,
    StateOverload = 6,
    StateOnBattery = 7,
    StateBatteryLow = 8,
};

float GetRatingVolt();
qint16 GetRatingCurrent();
float GetRatingBattery();
float GetRatingFreq();
QString GetUPSCompany();
QString GetUPSModel();
QString GetUPSVersion();
float GetInputVolt();
float GetOutputVolt();
float GetLoadPercent();
QString GetFrequencyText();
float GetBatteryVolt();
float GetTemperature();
qint16 GetUtilityFail();
qint16 GetBatteryLow();
qint16 GetBypassActive();
qint16 GetUPSFail();
qint16 GetStandbyType();
qint16 GetTestOn();
qint16 GetShutdownActive();
qint16 GetBeeperOn();
QString GetTodayTable();
qint16 GetLinkOK();
void SetLinkOK(qint16 value);
qint16 GetDBReady();
void SetHasTemperature(qint16 value);
qint16 GetHasTemperature();
void SetHasLoad(qint16 value);
qint16 GetHasLoad();

// Battery capacity in percent, 0..100, for the battery voltage v.
qint16 GetBatteryPercent(float v);
// UPS state code 0..8 (UPSStateCode).
qint16 GetUPSState();

// Capability rule: load and temperature are reported by a linked UPS whose
// version text is known and does not begin "ZT4"; a standby UPS reports no
// temperature.
void ApplyCapabilityRule();

// Clears the measured values, the rated values and the identity texts, as a
// link loss does; the status and capability flags stay.
void ClearReadings();

} // namespace DataCenter
