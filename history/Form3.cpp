/*
 * Shows one day's logged readings as a zoomable chart of the hours chosen in a list. A toolbar of
 * four buttons opens four floating panels: an overview strip, a day calendar, the hour list and a
 * legend. Choosing hours or a day loads readings from data.mdb and events from Event.mdb into
 * State through ChartLoad, while a progress frame fills. The chart is drawn into the hidden
 * Picture3 and copied to Picture1. The overview curves are drawn into the hidden Picture2(1) and
 * copied, with the window rectangle, into Picture2(0). On the chart the mouse pans, band-zooms or
 * shows a readout; on the overview it moves the window. The panels share m_panels, which snaps
 * them and places them again whenever the window resizes or a panel is shown.
 */
#include "history/Form3.h"

#include "core/DataCenterDatabase.h"
#include "core/DataCenterReadings.h"
#include "core/Settings.h"
#include "history/ChartDrawing.h"
#include "history/ChartLoad.h"
#include "history/ChartReadout.h"
#include "history/ChartWindowPictures.h"
#include "history/HistoryPictures.h"
#include "mainwindow/Language.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/VbRuntime.h"
#include "platform/db/Database.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/LoadPicture.h"

#include <QPainter>
#include <utility>

using korva::vb::CLng;

namespace {

const QColor PanelColour(158, 190, 254);   // &HFEBE9E
const QColor ReadoutColour(255, 255, 192);  // &HC0FFFF
const QColor BandColour(255, 0, 0);
const QColor White(255, 255, 255);

constexpr int ToolbarHeight = HistoryPictures::ToolbarStripSize.height();
constexpr int TitleHeight = HistoryPictures::PanelTitleSize.height();
constexpr QSize ButtonSize = HistoryPictures::ToolbarButtonSize;
constexpr QSize CloseSize = HistoryPictures::CloseBoxSize;
constexpr QPoint BarAt = HistoryPictures::ChartProgressBarAt;
constexpr int Margin = 10;   // around the chart
constexpr int ToolbarButtons = 4;
// Up to this client width the toolbar buttons are spread in fifths of the width. Above it they sit
// at a fixed ButtonPitch (see ReWindow).
constexpr int WideToolbar = 400;
constexpr int ButtonPitch = 80;
constexpr int CaptionHeight = 20;

// Panels: place, size and close-box left; the others a drag tries, in order.
// The calendar stands against the hour list's left edge: overlapping it,
// the panel shown later covered the other's title and close box.
struct PanelDesign {
    const char *name;
    QRect place;
    int closeLeft;
    QList<int> trialOrder;
};
const PanelDesign Panels[] = {
    {"Picture5", {0, 64, 340, 140}, 300, {1, 2, 3}},
    {"Picture6", {263, 288, 241, 171}, 200, {0, 2, 3}},
    {"Picture7", {504, 0, 129, 321}, 96, {1, 0, 3}},
    {"Picture8", {8, 248, 145, 217}, 112, {1, 2, 0}},
};

constexpr QRect OverviewPlace{8, 24, chart::OverviewWidth, chart::OverviewHeight};
constexpr QRect ProgressPlace{0, 32, 322, 51};
constexpr QRect HourListPlace{8, 24, 113, 262};
constexpr QRect LegendBackPlace{8, 24, 129, 185};
constexpr int LegendEntries = 7;
constexpr int LegendPitch = 24;
constexpr QRect LegendCheck{32, 32, 97, 25};
constexpr QRect LegendSquare{11, 35, 17, 17};
constexpr int EventEntry = 6;
constexpr int ZoomTop = 427;
// The design-time chart area: the client area below the toolbar, with Margin on every side.
// onResize recomputes it from the real area.
constexpr QRect ChartPlace{Margin, ToolbarHeight + Margin, Form3::DesignWidth - 2 * Margin,
                           Form3::DesignHeight - ToolbarHeight - 2 * Margin};

QImage picture(const char *path)
{
    return korva::LoadPicture(QString::fromLatin1(path));
}

void place(korva::Control *c, const QRect &r)
{
    c->Move(r.x(), r.y(), r.width(), r.height());
}

QString hourRow(int h)
{
    using korva::vb::Format;
    // For example h = 9 gives "09:00 ~ 10:00", and h = 23 gives "23:00 ~ 24:00".
    return Format(h, QStringLiteral("00")) + QStringLiteral(":00 ~ ") + Format(h + 1, QStringLiteral("00"))
           + QStringLiteral(":00");
}

} // namespace

