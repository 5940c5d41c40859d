/*
 * Shows one month of the event table as day cells with a picture per event type, a hover tip
 * naming the type under the pointer, and a floating day panel that lists a clicked day's events.
 * onLoad fills the year list, loads the type pictures, sets the shown month to today's, loads it
 * through reloadmon and draws it through renewdatetable, then records the design places.
 * renewdatetable is the one drawing path: the list clicks, cell clicks and ReWindow all reload or
 * redraw through it, and it leaves DayOfCell and IconSize for the mouse handlers to read. onResize
 * scales the recorded places and then calls ReWindow, which places the panel and redraws.
 */
#include "history/Form6.h"

#include "history/EventCalendarPictures.h"
#include "history/EventCell.h"
#include "scheduler/MonthCells.h"
#include "mainwindow/Language.h"
#include "platform/Clock.h"
#include "platform/DateText.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "platform/db/Database.h"
#include "platform/forms/Application.h"
#include "platform/forms/EventGuard.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/LoadPicture.h"


namespace {

// Design places in twips.
constexpr int TipWidth = 2295;
// The tip's size in twips, for its Move on the twip-scaled form.
constexpr int TipHeight = 495;
// The tip's picture is a square this many twips wide, with the type name to its right.
constexpr int TipPicture = 480;
constexpr int TipTextWidth = 1815;

// The year list runs from four years before the current year to five after, ten entries in all.
constexpr int YearsBefore = 4;
constexpr int YearsAfter = 5;

const QColor TipColour(255, 255, 128);

// Twips as pixels, for the places inside the pixel-scaled tip.
double px(int twips)
{
    // The tip's children are placed in the tip's pixel scale, so twip places are divided down
    // here.
    return twips / korva::TwipsPerPixel;
}

} // namespace

// The panel snaps at the twip snap distance, because the form measures in twips.
Form6::Form6()
    : korva::Form(Number), panels({korva::PanelSnap::snapDistance(korva::ScaleMode::Twips), false}),
      DayPanel(this)
{
    setClientSize(DesignWidth, DesignHeight);
    setBackColor(Qt::black);

    // The cells and weekday heads are built first, so that Picture1 can be walked to wire each
    // cell's handlers with its own index.
    MonthCells::build(this, Picture1, Label1);
    for (korva::PictureBox *cell : Picture1) {
        const int i = cell->Index();
        // The index is captured by value, so each cell reports itself.
        cell->onClick = [this, i] { Picture1_Click(i); };
        cell->onMouseMove = [this, i](int, int, float x, float y) { Picture1_MouseMove(i, x, y); };
    }

    MonthCells::buildFrame(this, Picture6, Label2, Label10, Combo1, Combo2);
    Picture7 = korva::LoadPicture(QString::fromLatin1(EventCalendarPictures::TitleBack));
    Combo1->onClick = [this] { Combo1_Click(); };
    Combo2->onClick = [this] { Combo2_Click(); };

    Data1 = new korva::DataControl(this);

    Picture8 = new korva::PictureBox(this, QStringLiteral("Picture8"));
    // The tip itself is placed in the form's twips; only what is inside it uses px.
    Picture8->Move(0, 0, TipWidth, TipHeight);
    Picture8->setScaleMode(korva::ScaleMode::Pixels);
    Picture8->setBackColor(TipColour);
    Picture8->hide();
    Picture9 = new korva::PictureBox(Picture8, QStringLiteral("Picture9"));
    Picture9->Move(0, 0, px(TipPicture), px(TipPicture));
    Label6 = new korva::Label(Picture8, QStringLiteral("Label6"));
    Label6->Move(px(TipPicture), 0, px(TipTextWidth), px(TipHeight));
    Label6->setTransparent(true);

    // The panel floats over the cells, the tip over everything.
    DayPanel.Frame2->ZOrder(0);
    Picture8->ZOrder(0);
    panels.add(DayPanel.Frame2);
    // The panel's frame and its first title picture both drag panel 0: a press marks where the
    // drag starts, and each move with a button held drags the panel within the window.
    for (korva::MouseEvents *handle : {static_cast<korva::MouseEvents *>(DayPanel.Frame2),
                                       static_cast<korva::MouseEvents *>(DayPanel.Picture4(0))}) {
        handle->onMouseDown = [this](int, int, float x, float y) { panels.press(x, y); };
        handle->onMouseMove = [this](int button, int, float x, float y) { panels.drag(0, button, x, y, inner()); };
    }
    // OK repeats a click on the selected cell, which redraws the month and lists that day again.
    DayPanel.onOk = [this] { Picture1_Click(SelectedCell); };

    // The registry finds this window when the language changes, so the texts are reapplied to the
    // open instance.
    language::registerWindowTexts(Number, [] { korva::form<Form6>().applyTexts(); });
}

