/*
 * Turns the UPS readings into the main window's five status icons. StatusFlags::current samples
 * the DataCenter getters once. icon maps an icon index and those flags to a picture base name and
 * a tooltip, and visible decides which icons show. The tooltips of icons 1-4 come from the
 * caller's StatusTexts; icon 0 takes its tooltip from the language table's state texts.
 */
#include "mainwindow/StatusIcons.h"

#include "core/DataCenterReadings.h"
#include "mainwindow/Language.h"

StatusFlags StatusFlags::current()
{
    StatusFlags f;
    f.linkOK = DataCenter::GetLinkOK();
    f.utilityFail = DataCenter::GetUtilityFail();
    f.batteryLow = DataCenter::GetBatteryLow();
    f.bypassActive = DataCenter::GetBypassActive();
    // An output switched off by a UPS shutdown leaves the load without
    // power: shown as the UPS's failure until the output is back on.
    f.upsFail = DataCenter::GetUPSFail() || DataCenter::GetUPSState() == DataCenter::StateUPSFault;
    f.standbyType = DataCenter::GetStandbyType();
    f.testOn = DataCenter::GetTestOn();
    f.upsState = DataCenter::GetUPSState();
    return f;
}

namespace StatusIcons {

namespace {

StatusIcon stateIcon(qint16 state)
{
    // A state outside StateText's range, including a negative one, gets an empty tooltip instead
    // of an out-of-range read.
    const QString tip = state >= 0 && state < static_cast<int>(language::StateText.size())
                            ? language::StateText[state]
                            : QString();
    switch (state) {
    case DataCenter::StateNoLink:
        return {QStringLiteral("disconnect"), tip};
    case DataCenter::StateCharging:
        return {QStringLiteral("charge"), tip};
    case DataCenter::StateOverTemp:
        return {QStringLiteral("hot"), tip};
    case DataCenter::StateOverload:
        return {QStringLiteral("overload"), tip};
    // Every other state value, including one the switch does not know, shows the "good" picture.
    default:
        return {QStringLiteral("good"), tip};
    }
}

StatusIcon lineModeIcon(const StatusFlags &f, const StatusTexts &t)
{
    // With standbyType set, bypassActive chooses between "avr" and "offline"; without it,
    // bypassActive chooses between "bypass" and "online".
    if (f.standbyType) {
        if (f.bypassActive)
            return {QStringLiteral("avr"), t.BustStr};
        return {QStringLiteral("offline"), t.OFFLineStr};
    }
    if (f.bypassActive)
        return {QStringLiteral("bypass"), t.PassStr};
    return {QStringLiteral("online"), t.OnLineStr};
}

} // namespace

StatusIcon icon(int index, const StatusFlags &f, const StatusTexts &t)
{
    switch (index) {
    case 0:
        return stateIcon(f.upsState);
    case 1:
        return f.utilityFail ? StatusIcon{QStringLiteral("powerf"), t.PowerCutStr}
                             : StatusIcon{QStringLiteral("powerok"), t.PowerOKStr};
    case 2:
        return f.batteryLow ? StatusIcon{QStringLiteral("batterylow"), t.BetLowStr}
                            : StatusIcon{QStringLiteral("nobatterylow"), t.BatNotLowStr};
    case 3:
        // A UPS failure outranks a running test: with both flags set, the "batteryf" picture
        // shows.
        if (f.upsFail)
            return {QStringLiteral("batteryf"), t.UPSFailStr};
        if (f.testOn)
            return {QStringLiteral("testing"), t.UPSTestStr};
        return {QStringLiteral("notest"), t.UPSNotTestStr};
    case 4:
        return lineModeIcon(f, t);
    default:
        // An index outside 0-4 yields an empty picture and an empty tooltip.
        return {};
    }
}

bool visible(int index, const StatusFlags &f)
{
    // Icon 0 shows even without a link, so the state picture stays on screen when the link is
    // lost.
    if (index == 0)
        return true;
    if (!f.linkOK)
        return false;
    // Example: with a link and the mains failed, icons 0-3 show and icon 4 is hidden.
    return index != 4 || !f.utilityFail;
}

} // namespace StatusIcons
