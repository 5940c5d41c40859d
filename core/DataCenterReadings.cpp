#include "core/DataCenterReadings.h"

#include "core/Settings.h"
#include "core/UpsClock.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"

namespace DataCenter {

UPSReadingsRecord UPSReadings;

float GetRatingVolt() { return UPSReadings.RatingVolt; }
qint16 GetRatingCurrent() { return UPSReadings.RatingCurrent; }
float GetRatingBattery() { return UPSReadings.RatingBattery; }
float GetRatingFreq() { return UPSReadings.RatingFreq; }
QString GetUPSCompany() { return UPSReadings.UPSCompany; }
QString GetUPSModel() { return UPSReadings.UPSModel; }
QString GetUPSVersion() { return UPSReadings.UPSVersion; }
float GetInputVolt() { return UPSReadings.InputVolt; }
float GetOutputVolt() { return UPSReadings.OutputVolt; }
float GetLoadPercent() { return float(UPSReadings.LoadPercent); }
QString GetFrequencyText() { return korva::vb::NumText(UPSReadings.Frequency); }
float GetBatteryVolt() { return UPSReadings.BatteryVolt; }
qint16 GetUtilityFail() { return UPSReadings.StatusUtilityFail; }
qint16 GetBatteryLow() { return UPSReadings.StatusBatteryLow; }
qint16 GetBypassActive() { return UPSReadings.StatusBypassActive; }
qint16 GetUPSFail() { return UPSReadings.StatusUPSFail; }
qint16 GetStandbyType() { return UPSReadings.StatusStandbyType; }
qint16 GetTestOn() { return UPSReadings.StatusTestOn; }
qint16 GetShutdownActive() { return UPSReadings.StatusShutdownActive; }
qint16 GetBeeperOn() { return UPSReadings.StatusBeeperOn; }
QString GetTodayTable() { return korva::Clock::today().toString(QStringLiteral("yyyyMMdd")); }
qint16 GetLinkOK() { return UPSReadings.LinkOK; }
void SetLinkOK(qint16 value) { UPSReadings.LinkOK = value; }
qint16 GetDBReady() { return UPSReadings.DBReady; }
void SetHasTemperature(qint16 value) { UPSReadings.HasTemperature = value; }
qint16 GetHasTemperature() { return UPSReadings.HasTemperature; }
void SetHasLoad(qint16 value) { UPSReadings.HasLoad = value; }
qint16 GetHasLoad() { return UPSReadings.HasLoad; }

float GetTemperature()
{
    if (settings().Celsius)
        return UPSReadings.UPSTemp;
    // Fahrenheit, cut (not rounded) to one decimal: 60.1 °C shows as 140.1 °F.
    const double fahrenheit = double(UPSReadings.UPSTemp) * 1.8 + 32;
    return float(korva::vb::Int(fahrenheit * 10) / 10);
}

namespace {

// Capacity of a standby UPS: v is the whole battery, made of 12 V blocks.
// The limits are compared in single precision, as the readings are singles:
// 26.6 V on a 24 V battery is 13.3 V a block, inside the band (91 %). The
// limits are tested before the formula so that no out-of-band value is ever
// converted to an integer.
qint16 standbyCapacity(float v)
{
    int blocks = korva::vb::CInt(UPSReadings.RatingBattery) / 12;
    if (blocks < 0)
        blocks = 1;
    if (blocks == 0)
        return 0;
    const float u = v / float(blocks);
    if (u < 10.0f)
        return 0;
    if (u > 13.3f)
        return 100;
    return qint16(korva::vb::Int((double(u) - 10) / (13.3 - 10) * 91 + 0.45));
}

// Capacity of an on-line UPS: v is the voltage of one cell.
qint16 onlineCapacity(float v)
{
    if (v < 1.67f)
        return 0;
    if (v > 2.21f)
        return 100;
    return qint16(korva::vb::Int((double(v) - 1.67) / (2.21 - 1.67) * 90 + 0.45));
}

} // namespace

qint16 GetBatteryPercent(float v)
{
    return UPSReadings.StatusStandbyType ? standbyCapacity(v) : onlineCapacity(v);
}

qint16 GetUPSState()
{
    const UPSReadingsRecord &r = UPSReadings;
    if (!r.LinkOK)
        return StateNoLink;
    qint16 s = StateNormal;
    if (!r.StatusUtilityFail && GetBatteryPercent(r.BatteryVolt) < 99)
        s = StateCharging;
    if (r.StatusTestOn)
        s = StateTesting;
    const float t = GetTemperature();
    if (settings().Celsius ? t > 60 : t > 140)
        s = StateOverTemp;
    if (r.StatusUPSFail)
        s = StateUPSFault;
    if (r.StatusUtilityFail) {
        s = StateOnBattery;
        if (r.StatusBatteryLow)
            s = StateBatteryLow;
    }
    // The UPS switched its output off by a shutdown: the load has no power,
    // whatever else the UPS reports, until the output is back on.
    if (UpsShutdownClock().switchedOff() && r.OutputVolt <= 0)
        s = StateUPSFault;
    if (r.LoadPercent > 100)
        return StateOverload;
    return s;
}

void ApplyCapabilityRule()
{
    const UPSReadingsRecord &r = UPSReadings;
    const bool reports = r.LinkOK && !r.UPSVersion.isEmpty()
                         && !r.UPSVersion.startsWith(QLatin1String("ZT4"));
    SetHasLoad(Flag(reports));
    SetHasTemperature(Flag(reports && !r.StatusStandbyType));
}

void ClearReadings()
{
    UPSReadingsRecord &r = UPSReadings;
    r.InputVolt = r.InputFaultVolt = r.OutputVolt = 0;
    r.LoadPercent = 0;
    r.Frequency = r.BatteryVolt = r.UPSTemp = 0;
    r.RatingVolt = 0;
    r.RatingCurrent = 0;
    r.RatingBattery = r.RatingFreq = 0;
    r.UPSCompany.clear();
    r.UPSModel.clear();
    r.UPSVersion.clear();
}

} // namespace DataCenter
