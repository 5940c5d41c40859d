#pragma once
// The day picker of the history windows: a month calendar of 7 x 7 cells
// on a floating panel. Row 0 names the weekdays, Sunday first; rows 1 to 6
// hold the days of the shown month; a caption names the year and month and
// two buttons step a month back or forward (December 1899 to January 2301).
// Each window owns its own picker; what it does with a picked day is its
// own.
//
//   DayPicker picker(Picture8);   // builds its controls on the panel
//   picker.onDayDown = [this](int cell) { dayPick(cell); };
//   picker.datetableinit();       // the current month, nothing selected
//   ...
//   void dayPick(int cell) {
//       picker.RepaintTable(cell);           // marks the cell, sets PickDay
//       const QString day = picker.pickedDay();   // "yyyymmdd"
//   }
//
// The controls are placed from their design places in twips, converted to
// the panel's own unit, so the picker serves panels in twips and in pixels.
// Today's cell follows korva::Clock at every repaint; the weekday and month
// names are read from the language lists at every repaint.

#include "platform/forms/CommandButton.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "scheduler/MonthCalendar.h"

#include <QColor>
#include <QString>
#include <functional>

class DayPicker
{
public:
    static constexpr int Cells = 49;
    static inline const QColor TodayColour{255, 192, 192};
    static inline const QColor SelectedColour{0, 0, 255};
    // The shade of an unmarked cell k: RGB(200 + k, 243, 200).
    static QColor cellColour(int k) { return QColor(200 + k, 243, 200); }

    explicit DayPicker(korva::Container *panel);

    // A press of any mouse button on cell Index that holds a day of the shown
    // month (presses on the weekday row and on empty cells do not come here).
    std::function<void(int index)> onDayDown;

    // Shows the current month with no cell selected.
    void datetableinit();
    // Redraws all 49 cells for PickYear and PickMonth; the day cell Index
    // becomes the selected cell and sets PickDay (Index 0 selects nothing).
    void RepaintTable(qint16 Index);
    // Weekday of the first of the month (0 Sunday); fills MonthDays.
    qint16 Getfirstday(qint16 year, qint16 monthin);
    // A month back (not before December 1899) or forward (not after January
    // 2301), repainted without a selected cell; PickDay stays.
    void Lastmonth_Click();
    void Nextmonth_Click();

    // The cell of day d of the shown month.
    int cellOfDay(int d) const { return 7 + m_firstDay + d - 1; }
    // True when cell Index holds a day of the shown month.
    bool holdsDay(int Index) const;
    // PickYear, PickMonth and PickDay as "yyyymmdd"; empty when they make
    // no date.
    QString pickedDay() const;

    // State, zero until the first datetableinit.
    qint16 PickYear = 0;
    qint16 PickMonth = 0;
    qint16 PickDay = 0;
    qint16 TodayCell = 0;
    schedule::MonthLengths MonthDays{};

    // Controls, children of the panel.
    korva::ControlArray<korva::PictureBox> Picture11;
    korva::Label *Label4;
    korva::CommandButton *Lastmonth;
    korva::CommandButton *Nextmonth;

private:
    void step(int months);

    qint16 m_firstDay = 0;
};
