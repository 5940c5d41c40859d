#pragma once
// The texts of the chosen language that the core shows or sends. The
// language table lives in the main-window subsystem; the program's main
// hands its lists in here. Left empty (tests, a build without it), the
// names are empty and the countdown windows keep their design texts.

#include <QString>
#include <QStringList>
#include <functional>

namespace DataCenter {

struct CoreTexts {
    // EventTypeName(index), the name of event index + 1 (index 0-11).
    std::function<QString(int index)> eventTypeName;
    // language.SetLanguageText(n): puts the texts of window n on it.
    std::function<void(int formNumber)> setLanguageText;
    // LangText row n of the chosen language.
    std::function<QString(int row)> langText;
    // LangText row n in English, the language of standard error.
    std::function<QString(int row)> englishText;
};

CoreTexts &coreTexts();

// The name of event n (1-12); empty without a language.
QString EventTypeName(int n);

// LangText row n; empty without a language.
QString LangRow(int n);

// The message line's text of a notice: row n of the chosen language with
// `tail` after a blank, or `english` (standard error's line) without a
// language.
QString NoticeText(int row, const QString &english, const QString &tail = QString());
// The same for a row with places for values (%1, %2): the values go into
// them, or after a blank each where the row has no such place.
QString NoticeTextWith(int row, const QString &english, const QStringList &values);

// The same in English, for standard error (the chosen language's where
// the English texts are not at hand).
QString EnglishEventTypeName(int n);
QString EnglishRow(int n);

// Language rows of the core's notices.
constexpr int EventTypeNameRow = 131;   // the name of event 1; the others follow
constexpr int AlertNotSentRow = 276;
constexpr int NotConnectedRow = 281;
constexpr int EmailAlertsRow = 208;
constexpr int SmsAlertsRow = 212;
constexpr int NoComputerShutdownRow = 282;
// The actions of the UPS commands, as the scheduler names them.
constexpr int CancelTestRow = 3;
constexpr int SelfTestRow = 95;
constexpr int TestToBatteryLowRow = 96;
constexpr int UPSShutdownRow = 97;
constexpr int UPSShutdownRestartRow = 98;
// What became of a shutdown or a cancel the UPS could not be told of at once.
constexpr int CancelWaitsForLinkRow = 315;
constexpr int CancelWaitingTitleRow = 316;
constexpr int ShutdownWaitsForLinkRow = 317;
constexpr int ShutdownReachedLateRow = 318;
constexpr int CancelNotSentOutputOffRow = 319;
constexpr int BeeperRow = 320;
constexpr int CancelConfirmedRow = 321;
constexpr int CancelNeverReachedRow = 322;
constexpr int ShutdownNeverReachedRow = 323;
constexpr int CancelReachedLateRow = 324;
constexpr int ShutdownUnknownAtEndRow = 338;
constexpr int ShutdownHeldAfterEndRow = 339;
constexpr int ShutdownLeftAtEndRow = 340;
constexpr int CancelLeftAtEndRow = 341;
constexpr int CancelUnknownAtEndRow = 342;
constexpr int UpsSwitchedOffRow = 343;
constexpr int MaySwitchedOffAndOnRow = 349;
constexpr int MaySwitchedOffRow = 350;
constexpr int ForeignShutdownRow = 351;
constexpr int ShutdownHeldAtEndRow = 352;
constexpr int ForeignShutdownAtEndRow = 353;
constexpr int CancelRefusedRow = 354;
constexpr int ShutdownTakenUpRow = 375;     // a shutdown an earlier run gave, found held
constexpr int OutputOnAgainRow = 376;
constexpr int ShutdownGoneRow = 377;        // bit 1 gone: cancelled, or played out unseen
constexpr int ShutdownPendingRow = 378;     // the close prompt's sentence
constexpr int ForeignShutdownPendingRow = 379;
constexpr int CancelNotSentNoCountdownRow = 380;
constexpr int SwitchedOffBeforeCancelRow = 381;
constexpr int ShutdownTakenRow = 367;          // the UPS answered after its shutdown command
constexpr int ShutdownMayHoldTakenUpRow = 368;  // an earlier run's shutdown the UPS never confirmed
constexpr int NotCarriedOutRow = 369;          // the output heard on well past the UPS's time
constexpr int CancelTooLateRow = 370;
constexpr int ShutdownNotSentHeldRow = 371;    // a shutdown on top of one the UPS may hold
constexpr int AwayMaySwitchedOffRow = 372;     // its time came while Korva was not running
constexpr int AwayMaySwitchedOffAndOnRow = 373;
constexpr int ShutdownGoneWhileAwayRow = 374;
constexpr int SwitchesOffAtRow = 383;          // event 9's words at the computer shutdown
constexpr int CancelWaitsOutputOffRow = 384;
constexpr int MainsFailedBeforeStartRow = 385;
// The mains' return after the computer shutdown command ran.
constexpr int MainsBackAfterComputerShutdownRow = 386;
constexpr int HeldBackCancelSentRow = 387;
constexpr int EditedAfterStopRow = 365;   // a stopped save of config.kvx
constexpr int EarlierCopyReadRow = 366;
constexpr int CopyNotWholeRow = 382;
constexpr int PortNotOpenedRow = 335;
constexpr int WebPortInUseRow = 336;
constexpr int WebNotStartedRow = 337;

} // namespace DataCenter
