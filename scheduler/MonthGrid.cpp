/*
 * Paints the scheduler's month view: the constructor builds the day cells, headings and title
 * frame through MonthCells, and the other methods fill them. clearCells resets every cell to an
 * empty white day 0 before the window places its days. paintCell then draws one day's number and
 * its flagged action icons from CellDay and ActionIcons, which loadIcons must have filled first.
 */
#include "scheduler/MonthGrid.h"

#include "scheduler/SchedulerPictures.h"
#include "mainwindow/Language.h"
#include "platform/forms/LoadPicture.h"

#include <algorithm>

MonthGrid::MonthGrid(korva::Container *window)
{
    MonthCells::build(window, Picture1, Label1);
    MonthCells::buildFrame(window, Picture6, Label2, Label10, Combo1, Combo2);
    Picture7 = korva::LoadPicture(QString::fromLatin1(SchedulerPictures::TitleStrip));
}

void MonthGrid::loadIcons()
{
    for (int k = 0; k < schedule::ActionKinds; ++k)
        ActionIcons[size_t(k)] = korva::LoadPicture(SchedulerPictures::actionPicture(k));
}

void MonthGrid::releaseIcons()
{
    ActionIcons.fill(QImage());
}

void MonthGrid::clearCells()
{
    for (korva::PictureBox *cell : Picture1) {
        cell->Cls();
        cell->setBackColor(Qt::white);
    }
    CellDay.fill(0);
}

int MonthGrid::cellOf(int d) const
{
    const auto found = std::find(CellDay.begin(), CellDay.end(), d);
    // Empty cells also hold 0, so day 0 is refused here rather than matching the first empty cell.
    return found == CellDay.end() || d == 0 ? -1 : int(found - CellDay.begin());
}

void MonthGrid::paintCell(int c, const std::array<bool, schedule::ActionKinds> &flags, bool atLeastOne)
{
    korva::PictureBox *cell = Picture1(c);
    cell->setCurrentX(0);
    cell->setCurrentY(0);
    cell->PrintNumber(CellDay.at(size_t(c)));
    qint16 s = Block.iconSize(cell->Width(), cell->Height());
    // With atLeastOne, a cell too small for icons still gets 1-pixel ones; IconSize keeps the edge
    // even when it is below 1.
    if (atLeastOne && s < 1)
        s = 1;
    IconSize = s;
    // An edge of 0 draws nothing, and a negative one would put every icon
    // outside the cell.
    if (s < 1)
        return;
    for (int k = 0; k < schedule::ActionKinds; ++k) {
        if (!flags[size_t(k)])
            continue;
        const QPointF at = Block.place(k, cell->ScaleWidth(), s);
        cell->PaintPicture(ActionIcons[size_t(k)], at.x(), at.y(), s, s, 0, 0, MonthCells::PictureSource,
                           MonthCells::PictureSource);
    }
}

void MonthGrid::setTitle(qint16 year, int month)
{
    Label2->setCaption(QString::number(year) + language::YearStr + language::MonthText.at(size_t(month - 1)));
}

void MonthGrid::paintTitleStrip()
{
    MonthCells::paintTitleStrip(Picture6, Picture7, Picture7Width);
}
