#pragma once
// The texts of the chosen language that the core shows or sends. The
// language table lives in the main-window subsystem; the program's main
// hands its lists in here. Left empty (tests, a build without it), the
// names are empty and the countdown windows keep their design texts.

#include <QString>
#include <functional>

namespace DataCenter {

struct CoreTexts {
    // EventTypeName(index), the name of event index + 1 (index 0-11).
    std::function<QString(int index)> eventTypeName;
    // language.SetLanguageText(n): puts the texts of window n on it.
    std::function<void(int formNumber)> setLanguageText;
    // LangText row n of the chosen language.
    std::function<QString(int row)> langText;
};

CoreTexts &coreTexts();

// The name of event n (1-12); empty without a language.
QString EventTypeName(int n);

// LangText row n; empty without a language.
QString LangRow(int n);

// Language rows of the core's notices.
constexpr int AlertNotSentRow = 276;
constexpr int NotConnectedRow = 281;
constexpr int EmailAlertsRow = 208;
constexpr int SmsAlertsRow = 212;
constexpr int NoComputerShutdownRow = 282;
constexpr int PortNotOpenedRow = 335;
constexpr int WebPortInUseRow = 336;
constexpr int WebNotStartedRow = 337;

} // namespace DataCenter
