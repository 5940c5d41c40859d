#pragma once
// Form6: the event-log calendar. One month of the event table as 42 day
// cells (six weeks, Sunday first), each with its day number and a picture
// for every event type that occurred that day; a hover tip names the type
// under the pointer. The year and month are chosen in two lists under the
// cells. A click on a day lists its events in a floating day panel that
// snaps to the window's edges and stays docked there when the window is
// resized; everything else scales with the window. Measures in twips;
// only reads the event database.

#include "history/EventDayPanel.h"
#include "history/EventMonth.h"
#include "platform/db/DataControl.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/DesignLayout.h"
#include "platform/forms/FloatingPanels.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "scheduler/MonthCalendar.h"

#include <QColor>
#include <QImage>
#include <array>

class Form6 : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int Number = 6;
    // The design client size, the reference of the layout.
    static constexpr int DesignWidth = 11115;
    static constexpr int DesignHeight = 8400;
    static constexpr int Cells = 42;
    // renewdatetable's Index for "no cell selected".
    static constexpr qint16 NoCell = 50;
    static inline const QColor TodayColour{255, 192, 192};
    static inline const QColor SelectedColour{111, 127, 255};

    Form6();

    // Loads month ShowMonth of ShowYear from the event table into DayEvents;
    // "DATA EVENT ERROR" when the table cannot be read or a day holds more
    // than 2000 events.
    void reloadmon();
    // Draws month `monthin` of `year` into the cells: day numbers, today's
    // colour (of ShowYear and ShowMonth), cell Index in the selection
    // colour (NoCell: none), the pictures of each day's types, the title.
    void renewdatetable(qint16 year, qint16 monthin, qint16 Index);
    // Weekday (0 Sunday) of the first of the month; fills MonthDays.
    qint16 Getfirstday(qint16 year, qint16 monthin);

    // A click on cell Index: the month redrawn with the cell selected, its
    // day listed in the day panel, the panel shown and placed.
    void Picture1_Click(int Index);
    // The pointer at (x, y) pixels over cell Index: the hover tip.
    void Picture1_MouseMove(int Index, float x, float y);
    // Records the design places the layout scales from.
    void Resizeinit();
    // Keeps the day panel inside the window and on its docked edges, then
    // redraws the month without a selected cell.
    void ReWindow();

    // State.
    qint16 ShowYear = 0;
    qint16 ShowMonth = 0;
    schedule::MonthLengths MonthDays{};
    std::array<quint8, Cells> DayOfCell{};
    qint16 IconSize = 0;
    std::array<QImage, EventMonth::Types> EventPicture;
    qint16 SelectedCell = 0;
    qint16 SelectedDay = 0;
    EventMonth DayEvents;
    korva::FloatingPanels panels;   // panel 0: the day panel

    // Controls.
    korva::ControlArray<korva::PictureBox> Picture1;   // day cells, pixel scale
    korva::ControlArray<korva::Label> Label1;          // weekday heads, Sunday first
    korva::PictureBox *Picture6;                       // title box
    korva::Label *Label2;                              // title text
    korva::Label *Label10;                             // when the window was loaded
    korva::ComboBox *Combo1;                           // years
    korva::ComboBox *Combo2;                           // months
    korva::DataControl *Data1;
    korva::PictureBox *Picture8;                       // hover tip, pixel scale
    korva::PictureBox *Picture9;                       // the tip's picture
    korva::Label *Label6;                              // the tip's type name
    EventDayPanel DayPanel;

protected:
    void onLoad() override;
    void onActivate() override;
    void onResize() override;
    void onUnload(bool &cancel) override;

private:
    void applyTexts();
    void Combo1_Click();
    void Combo2_Click();
    void placePanel();
    QSizeF inner() const;

    korva::DesignLayout m_design;
    QImage Picture7;        // the title box's picture
    double m_picture7Width = 0;
    bool m_loading = false;
};