Form3::Form3()
    : korva::Form(Number, korva::ScaleMode::Pixels),
      m_panels({korva::PanelSnap::snapDistance(korva::ScaleMode::Pixels), true})
{
    setClientSize(DesignWidth, DesignHeight);
    setFont(korva::programFont(9));
    // Pictures are loaded before the toolbar is built, because each button takes Picture16[0] as
    // its face when it is created.
    loadPictures();
    Data1 = new korva::DataControl(this);
    Data2 = new korva::DataControl(this);
    buildToolbar();
    buildChart();
    buildOverviewPanel();
    buildCalendarPanel();
    buildHourListPanel();
    buildLegendPanel();
    // The callback reaches this window through korva::form<Form3>() rather than through a captured
    // pointer.
    language::registerWindowTexts(Number, [] { korva::form<Form3>().applyTexts(); });
}

Form3::~Form3() = default;

void Form3::loadPictures()
{
    // Picture16[0] is the normal button face and [1] the pressed one. Picture10 is painted as each
    // panel's title in onLoad. Picture13 is the bar that linepsent reveals piece by piece.
    Picture12 = picture(HistoryPictures::ToolbarStrip);
    for (int i = 0; i < 2; ++i)
        Picture16[size_t(i)] = picture(HistoryPictures::ToolbarButton[i]);
    Picture10 = picture(HistoryPictures::PanelTitle);
    Picture13 = picture(HistoryPictures::ChartProgressBar);
    m_background = picture(ChartWindowPictures::Background);
}

void Form3::buildToolbar()
{
    Picture14 = new korva::PictureBox(this, QStringLiteral("Picture14"));
    Picture14->Move(0, 0, DesignWidth, ToolbarHeight);
    Picture14->setBackColor(Qt::black);
    for (int i = 0; i < ToolbarButtons; ++i) {
        auto *button = Picture15.add(new korva::PictureBox(Picture14, QStringLiteral("Picture15"), i));
        button->Move(0, 0, ButtonSize.width(), ButtonSize.height());
        button->setBackColor(Qt::black);
        button->setPicture(Picture16[0]);
        auto *caption = Label2.add(new korva::Label(button, QStringLiteral("Label2"), i));
        caption->setTransparent(true);
        caption->setAlignment(korva::Label::Center);
        caption->setForeColor(Qt::white);
        caption->Move(0, 0, ButtonSize.width(), CaptionHeight);
        // Both the button and its caption take the handlers, so pressing on the caption text still
        // presses the button.
        for (korva::MouseEvents *target : {static_cast<korva::MouseEvents *>(button),
                                           static_cast<korva::MouseEvents *>(caption)}) {
            target->onMouseDown = [this, i](int, int, float, float) { Picture15_MouseDown(i); };
            target->onMouseUp = [this, i](int, int, float, float) { Picture15_MouseUp(i); };
        }
    }
}

