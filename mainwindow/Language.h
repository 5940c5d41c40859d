#pragma once
// The program-wide text table of the chosen language and the text lists
// derived from it. LangText is filled by Form7::Loadlanguage; the lists are
// filled by language::SetLanguageText, which also puts the texts on the
// windows (each window registers its own branch).

#include <QString>
#include <array>
#include <functional>

namespace language {

// Indices 0..500: the loader fills as many as the installed table has rows
// (the build refuses a table with more rows than this).
inline constexpr int LangTextCount = 501;

extern std::array<QString, LangTextCount> LangText;

// Filled by every call of SetLanguageText.
extern std::array<QString, 12> MonthText;        // 0 = January
extern std::array<QString, 7> WeekdayText;       // 0 = Monday ... 6 = Sunday
extern QString YearStr;
extern QString InputVoltStr, OutputVoltStr, LoadStr, FrequencyStr, BatteryCapStr, TemperatureStr;
extern std::array<QString, 9> ActionText;        // T, L, C, S, R, A, B, M, D
extern std::array<QString, 4> DeleteChoiceText;
extern QString NoDataStr, DefaultStr, OKStr, CloseStr;
extern std::array<QString, 12> EventTypeName;    // event type minus 1
extern QString SendTestStr;
extern std::array<QString, 9> StateText;         // state code 0..8
extern std::array<QString, 4> EventGridTitle;
extern std::array<QString, 15> MenuTipText;      // toolbar icons 0..9; 10..14 stay empty
extern QString TimeStr, LoginIPStr;

// Filled only by the branch of the window named.
extern std::array<QString, 7> NoteText;          // window 4
extern std::array<QString, 4> ReptText;          // window 4
extern QString NoReptStr;                        // window 4
extern std::array<QString, 7> WeeklyText;        // window 4, 0 = Sunday
extern QString MonthlyStr;                       // window 4
extern QString TimeErrorStr;                     // window 4
extern std::array<QString, 3> AlertGridTitle;    // windows 5 and 9
extern QString WebLoginStr;                      // window 8
extern std::array<QString, 18> ConfigMsg;        // window 14
extern std::array<QString, 2> DocErrorText;      // windows 16 and 17
extern std::array<QString, 2> DocTitleText;      // window 17

// The branch of one window: puts LangText rows on its controls and fills the
// lists that belong to it. Each window registers its own branch once, from
// its own code; the branch reaches the window through the form registry
// (korva::form<FormN>()), so running it for a window not loaded loads it.
// A later registration for the same number replaces the earlier one.
using WindowTexts = std::function<void()>;
void registerWindowTexts(int formNumber, WindowTexts branch);

// Fills the common lists, then runs the branch of window n when one is
// registered. 0, 7, 13, 15 and numbers without a branch: the common lists
// only. An exception of a branch reaches the caller.
void SetLanguageText(int n);

} // namespace language
