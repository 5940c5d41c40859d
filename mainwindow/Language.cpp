/*
 * Holds the language text table and the lists filled from it. SetLanguageText copies fixed rows of
 * LangText into the common lists on every call, then runs the branch a window registered under its
 * number. LangText must already hold the chosen language, since every list is copied from it.
 */
#include "mainwindow/Language.h"

#include <map>

namespace language {

std::array<QString, LangTextCount> LangText;

std::array<QString, 12> MonthText;
std::array<QString, 7> WeekdayText;
QString YearStr;
QString InputVoltStr, OutputVoltStr, LoadStr, FrequencyStr, BatteryCapStr, TemperatureStr;
std::array<QString, 9> ActionText;
std::array<QString, 4> DeleteChoiceText;
QString NoDataStr, DefaultStr, OKStr, CloseStr;
std::array<QString, 12> EventTypeName;
QString SendTestStr;
std::array<QString, 9> StateText;
std::array<QString, 4> EventGridTitle;
std::array<QString, 15> MenuTipText;
QString TimeStr, LoginIPStr;

std::array<QString, 7> NoteText;
std::array<QString, 4> ReptText;
QString NoReptStr;
std::array<QString, 7> WeeklyText;
QString MonthlyStr;
QString TimeErrorStr;
std::array<QString, 3> AlertGridTitle;
QString WebLoginStr;
std::array<QString, 18> ConfigMsg;
std::array<QString, 2> DocErrorText;
std::array<QString, 2> DocTitleText;

namespace {

std::map<int, WindowTexts> &branches()
{
    // Created on first use, so a window registering during another file's static initialisation
    // still finds the table built.
    static std::map<int, WindowTexts> table;
    return table;
}

// Copies the rows named, in order, into the first entries of a list; the
// entries after them are left alone.
template <std::size_t N, std::size_t M>
void fillFromRows(std::array<QString, N> &list, const int (&rows)[M])
{
    // A list given more row numbers than it has entries does not compile.
    static_assert(M <= N, "more rows than list entries");
    for (std::size_t k = 0; k < M; ++k)
        list[k] = LangText[rows[k]];
}

// Copies consecutive rows from firstRow on into every entry of a list.
template <std::size_t N>
void fillFromRow(std::array<QString, N> &list, int firstRow)
{
    // The rows are not checked against the table size: MonthText from 48 reads rows 48 to 59, all
    // inside the 501.
    for (std::size_t k = 0; k < N; ++k)
        list[k] = LangText[firstRow + static_cast<int>(k)];
}

// The lists every call refills, whatever the window.
void fillCommonLists()
{
    BatteryCapStr = LangText[34];
    LoadStr = LangText[35];
    FrequencyStr = LangText[36];
    TemperatureStr = LangText[37];
    InputVoltStr = LangText[38];
    OutputVoltStr = LangText[39];
    TimeStr = LangText[175];
    LoginIPStr = LangText[264];
    fillFromRow(MonthText, 48);
    fillFromRow(WeekdayText, 60);
    YearStr = LangText[67];
    // Rows are taken as listed, not in order: ActionText entry 2 comes from row 3.
    fillFromRows(ActionText, {95, 96, 3, 97, 98, 99, 100, 101, 112});
    fillFromRows(DeleteChoiceText, {106, 91, 93, 94});
    NoDataStr = LangText[121];
    DefaultStr = LangText[122];
    OKStr = LangText[123];
    CloseStr = LangText[124];
    fillFromRow(EventTypeName, 131);
    fillFromRow(StateText, 166);
    SendTestStr = LangText[165];
    fillFromRow(EventGridTitle, 107);
    // Toolbar icons 0-9; entries 10-14 have no icon and stay empty.
    fillFromRows(MenuTipText, {210, 262, 207, 209, 205, 206, 212, 208, 211, 270});
}

} // namespace

void registerWindowTexts(int formNumber, WindowTexts branch)
{
    branches()[formNumber] = std::move(branch);
}

void SetLanguageText(int n)
{
    fillCommonLists();
    auto it = branches().find(n);
    // A branch registered empty is skipped, as is a number with none.
    if (it != branches().end() && it->second)
        it->second();
}

} // namespace language