void Form3::buildChart()
{
    Picture1 = new korva::PictureBox(this, QStringLiteral("Picture1"));
    Picture3 = new korva::PictureBox(this, QStringLiteral("Picture3"));
    // Picture3 sits hidden over Picture1 at the same size. It acts as the off-screen copy of the
    // chart: RedrawChart draws into it, and a right-drag repaints Picture1 from it to wipe the
    // previous band.
    Picture3->setVisible(false);
    for (korva::PictureBox *box : {Picture1, Picture3}) {
        place(box, ChartPlace);
        box->setBackColor(White);
        box->setForeColor(Qt::black);
    }
    Picture1->onMouseDown = [this](int, int, float x, float y) { Picture1_MouseDown(x, y); };
    Picture1->onMouseMove = [this](int b, int, float x, float y) { Picture1_MouseMove(b, x, y); };
    Picture1->onMouseUp = [this](int b, int, float x, float y) { Picture1_MouseUp(b, x, y); };

    Label1 = new korva::Label(Picture1, QStringLiteral("Label1"));
    Label1->setBackColor(ReadoutColour);
    Label1->setBorder(true);
    Label1->setAlignment(korva::Label::Center);
    // AutoSize makes Label1's size follow its caption, and Movlab relies on that size to keep the
    // readout inside the chart.
    Label1->setAutoSize(true);
    Label1->setVisible(false);

    Command1 = new korva::CommandButton(this, QStringLiteral("Command1"));
    Command1->Move(8, ZoomTop, 41, 25);
    Command1->onClick = [this] { Command1_Click(); };
    Command2 = new korva::CommandButton(this, QStringLiteral("Command2"));
    Command2->Move(48, ZoomTop, 41, 25);
    Command2->onClick = [this] { Command2_Click(); };
}

// Builds the parts all four panels share: the place from Panels[k], the colour, the drag handling
// and a close box. The close box is stored at index k of Picture4, so Picture4(0) belongs to the
// overview panel.
korva::PictureBox *Form3::buildPanel(Panel k)
{
    const PanelDesign &design = Panels[k];
    auto *panel = new korva::PictureBox(this, QString::fromLatin1(design.name));
    place(panel, design.place);
    panel->setBackColor(PanelColour);
    panel->onMouseDown = [this](int, int, float x, float y) { m_panels.press(x, y); };
    // The press point recorded on mouse down is what the drag measures from. The current client
    // area bounds the panel's move.
    panel->onMouseMove = [this, k](int b, int, float x, float y) { m_panels.drag(k, b, x, y, inner()); };
    auto *close = Picture4.add(new korva::PictureBox(panel, QStringLiteral("Picture4"), k));
    close->Move(design.closeLeft, 0, CloseSize.width(), CloseSize.height());
    close->setPicture(picture(HistoryPictures::CloseBox));
    close->onClick = [panel] { panel->setVisible(false); };
    m_panels.add(panel, design.trialOrder);
    return panel;
}

void Form3::buildOverviewPanel()
{
    Picture5 = buildPanel(OverviewPanel);
    for (int i = 0; i < 2; ++i) {
        auto *overview = Picture2.add(new korva::PictureBox(Picture5, QStringLiteral("Picture2"), i));
        place(overview, OverviewPlace);
        overview->setBackColor(White);
    }
    // Picture2(0) is the visible overview and the only one that takes the mouse. Picture2(1) holds
    // the drawn curves; RefreshOverview copies it back, so the rectangle can be redrawn without
    // drawing the curves again.
    Picture2(1)->setVisible(false);
    korva::PictureBox *overview = Picture2(0);
    overview->onMouseDown = [this](int b, int, float x, float y) { Picture2_MouseDown(b, x, y); };
    overview->onMouseMove = [this](int b, int, float x, float y) { Picture2_MouseMove(b, x, y); };
    overview->onMouseUp = [this](int, int, float, float) { Picture2_MouseUp(); };

    Picture9 = new korva::PictureBox(overview, QStringLiteral("Picture9"));
    // The progress frame is a child of the overview, so it shows while loading only if the
    // overview panel is visible.
    place(Picture9, ProgressPlace);
    Picture9->setBackColor(Qt::black);
    Picture9->setPicture(picture(HistoryPictures::ChartProgressFrame));
    Picture9->setVisible(false);
}

void Form3::buildCalendarPanel()
{
    Picture6 = buildPanel(CalendarPanel);
    Picture6->setVisible(false);
    Calendar = std::make_unique<DayPicker>(Picture6);
    Calendar->onDayDown = [this](int cell) { Picture11_MouseDown(cell); };
}

