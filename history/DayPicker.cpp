#include "history/DayPicker.h"

#include "mainwindow/Language.h"
#include "platform/Clock.h"
#include "platform/Twips.h"
#include "platform/forms/Application.h"

#include <QDate>

namespace {

// Design places in twips inside the panel.
constexpr int CellWidth = 495;
constexpr int CellHeight = 255;
constexpr int CellLeft = 120;
constexpr int CellTop = 720;
constexpr int CellPitchX = 480;
constexpr int CellPitchY = 240;
constexpr int CaptionLeft = 120;
constexpr int CaptionTop = 360;
constexpr int CaptionWidth = 3372;
// The caption strip ends where the weekday row begins (the design's 372
// would cover the weekday names' top pixel row).
constexpr int CaptionHeight = CellTop - CaptionTop;
constexpr int ButtonWidth = 372;
constexpr int NextLeft = 3120;

constexpr double CellPoints = 6;
// The weekday names stand a pixel in from their cell's left edge: a first
// letter printed at the edge (the S of "Sun") loses its left side. The day
// numbers have their sign's blank before them.
constexpr float WeekdayInset = 1;
constexpr qint16 EarliestYear = 1900;   // the year before a step back must not be below it
constexpr qint16 LatestYear = 2300;     // nor the year before a step forward above it

} // namespace

DayPicker::DayPicker(korva::Container *panel)
{
    // A design place in twips in the panel's unit.
    const auto at = [panel](double twips) {
        return korva::pixelsToUnits(twips / korva::TwipsPerPixel, panel->scaleMode());
    };
    const QFont cellFont = korva::programFont(CellPoints);
    for (int k = 0; k < Cells; ++k) {
        auto *cell = Picture11.add(new korva::PictureBox(panel, QStringLiteral("Picture11"), k));
        cell->setScaleMode(korva::ScaleMode::Pixels);
        cell->Move(at(CellLeft + CellPitchX * (k % 7)), at(CellTop + CellPitchY * (k / 7)), at(CellWidth),
                   at(CellHeight));
        cell->setFont(cellFont);
        cell->setForeColor(Qt::black);
        cell->setBackColor(cellColour(k));
        cell->onMouseDown = [this, k](int, int, float, float) {
            if (holdsDay(k) && onDayDown)
                onDayDown(k);
        };
    }
    Label4 = new korva::Label(panel, QStringLiteral("Label4"));
    Label4->Move(at(CaptionLeft), at(CaptionTop), at(CaptionWidth), at(CaptionHeight));
    Label4->setAlignment(korva::Label::Center);
    Label4->setBackColor(Qt::white);
    Lastmonth = new korva::CommandButton(panel, QStringLiteral("Lastmonth"));
    Lastmonth->Move(at(CaptionLeft), at(CaptionTop), at(ButtonWidth), at(CaptionHeight));
    Lastmonth->setCaption(QStringLiteral("<<"));
    Lastmonth->onClick = [this] { Lastmonth_Click(); };
    Nextmonth = new korva::CommandButton(panel, QStringLiteral("Nextmonth"));
    Nextmonth->Move(at(NextLeft), at(CaptionTop), at(ButtonWidth), at(CaptionHeight));
    Nextmonth->setCaption(QStringLiteral(">>"));
    Nextmonth->onClick = [this] { Nextmonth_Click(); };
}

void DayPicker::datetableinit()
{
    const QDate today = korva::Clock::today();
    PickYear = qint16(today.year());
    PickMonth = qint16(today.month());
    RepaintTable(0);
}

qint16 DayPicker::Getfirstday(qint16 year, qint16 monthin)
{
    return schedule::Getfirstday(year, monthin, MonthDays);
}

void DayPicker::RepaintTable(qint16 Index)
{
    for (int k = 0; k < Cells; ++k) {
        korva::PictureBox *cell = Picture11(k);
        cell->Cls();
        cell->setBackColor(cellColour(k));
    }
    m_firstDay = Getfirstday(PickYear, PickMonth);
    const QDate today = korva::Clock::today();
    const int days = MonthDays[size_t(PickMonth)];
    for (int d = 1; d <= days; ++d) {
        const int c = cellOfDay(d);
        korva::PictureBox *cell = Picture11(c);
        if (today.year() == PickYear && today.month() == PickMonth && today.day() == d) {
            cell->setBackColor(TodayColour);
            TodayCell = qint16(c);
        }
        if (c == Index) {
            PickDay = qint16(d);
            cell->setBackColor(SelectedColour);
        }
        cell->PrintNumber(d);
    }
    const auto &weekday = language::WeekdayText;
    for (int k = 0; k < 7; ++k) {
        Picture11(k)->setCurrentX(WeekdayInset);
        Picture11(k)->Print(weekday[size_t((k + 6) % 7)]);   // Sunday first
    }
    Label4->setCaption(QString::number(PickYear) + language::YearStr + QLatin1Char(' ')
                       + language::MonthText[size_t(PickMonth - 1)]);
}

bool DayPicker::holdsDay(int Index) const
{
    if (PickMonth < 1 || PickMonth > 12)
        return false;
    return Index >= cellOfDay(1) && Index <= cellOfDay(MonthDays[size_t(PickMonth)]);
}

QString DayPicker::pickedDay() const
{
    const QDate day(PickYear, PickMonth, PickDay);
    return day.isValid() ? day.toString(QStringLiteral("yyyyMMdd")) : QString();
}

void DayPicker::Lastmonth_Click()
{
    if (PickYear < EarliestYear)
        return;
    step(-1);
}

void DayPicker::Nextmonth_Click()
{
    if (PickYear > LatestYear)
        return;
    step(1);
}

void DayPicker::step(int months)
{
    const int index = PickYear * 12 + (PickMonth - 1) + months;
    PickYear = qint16(index / 12);
    PickMonth = qint16(index % 12 + 1);
    RepaintTable(0);
}
