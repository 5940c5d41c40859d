/*
 * Lays out and builds a 42-cell month view: day cells and weekday headings at fixed twip places,
 * plus the title strip, the line and the year and month boxes below it. It also fits the title
 * font, stretches the title picture over its strip, and works out the small-picture block in a
 * cell's top-right corner. Window places are in twips and places inside a cell in pixels,
 * converted through T. Pop-up placement flips to the pointer's other side at the window's edge.
 */
#include "scheduler/MonthCells.h"

#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "platform/forms/Application.h"

#include <stdexcept>

namespace MonthCells {

namespace {

// Twips per pixel: pixel values times T give twips, and twip values divided by T give pixels.
constexpr double T = korva::TwipsPerPixel;

constexpr int CellLeft = 120;
constexpr int CellTop = 1560;
// The pitch is 15 twips less than the cell size, so neighbouring cells' borders overlap.
constexpr int CellPitchX = 1560;
constexpr int CellPitchY = 1080;
constexpr int CellWidth = 1575;
constexpr int CellHeight = 1095;
constexpr int HeadTop = 1200;
constexpr int HeadHeight = 375;
constexpr double DayNumberPoints = 9;
constexpr int TitleLeft = 120;
constexpr int TitleTop = 120;
constexpr int TitleWidth = 10935;
constexpr int TitleHeight = 1095;
constexpr int LineLeft = 120;
constexpr int LineTop = 8040;
constexpr int LineWidth = 7815;
constexpr int LineHeight = 375;
constexpr int YearLeft = 7920;
constexpr int MonthLeft = 9480;
constexpr int BoxWidth = 1575;
// A title height of 1095 twips gives 1095 / 28 ≈ 39.1 points.
constexpr double TwipsPerTitlePoint = 28;

const QColor LineColour(255, 192, 192);

constexpr int BlockMargin = 30;   // pixels of the cell width left to the day number
constexpr int TipOffset = 10;     // pixels between the pointer and the pop-up

// One axis of the pop-up: after the pointer, or before it at the far edge.
double tipAxis(double cell, double pointer, double tip, double window)
{
    const double at = cell + pointer * T + TipOffset * T;
    return at + tip > window ? cell + pointer * T - tip : at;
}

} // namespace

// Row-major with 7 columns: cell 9 is column 2, row 1, at (120 + 3120, 1560 + 1080) = (3240,
// 2640).
QRectF cellPlace(int i)
{
    return {double(CellLeft + CellPitchX * (i % Weekdays)), double(CellTop + CellPitchY * (i / Weekdays)),
            double(CellWidth), double(CellHeight)};
}

QRectF headPlace(int column)
{
    return {double(CellLeft + CellPitchX * column), double(HeadTop), double(CellWidth), double(HeadHeight)};
}

// Each control's array index equals its cell or column number. Columns 0 and 6 (Sunday and
// Saturday) get the weekend colour.
void build(korva::Container *window, korva::ControlArray<korva::PictureBox> &Picture1,
           korva::ControlArray<korva::Label> &Label1)
{
    for (int i = 0; i < Count; ++i) {
        auto *cell = Picture1.add(new korva::PictureBox(window, QStringLiteral("Picture1"), i));
        cell->setScaleMode(korva::ScaleMode::Pixels);
        cell->setBorder(true);
        const QRectF at = cellPlace(i);
        cell->Move(at.x(), at.y(), at.width(), at.height());
        cell->setFont(korva::programFont(DayNumberPoints));
        cell->setBackColor(Qt::white);
    }
    for (int i = 0; i < Weekdays; ++i) {
        auto *head = Label1.add(new korva::Label(window, QStringLiteral("Label1"), i));
        const QRectF at = headPlace(i);
        head->Move(at.x(), at.y(), at.width(), at.height());
        head->setAlignment(korva::Label::Center);
        head->setBorder(true);
        head->setBackColor(i == 0 || i == Weekdays - 1 ? WeekendHead : WorkdayHead);
    }
}

void buildFrame(korva::Container *window, korva::PictureBox *&Picture6, korva::Label *&Label2,
                korva::Label *&Label10, korva::ComboBox *&Combo1, korva::ComboBox *&Combo2)
{
    Picture6 = new korva::PictureBox(window, QStringLiteral("Picture6"));
    Picture6->Move(TitleLeft, TitleTop, TitleWidth, TitleHeight);
    Picture6->setBackColor(Qt::black);
    Label2 = new korva::Label(Picture6, QStringLiteral("Label2"));
    Label2->Move(0, 0, TitleWidth, TitleHeight);
    Label2->setForeColor(Qt::white);
    Label2->setAlignment(korva::Label::RightJustify);
    Label2->setTransparent(true);
    Label2->setBorder(true);
    // Same height / 28 rule as fitTitleFont, applied to the design height.
    Label2->setFont(korva::programFont(TitleHeight / TwipsPerTitlePoint));

    Label10 = new korva::Label(window, QStringLiteral("Label10"));
    Label10->Move(LineLeft, LineTop, LineWidth, LineHeight);
    Label10->setAlignment(korva::Label::Center);
    Label10->setBackColor(LineColour);

    Combo1 = new korva::ComboBox(window, QStringLiteral("Combo1"), -1, korva::ComboBox::DropdownCombo);
    Combo1->Move(YearLeft, LineTop);
    Combo1->setWidth(BoxWidth);
    Combo2 = new korva::ComboBox(window, QStringLiteral("Combo2"), -1, korva::ComboBox::DropdownList);
    Combo2->Move(MonthLeft, LineTop);
    Combo2->setWidth(BoxWidth);
}

// Throws before setting the font, so a zero or negative height leaves the previous size.
void fitTitleFont(korva::Label *Label2)
{
    const double points = Label2->Height() / TwipsPerTitlePoint;
    if (points <= 0)
        throw std::invalid_argument("Invalid property value");
    Label2->setFontSize(points);
}

void paintTitleStrip(korva::PictureBox *Picture6, const QImage &picture, double pictureWidth)
{
    // The source height is the image's pixel height times T, putting it in the strip's unit like
    // pictureWidth.
    Picture6->PaintPicture(picture, 0, 0, Picture6->ScaleWidth(), Picture6->ScaleHeight(), 0, 0, pictureWidth,
                           picture.height() * T);
}

qint16 IconBlock::iconSize(double cellWidth, double cellHeight) const
{
    // CInt rounds halves to even. The result is not clamped, so tiny cells can give 0 or less,
    // which placeAt then refuses.
    qint16 s = korva::vb::CInt((float(cellWidth) - BlockMargin * T) / columns / T);
    const float h = float(cellHeight / rows / T);
    if (h < s)
        s = korva::vb::CInt(h);
    return s;
}

QPointF IconBlock::place(int k, double scaleWidth, int iconSize) const
{
    // Places run from the right edge: with 3 columns, width 100 and size 20, k = 4 is column 1,
    // row 1 at (100 − 20 × 2, 20) = (60, 20).
    return {scaleWidth - iconSize * (columns - k % columns), double(iconSize * (k / columns))};
}

bool IconBlock::inStrip(double x, double scaleWidth, int iconSize) const
{
    return x > scaleWidth - columns * iconSize;
}

// With 2 × 2 places, width 100 and size 20, the block begins at x = 60. The point (85, 25) gives
// column 25 / 20 = 1 and row 25 / 20 = 1, which is place 3.
int IconBlock::placeAt(double x, double y, double scaleWidth, int iconSize) const
{
    if (iconSize < 1 || !inStrip(x, scaleWidth, iconSize))
        return -1;
    const int col = korva::vb::CInt(x - (scaleWidth - columns * iconSize)) / iconSize;
    const int row = korva::vb::CInt(y) / iconSize;
    if (col < 0 || col >= columns || row < 0 || row >= rows)
        return -1;
    return row * columns + col;
}

// Each axis is flipped on its own, so a pop-up can move left of the pointer yet stay below it.
QPointF tipPlace(QPointF cell, QPointF pointer, QSizeF tip, QSizeF window)
{
    return {tipAxis(cell.x(), pointer.x(), tip.width(), window.width()),
            tipAxis(cell.y(), pointer.y(), tip.height(), window.height())};
}

} // namespace MonthCells