void Form3::buildHourListPanel()
{
    Picture7 = buildPanel(HourListPanel);
    List1 = new korva::ListBox(Picture7, QStringLiteral("List1"));
    place(List1, HourListPlace);
    List1->setMultiSelect(2);
    // A drag over the rows changes the selection row by row: the hours are
    // loaded once, when the button is released.
    List1->onMouseDown = [this](int, int, float, float) { m_listHeld = true; };
    List1->onMouseUp = [this](int, int, float, float) {
        m_listHeld = false;
        // std::exchange reads and clears the flag in one step. However many clicks arrived during
        // the drag, one load runs per release.
        if (std::exchange(m_listClickPending, false))
            List1_Click();
    };
    List1->onClick = [this] {
        if (m_listHeld)
            m_listClickPending = true;
        else
            List1_Click();
    };
}

void Form3::buildLegendPanel()
{
    Picture8 = buildPanel(LegendPanel);
    Picture8->setVisible(false);
    Shape1 = new korva::PictureBox(Picture8, QStringLiteral("Shape1"));
    place(Shape1, LegendBackPlace);
    Shape1->setBackColor(White);
    // Entries 0 to 5 are the quantities and entry 6 is the event entry. The rows are 24 pixels
    // apart, so the event's square starts at 35 + 6*24 = 179.
    for (int i = 0; i < LegendEntries; ++i) {
        auto *square = Shape2.add(new korva::PictureBox(Picture8, QStringLiteral("Shape2"), i));
        place(square, LegendSquare.translated(0, LegendPitch * i));
        square->setBorder(true);
        auto *check = Check1.add(new korva::CheckBox(Picture8, QStringLiteral("Check1"), i));
        place(check, LegendCheck.translated(0, LegendPitch * i));
        // Every entry starts checked, which matches ShowCurve being set true in onLoad.
        check->setValue(1);
        check->onClick = [this, i] { Check1_Click(i); };
    }
}

void Form3::applyTexts()
{
    const auto &row = language::LangText;
    for (int i = 0; i < ToolbarButtons; ++i)
        Label2(i)->setCaption(row[size_t(74 + i)]);
    const QString *names[chart::Quantities] = {&language::InputVoltStr, &language::OutputVoltStr,
                                               &language::LoadStr,      &language::FrequencyStr,
                                               &language::BatteryCapStr, &language::TemperatureStr};
    for (int k = 0; k < chart::Quantities; ++k)
        Check1(k)->setCaption(*names[k]);
    Check1(EventEntry)->setCaption(row[79]);
    Command1->setCaption(row[201]);
    Command2->setCaption(row[202]);
    setCaption(row[206]);
}

void Form3::onLoad()
{
    korva::forms().setFormOpen(Number, true);
    Data1->setDatabaseName(korva::Database::programFile(QStringLiteral("\\database\\data.mdb")));
    Data2->setDatabaseName(korva::Database::programFile(QStringLiteral("\\database\\Event.mdb")));
    State.TotalSeconds = 3600;
    State.ChartEvents.clear();
    // The day is kept in yyyyMMdd form, the same form as the day names passed to
    // DataCenter::TableExists.
    State.ShownDay = korva::Clock::today().toString(QStringLiteral("yyyyMMdd"));
    List1->Clear();
    for (int h = 0; h < chart::Hours; ++h)
        List1->AddItem(hourRow(h));
    language::SetLanguageText(Number);
    for (int k = 0; k < chart::Quantities; ++k) {
        ShowCurve[size_t(k)] = true;
        Shape2(k)->setBackColor(chart::SeriesColor[size_t(k)]);
    }
    Shape2(EventEntry)->setBackColor(chart::EventColor[0]);
    ShowCurve[EventEntry] = true;
    // Temperature is handled before load. When both are missing, the event entry first moves to
    // row 5 and then to row 2, leaving no gap above it. The other order would leave it at row 5.
    if (!DataCenter::GetHasTemperature())
        moveLegendEntryUp(5);
    if (!DataCenter::GetHasLoad())
        moveLegendEntryUp(2);
    // The overview panel, its pictures and its close box go back to their design places on each
    // load, undoing any drag or docking from an earlier opening.
    place(Picture2(0), OverviewPlace);
    place(Picture2(1), OverviewPlace);
    place(Picture5, Panels[OverviewPanel].place);
    Picture4(0)->setLeft(Panels[OverviewPanel].closeLeft);
    // Each panel's title picture is stretched across the panel's current scale width, at
    // TitleHeight.
    for (korva::PictureBox *panel : {Picture5, Picture6, Picture7, Picture8})
        panel->PaintPicture(Picture10, 0, 0, panel->ScaleWidth(), TitleHeight);
    State.Window = {2000, 3000, 0, 200, 1000, 200};
    // The off-screen chart copy is given Picture1's size, so the copy made in RedrawChart covers
    // the whole visible chart.
    Picture3->Move(Picture3->Left(), Picture3->Top(), Picture1->Width(), Picture1->Height());
    Calendar->datetableinit();
    RefreshOverview();
}