void Form6::applyTexts()
{
    const auto &row = language::LangText;
    // Head 0 takes text 66, and heads 1 to 6 take texts 60 to 65.
    Label1(0)->setCaption(row[66]);
    for (int i = 1; i <= 6; ++i)
        Label1(i)->setCaption(row[size_t(59 + i)]);
    // The month names are refilled on every language change, so the old names are cleared first.
    Combo2->Clear();
    for (const QString &month : language::MonthText)
        Combo2->AddItem(month);
    // The list took its first item when it was filled: no month is chosen
    // until the user or the window chooses one.
    Combo2->setCurrentIndex(-1);
    DayPanel.applyTexts();
    setCaption(row[209]);
}

// ------------------------------------------------------------ window events

void Form6::onLoad()
{
    // Each step runs on its own through resumeNext, in the order the window needs it.
    korva::resumeNext([] { korva::forms().setFormOpen(Number, true); });
    korva::resumeNext([this] {
        const int year = korva::Clock::today().year();
        for (int y = year - YearsBefore; y <= year + YearsAfter; ++y)
            Combo1->AddItem(QString::number(y));
    });
    korva::resumeNext([this] {
        for (int k = 0; k < EventMonth::Types; ++k)
            EventPicture[size_t(k)] = korva::LoadPicture(QStringLiteral("\\image\\EventPic%1.jpg").arg(k));
    });
    korva::resumeNext([] { language::SetLanguageText(Number); });
    korva::resumeNext([this] {
        const QDate today = korva::Clock::today();
        // The shown month starts at today's year and month; later clicks in the lists change each
        // one separately.
        ShowYear = qint16(today.year());
        ShowMonth = qint16(today.month());
    });
    korva::resumeNext([this] {
        Data1->setDatabaseName(korva::Database::programFile(QStringLiteral("\\database\\Event.mdb")));
    });
    korva::resumeNext([this] { Label10->setCaption(korva::generalDateText(korva::Clock::now())); });
    // The month is loaded and drawn right below; the list's Click would do
    // it twice (and show a failure twice).
    m_loading = true;
    korva::resumeNext([this] { Combo2->setListIndex(ShowMonth - 1); });
    // The flag is cleared at once, so later choices in the month list load their month.
    m_loading = false;
    korva::resumeNext([this] { reloadmon(); });
    // NoCell: the month is first drawn with no cell selected.
    korva::resumeNext([this] { renewdatetable(ShowYear, ShowMonth, NoCell); });
    korva::resumeNext([this] { Resizeinit(); });
    korva::resumeNext([this] { DayPanel.paintTitleStrip(); });
    // The title strip's width in twips, from its width in pixels; onResize paints the title with
    // it.
    m_picture7Width = EventCalendarPictures::TitleBackStrip * korva::TwipsPerPixel;
}

void Form6::onActivate()
{
    Combo2->setListIndex(ShowMonth - 1);
    // The year list names the current year; the month shown keeps its own.
    Combo1->setText(QString::number(korva::Clock::today().year()));
}

void Form6::onUnload(bool &)
{
    korva::forms().setFormOpen(Number, false);
    EventPicture.fill(QImage());
}

void Form6::Combo1_Click()
{
    // A year is read from the list text; ShowMonth stays as it was.
    ShowYear = korva::vb::CInt(korva::vb::Val(Combo1->Text()));
    reloadmon();
    renewdatetable(ShowYear, ShowMonth, NoCell);
}

void Form6::Combo2_Click()
{
    // Set only while onLoad selects the month, which then loads and draws it itself.
    if (m_loading)
        return;
    ShowMonth = qint16(Combo2->ListIndex() + 1);
    reloadmon();
    renewdatetable(ShowYear, ShowMonth, NoCell);
}

// ------------------------------------------------------------------- month

void Form6::reloadmon()
{
    // The query is set before the refresh reads it.
    Data1->setRecordSource(EventMonth::query(ShowYear, ShowMonth));
    // Cleared first, so that a failed read leaves a month with no events instead of the previous
    // month's.
    DayEvents.clear();
    // The load runs only after a successful refresh; either failure shows the same message once.
    if (!Data1->refresh() || !DayEvents.load(*Data1->recordset()))
        korva::MsgBox(EventMonth::ErrorText);
}

qint16 Form6::Getfirstday(qint16 year, qint16 monthin)
{
    return schedule::Getfirstday(year, monthin, MonthDays);
}

