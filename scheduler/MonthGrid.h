#pragma once
// The month view of the scheduler window: 42 day cells in six weeks,
// Sunday first, under a row of weekday headings and a title strip with the
// year and month, and beside the today line the year and month boxes. Each
// cell that holds a day shows its number at the top left and, at the top
// right, the icon of each kind of action scheduled that day: three columns
// by three rows, T L C / S R A / B M.
//
// The window decides which day goes where and what is scheduled; this
// class paints it. Window places are in twips, cells measure in pixels.

#include "scheduler/MonthCells.h"
#include "scheduler/ScheduleDay.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"

#include <QImage>
#include <array>

class MonthGrid
{
public:
    static constexpr int Cells = MonthCells::Count;
    // The icon block: three columns, three rows.
    static constexpr MonthCells::IconBlock Block{3, 3};

    explicit MonthGrid(korva::Container *window);

    // Day of the month each cell shows, 0 for none.
    std::array<quint8, Cells> CellDay{};
    // The cell that shows day d, -1 for none.
    int cellOf(int d) const;
    // Edge of an action icon in pixels, as the last cell painted had it.
    qint16 IconSize = 0;
    // The icons of the action kinds T, L, C, S, R, A, B, M.
    std::array<QImage, schedule::ActionKinds> ActionIcons;

    void loadIcons();
    void releaseIcons();

    // Every cell without drawing, white, holding no day.
    void clearCells();
    // Paints cell c (which holds a day) without clearing it: the day number
    // at the top left, then the icons of the actions flagged. The icon edge
    // comes from the cell's size; `atLeastOne` raises it to 1 pixel.
    void paintCell(int c, const std::array<bool, schedule::ActionKinds> &flags, bool atLeastOne);
    // The title: the year, the language's year text and the month's name.
    void setTitle(qint16 year, int month);
    // The title strip's picture stretched over the whole strip.
    void paintTitleStrip();

    korva::ControlArray<korva::PictureBox> Picture1;   // day cells
    korva::ControlArray<korva::Label> Label1;          // weekday headings
    korva::PictureBox *Picture6;                       // title strip
    korva::Label *Label2;                              // title text
    korva::Label *Label10;                             // today's date
    korva::ComboBox *Combo1;                           // year box
    korva::ComboBox *Combo2;                           // month box

    // The title strip's picture (3 pixels wide) and its width in twips.
    QImage Picture7;
    double Picture7Width = 0;
};