// The legend entry `hidden` (a quantity the UPS does not report) is hidden
// and unchecked, and the event entry takes its place.
void Form3::moveLegendEntryUp(int hidden)
{
    Check1(EventEntry)->setTop(Check1(hidden)->Top());
    Shape2(EventEntry)->setTop(Shape2(hidden)->Top());
    Check1(hidden)->setVisible(false);
    Shape2(hidden)->setVisible(false);
    Check1(hidden)->setValue(0);
}

void Form3::onActivate()
{
    // Each activation adds the current hour to the selection and loads the chart again; hours
    // selected before stay selected.
    List1->setSelected(korva::Clock::now().time().hour(), true);
    List1_Click();
}

void Form3::onResize()
{
    const QSizeF area = inner();
    // The toolbar strip only ever widens: it keeps its width when the window gets narrower.
    Picture14->Move(0, 0, std::max(Picture14->Width(), area.width()), ToolbarHeight);
    Picture14->PaintPicture(Picture12, 0, 0, Picture14->ScaleWidth(), Picture14->ScaleHeight());
    const double top = ToolbarHeight + Margin;
    Picture1->setTop(top);
    Picture1->setLeft(Margin);
    // The chart is resized only when more than 5 pixels would be left, so a tiny window leaves the
    // last size instead of a zero or negative one.
    if (area.width() - Margin - Margin > 5)
        Picture1->setWidth(area.width() - Margin - Margin);
    if (area.height() - top - Margin > 5)
        Picture1->setHeight(area.height() - top - Margin);
    // The hidden copy follows the chart's new size before the redraw, so the copy and the chart
    // stay the same size.
    Picture3->Move(Picture1->Left(), Picture1->Top(), Picture1->Width(), Picture1->Height());
    ReWindow();
    for (korva::CommandButton *zoom : {Command1, Command2})
        zoom->setTop(area.height() - zoom->Height() - Margin);
    RedrawChart();
}

void Form3::onUnload(bool &)
{
    // The cancel flag is left untouched, so unloading always goes ahead.
    korva::forms().setFormOpen(Number, false);
}

void Form3::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Any area outside the background image stays black.
    p.fillRect(rect(), Qt::black);
    p.drawImage(0, 0, m_background);
}

// ---- toolbar and panels --------------------------------------------------

void Form3::Picture15_MouseDown(int Index)
{
    Picture15(Index)->setPicture(Picture16[1]);
}

void Form3::Picture15_MouseUp(int Index)
{
    // On release the face is restored. The button index is compared with the panel constants, so
    // button i opens panel i, and any other index opens the legend.
    Picture15(Index)->setPicture(Picture16[0]);
    switch (Index) {
    case OverviewPanel:
        ShowOverview();
        break;
    case CalendarPanel:
        ShowCalendar();
        break;
    case HourListPanel:
        ShowHourList();
        break;
    default:
        ShowLegend();
        break;
    }
}

void Form3::ShowOverview()
{
    showPanel(Picture5);
}