void Form6::renewdatetable(qint16 year, qint16 monthin, qint16 Index)
{
    // Stays at 999 only if no day is drawn; otherwise each drawn day replaces it with the size for
    // its cell.
    IconSize = 999;
    // Called before MonthDays is read below, because it fills MonthDays.
    const qint16 first = Getfirstday(year, monthin);
    for (int c = 0; c < Cells; ++c) {
        korva::PictureBox *cell = Picture1(c);
        cell->Cls();
        cell->setBackColor(Qt::white);
        // A zero marks a cell with no day; the mouse handlers ignore such cells.
        DayOfCell[size_t(c)] = 0;
    }
    const QDate today = korva::Clock::today();
    const bool shownIsCurrent = today.year() == ShowYear && today.month() == ShowMonth;
    // Cell 5's width stands for every cell's width.
    const double cellWidth = Picture1(5)->Width();
    const int days = MonthDays.at(size_t(monthin));
    for (int d = 1; d <= days; ++d) {
        // Day d goes to cell first + d − 1: with the first on weekday 3, day 1 is in cell 3 and
        // day 31 in cell 33.
        const int c = first + d - 1;
        korva::PictureBox *cell = Picture1(c);
        // Today's colour takes precedence over the selection colour.
        if (shownIsCurrent && today.day() == d)
            cell->setBackColor(TodayColour);
        else if (c == Index)
            cell->setBackColor(SelectedColour);
        cell->PrintNumber(d);
        DayOfCell[size_t(c)] = quint8(d);
        IconSize = EventCell::IconSize(cellWidth, cell->Height());
        const EventMonth::Day &day = DayEvents.day(d);
        for (int k = 0; k < EventMonth::Types; ++k) {
            if (!day.HasType[size_t(k)])
                continue;
            // Each type has its own place in the cell's icon strip, at the size just computed.
            const QPointF at = EventCell::iconPlace(k, cell->ScaleWidth(), IconSize);
            cell->PaintPicture(EventPicture[size_t(k)], at.x(), at.y(), IconSize, IconSize, 0, 0,
                               EventCell::PictureSource, EventCell::PictureSource);
        }
    }
    // The title names the drawn year and month, with the month name taken from index monthin − 1.
    Label2->setCaption(QString::number(year) + language::YearStr + language::MonthText.at(size_t(monthin - 1)));
}

void Form6::Picture1_MouseMove(int Index, float x, float y)
{
    const int d = DayOfCell.at(size_t(Index));
    if (d == 0)
        return;
    const korva::PictureBox *cell = Picture1(Index);
    const double scaleWidth = cell->ScaleWidth();
    // Outside the icon strip the tip is hidden at once, without checking which icon is under the
    // pointer.
    if (!EventCell::inIconStrip(x, scaleWidth, IconSize)) {
        Picture8->hide();
        return;
    }
    // The tip is placed from the cell's place and the pointer, kept inside the window, before the
    // check for a present type.
    const QPointF at = EventCell::tipPlace(QPointF(cell->Left(), cell->Top()), QPointF(x, y),
                                           QSizeF(Picture8->Width(), Picture8->Height()), inner());
    Picture8->Move(at.x(), at.y());
    const int k = EventCell::iconAt(x, y, scaleWidth, IconSize);
    // No type there, or a type that did not occur that day: no tip.
    if (k < 0 || !DayEvents.day(d).HasType[size_t(k)]) {
        Picture8->hide();
        return;
    }
    Picture9->setPicture(EventPicture[size_t(k)]);
    Label6->setCaption(language::EventTypeName[size_t(k)]);
    Picture8->show();
}

// --------------------------------------------------------------- day panel

void Form6::Picture1_Click(int Index)
{
    const int d = DayOfCell.at(size_t(Index));
    if (d == 0)
        return;
    // Redrawn with Index selected before the selection is stored.
    renewdatetable(ShowYear, ShowMonth, qint16(Index));
    SelectedCell = qint16(Index);
    SelectedDay = qint16(d);
    // The panel's caption is the date as year/month/day, without zero padding.
    DayPanel.list(DayEvents.day(d), QStringLiteral("%1/%2/%3").arg(ShowYear).arg(ShowMonth).arg(SelectedDay));
    placePanel();
}

QSizeF Form6::inner() const
{
    return QSizeF(ScaleWidth(), ScaleHeight());
}

void Form6::placePanel()
{
    panels.ReWindow(inner(), inner());
}

void Form6::ReWindow()
{
    placePanel();
    renewdatetable(ShowYear, ShowMonth, NoCell);
}

// ------------------------------------------------------------------ layout

void Form6::Resizeinit()
{
    // Cleared first, so that repeated calls do not record each control twice.
    m_design.clear();
    for (korva::PictureBox *cell : Picture1)
        m_design.record(cell);
    for (korva::Label *head : Label1)
        m_design.record(head);
    m_design.record(Picture6);
    m_design.record(Label10);
    m_design.record(Combo1, false);
    m_design.record(Combo2, false);
}

void Form6::onResize()
{
    // Scale factors against the design size: a window twice the design width gives fx = 2.
    const double fx = ScaleWidth() / DesignWidth;
    const double fy = ScaleHeight() / DesignHeight;
    m_design.scale(fx, fy);
    // The title text is stretched over the scaled title box, and its font is fitted after that.
    korva::resumeNext([this] { Label2->Move(0, 0, Picture6->ScaleWidth(), Picture6->ScaleHeight()); });
    korva::resumeNext([this] { MonthCells::fitTitleFont(Label2); });
    korva::resumeNext([this] { MonthCells::paintTitleStrip(Picture6, Picture7, m_picture7Width); });
    // Last, so the panel is placed and the month redrawn with the icon size of the scaled cells.
    korva::resumeNext([this] { ReWindow(); });
}
