#pragma once
// The five status icons of the main window: which picture and which tooltip
// each shows for the UPS's flags, and which of them are visible.

#include <QString>
#include <QtGlobal>

// The tooltip texts of icons 1-4, public members of the main window that the
// language routine fills.
struct StatusTexts {
    QString PowerOKStr, PowerCutStr, BetLowStr, BatNotLowStr, UPSFailStr;
    QString PassStr, OnLineStr, OFFLineStr, BustStr, UPSTestStr, UPSNotTestStr;
};

// The flags the icons depend on, as the readings' getters report them.
struct StatusFlags {
    qint16 linkOK = 0;
    qint16 utilityFail = 0;
    qint16 batteryLow = 0;
    qint16 bypassActive = 0;
    qint16 upsFail = 0;
    qint16 standbyType = 0;
    qint16 testOn = 0;
    qint16 upsState = 0;

    // The flags now, read through the DataCenter getters.
    static StatusFlags current();
};

struct StatusIcon {
    QString picture;   // file base name in Image/, e.g. "powerok"
    QString tooltip;
};

namespace StatusIcons {

inline constexpr int Count = 5;

// Icon 0 state, 1 mains, 2 battery, 3 UPS, 4 line mode.
StatusIcon icon(int index, const StatusFlags &flags, const StatusTexts &texts);
// Icons 1-4 only with a link; icon 4 not while the mains have failed.
bool visible(int index, const StatusFlags &flags);

} // namespace StatusIcons