void Form3::ShowCalendar()
{
    showPanel(Picture6);
}

void Form3::ShowHourList()
{
    showPanel(Picture7);
}

void Form3::ShowLegend()
{
    showPanel(Picture8);
}

void Form3::showPanel(korva::PictureBox *panel)
{
    panel->setVisible(true);
    // ZOrder(0) brings the panel in front of the other panels before they are placed again.
    panel->ZOrder(0);
    ReWindow();
}

void Form3::ReWindow()
{
    const QSizeF area = inner();
    m_panels.ReWindow(area, area);
    for (int i = 0; i < ToolbarButtons; ++i) {
        korva::PictureBox *button = Picture15(i);
        // The 20-pixel caption is centred vertically, with 5 pixels inset on each side: on a
        // button 60 high its top is 20.
        Label2(i)->Move(5, button->Height() / 2 - 10, button->Width() - 10, CaptionHeight);
        // For example, at width 300 (not above 400) the centres are at 60, 120, 180 and 240. Above
        // 400 they are at 80, 160, 240 and 320.
        const double centre = area.width() > WideToolbar ? ButtonPitch * (i + 1) : area.width() * (i + 1) / 5;
        button->setLeft(centre - button->Width() / 2);
    }
}

void Form3::Picture11_MouseDown(int Index)
{
    // The table is repainted with the pressed cell first; pickedDay then reads the day from it.
    Calendar->RepaintTable(qint16(Index));
    const QString day = Calendar->pickedDay();
    if (day == PickedDay)
        return;
    // PickedDay is recorded before the table check, so pressing the same day again after a "no
    // data" message does nothing.
    PickedDay = day;
    if (DataCenter::TableExists(day)) {
        State.ShownDay = day;
        LoadChartData();
        redrawAll();
    } else {
        korva::MsgBox(language::NoDataStr, korva::vbOKOnly, language::NoDataStr + QLatin1Char('!'));
    }
}

// ---- loading -------------------------------------------------------------

std::array<bool, chart::Hours> Form3::selectedHours() const
{
    std::array<bool, chart::Hours> selected{};
    for (int h = 0; h < chart::Hours; ++h)
        selected[size_t(h)] = List1->Selected(h);
    return selected;
}

void Form3::List1_Click()
{
    // Each selected hour adds 3600 seconds, and the window is reset to 900 seconds centred in that
    // total. For example, 3 hours give a total of 10800, so XMin is 4950, XMax 5850 and XSpan 900.
    State.TotalSeconds = List1->SelCount() * chart::SecondsPerHour;
    chart::ChartWindow &w = State.Window;
    w.XMin = State.TotalSeconds / 2.0 - 450;
    w.XMax = State.TotalSeconds / 2.0 + 450;
    w.XSpan = CLng(w.XMax - w.XMin);
    LoadChartData();
    redrawAll();
}

void Form3::LoadChartData()
{
    // State is reset to the new total before anything is read, so an empty selection or a failed
    // read leaves an empty chart rather than the old one.
    const std::vector<chart::HourRun> runs = chart::ChartLoad::runsOf(selectedHours());
    State.reset(List1->SelCount() * chart::SecondsPerHour);
    // No hour selected: nothing to read, an empty chart.
    if (runs.empty())
        return;
    Picture9->Cls();
    Picture9->setVisible(true);
    // The frame is repainted at once, so it shows before the blocking read starts.
    Picture9->repaint();
    if (!DataCenter::TableExists(State.ShownDay)) {
        korva::MsgBox(language::NoDataStr, korva::vbOKOnly, language::NoDataStr + QLatin1Char('!'));
        Picture9->setVisible(false);
        return;
    }
    // Chart time counts from the first selected run's hour.
    State.StartHour = runs.front().Hour;
    State.Runs = runs;
    chart::ChartLoad load(*Data1, *Data2, DataCenter::settings().Celsius);
    // The frame is painted at once, without the event loop, once a percent.
    load.onProgress = [this](int percent) {
        linepsent(BarAt.x(), BarAt.y(), percent, Picture9, Picture13);
        Picture9->repaint();
    };
    // Events are read only when at least one reading was found.
    if (load.readReadings(State) == 0) {
        korva::MsgBox(language::NoDataStr, korva::vbOKOnly, language::NoDataStr);
        Picture9->setVisible(false);
        return;
    }
    load.readEvents(State);
    Picture9->setVisible(false);
}

void Form3::linepsent(double Leftx, double Topy, double psent, korva::PictureBox *Topic, const QImage &Srcpic)
{
    // Only the left psent percent of the bar picture is copied, from the source's left edge. For a
    // 200-pixel bar, 37 percent copies 74 pixels.
    const double width = Srcpic.width() * psent / 100;
    const double height = Srcpic.height();
    Topic->PaintPicture(Srcpic, Leftx, Topy, width, height, 0, 0, width, height);
}

// ---- drawing -------------------------------------------------------------

QSizeF Form3::chartSize() const
{
    return QSizeF(Picture1->ScaleWidth(), Picture1->ScaleHeight());
}

void Form3::redrawAll()
{
    DrawOverview();
    RefreshOverview();
    RedrawChart();
}

void Form3::RedrawChart()
{
    // The readout named what lay under the pointer on the chart drawn
    // before; it comes back when the pointer next moves.
    Label1->setVisible(false);
    // Clearing the copy first stops curves from an earlier window from staying behind the new
    // drawing.
    Picture3->Cls();
    chart::ChartPainter painter(State, *Picture3, chartSize());
    painter.drawGrids();
    for (int k = 0; k < chart::Quantities; ++k) {
        if (ShowCurve[size_t(k)])
            painter.DrawCurve(k);
    }
    if (ShowCurve[EventEntry])
        painter.DrawEvents();
    Picture1->PaintPicture(Picture3->Image(), 0, 0);
}

void Form3::DrawOverview()
{
    Picture2(1)->Cls();
    for (int k = 0; k < chart::Quantities; ++k) {
        // The overview skips the load and temperature curves when the UPS lacks them, whatever the
        // legend's check boxes say.
        if ((k == 2 && !DataCenter::GetHasLoad()) || (k == 5 && !DataCenter::GetHasTemperature()))
            continue;
        chart::DrawOverviewCurve(State, k, *Picture2(1));
    }
}

void Form3::RefreshOverview()
{
    // Only the cached curves and the window rectangle are drawn here. This keeps a pan cheap,
    // while the curves themselves are redrawn only by DrawOverview.
    Picture2(0)->PaintPicture(Picture2(1)->Image(), 0, 0);
    chart::drawWindowRectangle(State, *Picture2(0));
}

void Form3::Check1_Click(int)
{
    // All seven boxes are read again, whichever was clicked. Entries hidden by moveLegendEntryUp
    // hold 0, so their curves stay off.
    for (int i = 0; i < LegendEntries; ++i)
        ShowCurve[size_t(i)] = Check1(i)->Value() != 0;
    RedrawChart();
}

// ---- navigation and readout ------------------------------------------------

void Form3::Command1_Click()
{
    chart::zoomIn(State.Window);
    redrawAll();
}

void Form3::Command2_Click()
{
    chart::zoomOut(State.Window, State.TotalSeconds);
    redrawAll();
}

void Form3::Picture1_MouseDown(float X, float Y)
{
    chart::pressChart(Mouse, State.Window, X, Y);
}

void Form3::Picture1_MouseMove(int Button, float X, float Y)
{
    const QSizeF size = chartSize();
    if (Button == korva::vbLeftButton) {
        // A left drag pans the window and updates the overview rectangle to match.
        chart::pan(State.Window, Mouse, X, Y, size.width(), size.height(), State.TotalSeconds);
        RedrawChart();
        RefreshOverview();
    } else if (Button == korva::vbRightButton) {
        // The clean chart is copied back first, so only the newest band shows, drawn from the
        // press point to the pointer.
        Picture1->PaintPicture(Picture3->Image(), 0, 0);
        Mouse.MoveX = CLng(X);
        Mouse.MoveY = CLng(Y);
        Picture1->Box(Mouse.DownX, Mouse.DownY, Mouse.MoveX, Mouse.MoveY, BandColour, false);
    } else if (Button == 0) {
        const chart::ReadoutHit hit = chart::readoutAt(*Picture1, X, Y);
        // With no button held, the readout shows only when something was hit, that is when
        // hit.Index is non-zero.
        Movlab(X, Y, hit.Index != 0, hit.OutTxt, hit.Index);
    }
}

void Form3::Picture1_MouseUp(int Button, float X, float Y)
{
    // The release point is stored for every button, but only a right release zooms to the band.
    Mouse.MoveX = CLng(X);
    Mouse.MoveY = CLng(Y);
    if (Button != korva::vbRightButton)
        return;
    const QSizeF size = chartSize();
    chart::bandZoom(State.Window, Mouse, size.width(), size.height(), State.TotalSeconds);
    RedrawChart();
    RefreshOverview();
}

void Form3::Movlab(float InX, float InY, bool Showout, const QString &OutTxt, quint8 Index)
{
    // Placed by the size of the text shown so far.
    double left = InX + 10;
    double top = InY + 10;
    // The label sits 10 pixels right of and below the pointer, and flips to the other side where
    // it would cross the chart's edge. For example, in a chart 600 wide with a label 120 wide and
    // the pointer at x 500: 510 + 120 > 600, so left becomes 380.
    if (Label1->Width() + left > Picture1->Width())
        left = InX - Label1->Width();
    if (Label1->Height() + top > Picture1->Height())
        top = InY - Label1->Height();
    Label1->Move(left, top);
    if (const QColor back = chart::hitColour(Index); back.isValid()) {
        Label1->setBackColor(back);
        // The text takes the inverse of the background colour: a red background (255, 0, 0) gives
        // text (0, 255, 255).
        Label1->setForeColor(QColor(255 - back.red(), 255 - back.green(), 255 - back.blue()));
    }
    const chart::ChartWindow &w = State.Window;
    // The pointer's share of the chart width is scaled to the window's span, giving the time under
    // the pointer. With the pointer at 300 of 600, XSpan 900 and XMin 4950, the time is 5400.
    const qint64 s = CLng(InX / Picture1->Width() * w.XSpan + w.XMin);
    Label1->setCaption(chart::readoutCaption(State, Index, OutTxt, s));
    Label1->setVisible(Showout);
}

void Form3::Picture2_MouseDown(int Button, float X, float Y)
{
    if (Button != korva::vbLeftButton)
        return;
    // A press steps the window once (false). A drag with the left button steps it with true.
    chart::overviewStep(State.Window, Mouse.OverviewMode, X, Y, false, State.TotalSeconds);
    RedrawChart();
    RefreshOverview();
}

void Form3::Picture2_MouseMove(int Button, float X, float Y)
{
    if (Button == 0) {
        Mouse.OverviewMode = chart::overviewModeAt(State.Window, X, Y, State.TotalSeconds);
        // With no button held, the mode under the pointer picks the cursor: modes 2 and 4 get the
        // two diagonal sizing cursors, and any other mode gets the arrow.
        setCursor(Mouse.OverviewMode == 2   ? Qt::SizeBDiagCursor
                  : Mouse.OverviewMode == 4 ? Qt::SizeFDiagCursor
                                            : Qt::ArrowCursor);
    } else if (Button == korva::vbLeftButton) {
        chart::overviewStep(State.Window, Mouse.OverviewMode, X, Y, true, State.TotalSeconds);
        // While dragging in mode 0 the cursor becomes a cross, and it stays so until the button is
        // released.
        if (Mouse.OverviewMode == 0)
            setCursor(Qt::CrossCursor);
        RedrawChart();
        RefreshOverview();
    }
}

void Form3::Picture2_MouseUp()
{
    // Releasing the button over the overview always restores the arrow cursor.
    setCursor(Qt::ArrowCursor);
}
