/*
 * The data-log viewer window. A grid bound to Data1 shows one day table of the data database, and
 * a picture toolbar opens the calendar or the filter, exports CSV, moves through records and
 * refreshes. The filter frame and the calendar picture are draggable panels kept by `panels`, at
 * indexes 0 and 1. The constructor only builds controls; onLoad fills the lists, texts and
 * pictures, records the design geometry and opens today's table. Because the CSV export loop pumps
 * events, the toolbar, calendar and filter handlers test isExporting, and unloading waits for the
 * loop to end.
 */
#include "history/Form2.h"

#include "core/DataCenterReadings.h"
#include "core/DataCenterDatabase.h"
#include "core/ErrorLine.h"
#include "core/PortSearch.h"
#include "history/FilterText.h"
#include "history/HistoryPictures.h"
#include "history/LogCsvExport.h"
#include "mainwindow/Language.h"
#include "mainwindow/PictureButton.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MsgBox.h"
#include "platform/ProgramFolder.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "platform/Wait.h"
#include "platform/db/Database.h"
#include "platform/forms/Application.h"
#include "platform/forms/ColumnWidths.h"
#include "platform/forms/EventGuard.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/LoadPicture.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

using korva::vb::CInt;

namespace {

// Joined to the program's folder by Database::programFile when onLoad names Data1's database.
const QString DataFile = QStringLiteral("\\database\\data.mdb");
const QColor PanelColour(158, 190, 254);

// Toolbar, in twips.
constexpr int ButtonLeft = 360;
// Button k's left is ButtonLeft + k × ButtonPitch: button 3 sits at 360 + 3240 = 3600, and the 60
// twips of pitch beyond ButtonWidth separate neighbours.
constexpr int ButtonPitch = 1080;
constexpr int ButtonTop = -45;
constexpr int ButtonWidth = 1020;
constexpr int ButtonHeight = 1130;
constexpr int StripWidth = 9360;
constexpr int StripHeight = 1095;
// The design x the toolbar is centred on. In a window wider than CentredToolbarWidth, each button
// keeps its offset from it: left 360 in a window 12000 wide gives 6000 + (360 − 4800) = 1560.
constexpr int ToolbarCentre = 4800;

// The position box, the grid and the boxes over it.
constexpr int PositionTop = 1080;
constexpr int PositionHeight = 375;
constexpr int GridTop = 1560;
constexpr int GridHeight = 5535;
// The part of the window below the grid that onResize leaves free: a window 9000 high gets a grid
// 9000 − 1560 − 600 = 6840 high.
constexpr int GridHeightMargin = 600;
constexpr int LoadingWidth = 4695;
constexpr int LoadingHeight = 615;
constexpr int ProgressLeft = 840;
constexpr int ProgressTop = 3120;
// Both offsets passed to PortSearch::linepsent; Picture10 uses pixel scale, so these count pixels.
constexpr int ProgressBarAt = 27;   // pixels inside the progress box

// Grid columns, in pixels.
constexpr int FixedColumnPixels = 10;
// Grid column 4 carries the load title. It gets width 0 when the device reports no load.
constexpr int LoadColumn = 4;

// Panels.
constexpr int TitlePixels = 25;
// Title strip height of the filter panel, turned into twips by pixels() before use.
constexpr int FilterLeft = 1200;
constexpr int FilterTop = 2040;
constexpr int FilterWidth = 7575;
constexpr int FilterHeight = 4335;
constexpr int CalendarLeft = 3000;
constexpr int CalendarTop = 2520;
constexpr int CalendarWidth = 3615;
constexpr int CalendarHeight = 2565;

// Filter panel: one row per quantity (the time first), with the numbers of
// its controls; -1 where the row has none. `lower` and `upper` index Text1
// (Combo1 on the time row).
struct FilterRow {
    // Twips from the frame's top for every control of the row; the row's separating line lies
    // LineBelow under it.
    int top;
    // Index into Combo2 of the row's And/Or box; -1 marks the time row, which has none.
    int andOr;
    // Indexes into Label1: the quantity's caption and the texts after the lower and the upper box.
    int caption, afterLower, afterUpper;
    int lower, upper;
    // The day table's field index the row filters; both the column range and the SQL field name
    // come from it.
    int field;
};
// Rows are listed top to bottom as shown, which is not field order: Battery capacious (field 5)
// sits above Frequency (4) and Load (3). Command4_Click therefore finds each row by its field.
constexpr FilterRow FilterRows[] = {
    {480, -1, 0, 1, 2, 0, 1, 0},       // time
    {960, 0, 5, 4, 3, 1, 2, 1},        // Input voltage
    {1440, 1, 8, 7, 6, 3, 4, 2},       // Output voltage
    {1920, 4, 17, 10, 9, 9, 10, 5},    // Battery capacious
    {2400, 3, 14, 13, 12, 7, 8, 4},    // Frequency
    {2880, 2, 11, 16, 15, 5, 6, 3},    // Load
    {3360, 5, 21, 20, 19, 11, 12, 6},  // Temperature
};
// Indexes into FilterRows for hideFilterRow.
constexpr int LoadRow = 5;
constexpr int TemperatureRow = 6;
constexpr int AndOrLeft = 120;
constexpr int AndOrWidth = 975;
constexpr int CaptionLeft = 1320;
constexpr int LowerLeft = 2400;
constexpr int AfterLowerLeft = 3840;
constexpr int UpperLeft = 5040;
constexpr int AfterUpperLeft = 6480;
constexpr int BoundWidth = 1200;
constexpr int BoundHeight = 285;
constexpr int LineLeft = 240;
constexpr int LineRight = 6720;
constexpr int LineBelow = 360;
constexpr int FilterButtonTop = 3840;
// The message of a refused bound.
constexpr int BoundRefusedRow = 307;
// The most of a refused bound the message repeats: a longer text (a held
// digit key types hundreds) is cut, so the message box stays its size.
constexpr int RefusedBoundShown = 20;

// A 25-digit text shows as its first 19 characters plus the ellipsis, 20 characters in all.
QString refusedBoundText(const QString &bound)
{
    if (bound.size() <= RefusedBoundShown)
        return bound;
    return bound.left(RefusedBoundShown - 1) + QChar(0x2026);   // an ellipsis
}

// Rounds a twip measure to the 16-bit whole numbers that Resizeinit stores.
qint16 whole(double twips)
{
    return CInt(twips);
}

// Converts a pixel count to twips; picture sizes and column widths are given in pixels.
double pixels(int n)
{
    return korva::pixelsToTwips(n);
}

QImage picture(const char *path)
{
    return korva::LoadPicture(QString::fromLatin1(path));
}

// Any answer other than DataCenter::False counts as a load reading being present.
bool hasLoad()
{
    return DataCenter::GetHasLoad() != DataCenter::False;
}

bool hasTemperature()
{
    return DataCenter::GetHasTemperature() != DataCenter::False;
}

// A hidden box whose only job is to hold an image that other controls paint from: toolbar faces,
// the panel title, the toolbar strip and the progress bar.
korva::PictureBox *hiddenPicture(korva::Container *parent, const QString &name, const QImage &image, int index = -1)
{
    auto *holder = new korva::PictureBox(parent, name, index);
    holder->setPicture(image);
    holder->setVisible(false);
    return holder;
}

// A close box at the given place of a panel's title.
korva::PictureBox *closeBox(korva::Container *parent, const QString &name, double left, double top)
{
    // Sized from the close picture's pixel size converted to twips, placed inside `parent`.
    auto *box = new korva::PictureBox(parent, name);
    const QSize size = HistoryPictures::CloseBoxSize;
    box->Move(left, top, pixels(size.width()), pixels(size.height()));
    box->setPicture(picture(HistoryPictures::CloseBox));
    return box;
}

} // namespace

// Builds controls only. The database, the list items, the language texts and the painted pictures
// wait for onLoad.
Form2::Form2()
    : korva::Form(Number), Data1(new korva::DataControl(this)),
      panels({korva::PanelSnap::snapDistance(korva::ScaleMode::Twips), false})
{
    setBackColor(Qt::black);
    Move(0, 0, DesignWidth, DesignHeight);

    // Made first so that the grid covers them while it shows.
    Label2 = new korva::Label(this, QStringLiteral("Label2"));
    Label2->Move(4200, 4080, 1095, 375);
    Label2->setTransparent(true);
    Label2->setForeColor(Qt::white);
    Picture10 = new korva::PictureBox(this, QStringLiteral("Picture10"));
    Picture10->setScaleMode(korva::ScaleMode::Pixels);
    Picture10->Move(ProgressLeft, ProgressTop, 6405, 1005);
    Picture10->setBackColor(Qt::black);
    Picture10->setPicture(picture(HistoryPictures::ExportProgressBox));
    Picture10->setVisible(false);
    // A child of the progress box at its origin; ExportProgressBarSize is used as given because
    // Picture10 is in pixel scale.
    Picture13 = hiddenPicture(Picture10, QStringLiteral("Picture13"), picture(HistoryPictures::ExportProgressBar));
    Picture13->Move(0, 0, HistoryPictures::ExportProgressBarSize.width(), HistoryPictures::ExportProgressBarSize.height());

    buildGridAndBoxes();
    buildToolbar();
    buildFilterPanel();
    buildCalendarPanel();

    // The loading box is made after the grid and panels so that it stacks above them; dayPick
    // centres it before each load.
    Picture12 = new korva::PictureBox(this, QStringLiteral("Picture12"));
    Picture12->Move(0, 0, LoadingWidth, LoadingHeight);
    Picture12->setBackColor(Qt::black);
    Picture12->setVisible(false);
    Label5 = new korva::Label(Picture12, QStringLiteral("Label5"));
    Label5->Move(0, 150, LoadingWidth, 315);
    Label5->setAlignment(korva::Label::Center);
    Label5->setTransparent(true);
    Label5->setForeColor(Qt::white);

    // The add order fixes the panel indexes: 0 is the filter frame and 1 the calendar, matching
    // the dragPanel calls.
    panels.add(Frame2);
    panels.add(Picture8);

    // On a language change the callback reapplies the texts through the registered Form2 instance.
    language::registerWindowTexts(Number, [] { korva::form<Form2>().applyTexts(); });
}

Form2::~Form2() = default;

// ------------------------------------------------------------------ build

void Form2::buildGridAndBoxes()
{
    // Bound to Data1, so every refresh, record-source change and move of Data1's rows shows in the
    // grid.
    DBgrid1 = new korva::DBGrid(this, QStringLiteral("DBgrid1"));
    DBgrid1->Move(0, GridTop, DesignWidth, GridHeight);
    DBgrid1->setDataSource(Data1);
    DBgrid1->setLastColumnFills(true);
    DBgrid1->onMouseDown = [this](int, int, float, float) { DBgrid1_MouseDown(); };

    // Text1(0) is the position box, not a bound. It shares the Text1 array with the bounds (1–12),
    // so buildFilterPanel gives it the same key filter and focus handlers. Its "Dont Care" start
    // is replaced by writePosition once rows open.
    auto *position = Text1.add(new korva::TextBox(this, QStringLiteral("Text1"), 0));
    position->Move(0, PositionTop, DesignWidth, PositionHeight);
    position->setText(FilterText::DontCare);

    // Picture2(0) is the visible strip. The hidden Picture2(1) holds the strip image, which
    // onResize stretches onto it at every resize.
    Picture2.add(new korva::PictureBox(this, QStringLiteral("Picture2"), 0))->Move(0, 0, StripWidth, StripHeight);
    Picture2.add(hiddenPicture(this, QStringLiteral("Picture2"), picture(HistoryPictures::ToolbarStrip), 1));
    Picture1 = hiddenPicture(this, QStringLiteral("Picture1"), picture(HistoryPictures::PanelTitle));
    Picture5 = hiddenPicture(this, QStringLiteral("Picture5"), picture(HistoryPictures::ToolbarButton[0]));
    Picture4 = hiddenPicture(this, QStringLiteral("Picture4"), picture(HistoryPictures::ToolbarButton[1]));
    // A move within the rows and a newly opened recordset both rewrite the position box.
    connect(Data1, &korva::DataControl::reposition, this, &Form2::writePosition);
    connect(Data1, &korva::DataControl::recordsetChanged, this, &Form2::writePosition);
}

void Form2::buildToolbar()
{
    QFont captionFont = korva::programFont(8);
    captionFont.setBold(true);
    // The buttons and their captions share indexes in Picture3 and Label3; toolbarAction maps each
    // index to its action.
    for (int k = 0; k < ToolbarButtons; ++k) {
        auto *button = Picture3.add(new korva::PictureBox(this, QStringLiteral("Picture3"), k));
        button->Move(ButtonLeft + ButtonPitch * k, ButtonTop, ButtonWidth, ButtonHeight);
        button->setBackColor(Qt::black);
        // A press paints the pressed face (Picture4). The release paints the normal face
        // (Picture5) and only then runs the action.
        button->onMouseDown = [this, k](int, int, float, float) { Picture3_MouseDown(k); };
        button->onMouseUp = [this, k](int, int, float, float) { Picture3_MouseUp(k); };
        auto *caption = Label3.add(new korva::Label(button, QStringLiteral("Label3"), k));
        caption->Move(60, 480, 900, 375);
        caption->setAlignment(korva::Label::Center);
        caption->setTransparent(true);
        caption->setForeColor(Qt::white);
        caption->setFont(captionFont);
        // Mouse events on the caption are passed to its button, so a click on the text still
        // presses the button.
        PictureButton::forwardMouse(caption, button);
    }
}

void Form2::buildFilterPanel()
{
    Frame2 = new korva::Frame(this, QStringLiteral("Frame2"));
    Frame2->Move(FilterLeft, FilterTop, FilterWidth, FilterHeight);
    Frame2->setBorder(false);
    Frame2->setBackColor(PanelColour);
    Frame2->setVisible(false);
    Frame2->setFont(korva::programFont(8));
    // Presses and moves on the frame and on its title strip all drive the drag of panel 0.
    Frame2->onMouseDown = [this](int, int, float x, float y) { panels.press(x, y); };
    Frame2->onMouseMove = [this](int b, int, float x, float y) { dragPanel(0, b, x, y); };
    Picture6 = new korva::PictureBox(Frame2, QStringLiteral("Picture6"));
    Picture6->Move(30, 0, 7513, pixels(TitlePixels));
    Picture6->onMouseDown = Frame2->onMouseDown;
    Picture6->onMouseMove = Frame2->onMouseMove;
    Picture7 = closeBox(Picture6, QStringLiteral("Picture7"), 7080, 15);
    // The close box is only clickable while the frame shows, so the toggle hides it.
    Picture7->onClick = [this] { Frame2->setVisible(!Frame2->Visible()); };

    const auto label = [this](int index, double left, double top, double width) {
        auto *l = Label1.add(new korva::Label(Frame2, QStringLiteral("Label1"), index));
        l->Move(left, top, width, BoundHeight);
        l->setTransparent(true);
    };
    const auto bound = [this](int index, double left, double top) {
        auto *box = Text1.add(new korva::TextBox(Frame2, QStringLiteral("Text1"), index));
        box->Move(left, top, BoundWidth, BoundHeight);
        box->setAlignment(Qt::AlignRight);
        box->setText(FilterText::DontCare);
    };
    // Lays out each row's joiner, three labels, two bounds (combo boxes on the time row) and a
    // line. Line1's index is the row's position, which hideFilterRow relies on.
    for (const FilterRow &row : FilterRows) {
        const bool time = row.andOr < 0;
        if (!time) {
            auto *andOr = Combo2.add(new korva::ComboBox(Frame2, QStringLiteral("Combo2"), row.andOr,
                                                         korva::ComboBox::DropdownList));
            andOr->Move(AndOrLeft, row.top, AndOrWidth, andOr->Height());
        }
        // Each label stops 45 twips short of the next control: the caption is 2400 − 1320 − 45 =
        // 1035 wide.
        label(row.caption, CaptionLeft, row.top, LowerLeft - CaptionLeft - 45);
        label(row.afterLower, AfterLowerLeft, row.top, UpperLeft - AfterLowerLeft - 45);
        label(row.afterUpper, AfterUpperLeft, row.top, FilterWidth - AfterUpperLeft - 60);
        if (time) {
            // The time row's lower and upper are 0 and 1, so they become Combo1(0), the From box,
            // and Combo1(1), the To box.
            for (int i : {row.lower, row.upper}) {
                auto *box = Combo1.add(new korva::ComboBox(Frame2, QStringLiteral("Combo1"), i));
                box->Move(i == row.lower ? LowerLeft : UpperLeft, row.top, BoundWidth, box->Height());
            }
        } else {
            bound(row.lower, LowerLeft, row.top);
            bound(row.upper, UpperLeft, row.top);
        }
        // The row's position in FilterRows, taken from the pointer difference.
        const int lineIndex = int(&row - FilterRows);
        auto *line = Line1.add(new korva::Line(Frame2, QStringLiteral("Line1"), lineIndex));
        line->setBorderWidth(2);
        line->setPoints(LineLeft, row.top + LineBelow, LineRight, row.top + LineBelow);
    }
    // Runs after all rows exist, so every Text1 box, the position box included, gets these
    // handlers.
    for (korva::TextBox *box : Text1) {
        box->onKeyPress = [](int &ascii) {
            // Digits, "." and ",", Return, Backspace, Tab, Escape and editing keys pass. Any other
            // key is set to 0 and swallowed, so letters cannot be typed.
            const bool passes = ascii == korva::vbKeyReturn || ascii == korva::vbKeyBack || ascii == korva::vbKeyTab
                                || ascii == korva::vbKeyEscape || (ascii >= '0' && ascii <= '9') || ascii == '.'
                                || ascii == ',' || korva::isEditingKey(ascii);
            if (!passes)
                ascii = 0;
        };
        // A click selects the whole text, so typing replaces "Dont Care" rather than adding to it.
        box->onClick = [box] {
            box->setSelStart(0);
            box->setSelLength(int(box->Text().size()));
        };
        // A box left empty goes back to DontCare, so an empty bound means "no bound" rather than
        // an unreadable number.
        box->onLostFocus = [box] {
            if (box->Text().isEmpty())
                box->setText(FilterText::DontCare);
        };
    }

    const auto button = [this](const QString &name, double left) {
        auto *b = new korva::CommandButton(Frame2, name);
        b->Move(left, FilterButtonTop, 1000, 375);
        return b;
    };
    // Command8 resets the filter, Command4 applies it, and Command5 closes the panel.
    Command8 = button(QStringLiteral("Command8"), 3720);
    Command8->onClick = [this] { Command8_Click(); };
    Command4 = button(QStringLiteral("Command4"), 4800);
    Command4->onClick = [this] { Command4_Click(); };
    Command5 = button(QStringLiteral("Command5"), 6000);
    Command5->onClick = [this] { Frame2->setVisible(!Frame2->Visible()); };
}

void Form2::buildCalendarPanel()
{
    Picture8 = new korva::PictureBox(this, QStringLiteral("Picture8"));
    Picture8->Move(CalendarLeft, CalendarTop, CalendarWidth, CalendarHeight);
    Picture8->setBackColor(Qt::black);
    Picture8->setVisible(false);
    // Presses and moves on the calendar drive the drag of panel 1.
    Picture8->onMouseDown = [this](int, int, float x, float y) { panels.press(x, y); };
    Picture8->onMouseMove = [this](int b, int, float x, float y) { dragPanel(1, b, x, y); };
    picker = std::make_unique<DayPicker>(Picture8);
    // The export loop pumps events, so day clicks can arrive during it; they are ignored so the
    // record source is not switched under the export.
    picker->onDayDown = [this](int cell) {
        if (!isExporting())
            dayPick(cell, true);
    };
    Picture9 = closeBox(Picture8, QStringLiteral("Picture9"), 2880, 0);
    Picture9->onClick = [this] { Picture8->setVisible(!Picture8->Visible()); };
}

// Toolbar captions come from LangText rows 40 onward and the time row's labels from rows 68–70.
// Each quantity's caption uses its own string, and every text after a lower or an upper box uses
// row 71 or 72.
void Form2::applyTexts()
{
    const auto &row = language::LangText;
    for (int k = 0; k < ToolbarButtons; ++k)
        Label3(k)->setCaption(row[40 + k]);
    for (int i = 0; i < 3; ++i)
        Label1(i)->setCaption(row[68 + i]);
    const QString *captions[] = {&language::InputVoltStr, &language::OutputVoltStr, &language::LoadStr,
                                 &language::FrequencyStr, &language::BatteryCapStr, &language::TemperatureStr};
    const int captionLabels[] = {5, 8, 11, 14, 17, 21};
    const int lowerLabels[] = {4, 7, 10, 13, 16, 20};
    const int upperLabels[] = {3, 6, 9, 12, 15, 19};
    for (int i = 0; i < 6; ++i) {
        Label1(captionLabels[i])->setCaption(*captions[i]);
        Label1(lowerLabels[i])->setCaption(row[71]);
        Label1(upperLabels[i])->setCaption(row[72]);
    }
    Command8->setCaption(language::DefaultStr);
    Command4->setCaption(language::OKStr);
    Command5->setCaption(language::CloseStr);
    // Row 205 is the window caption and row 293 the loading box text.
    setCaption(row[205]);
    Label5->setCaption(row[293]);
}

// AddItem appends, so this must run once per load; a second call would list every item twice.
void Form2::fillFilterLists()
{
    for (korva::ComboBox *andOr : Combo2) {
        andOr->AddItem(QStringLiteral("And"));
        andOr->AddItem(QStringLiteral("Or"));
        andOr->setListIndex(0);
    }
    for (int i = 0; i < 2; ++i) {
        korva::ComboBox *box = Combo1(i);
        box->AddItem(FilterText::DontCare);
        // The From box lists 00:00:00 to 23:00:00 and the To box 01:00:00 to 23:00:00 plus
        // 23:59:59, each after a leading "Dont Care". That leading item is index 0, so
        // Command4_Click only treats ListIndex > 0 as a chosen time.
        for (int h = i; h < 24; ++h)
            box->AddItem(QStringLiteral("%1:00:00").arg(h, 2, 10, QLatin1Char('0')));
        if (i == 1)
            box->AddItem(QStringLiteral("23:59:59"));
        // No item chosen; the box shows "Dont Care".
        box->setListIndex(-1);
        box->setEditText(FilterText::DontCare);
    }
}

// Gives every toolbar button its normal face. It stretches the title picture over the filter's
// title strip, the top of the calendar (at the picture's own height) and the whole loading box.
void Form2::paintPictures()
{
    for (korva::PictureBox *button : Picture3)
        paintButton(button->Index(), *Picture5);
    const QImage &title = Picture1->Picture();
    // The height is set before painting, so ScaleHeight spans the full 25-pixel strip.
    Picture6->setHeight(pixels(TitlePixels));
    Picture6->PaintPicture(title, 0, 0, Picture6->ScaleWidth(), Picture6->ScaleHeight());
    Picture8->PaintPicture(title, 0, 0, Picture8->ScaleWidth(), pixels(title.height()));
    Picture12->PaintPicture(title, 0, 0, Picture12->ScaleWidth(), Picture12->ScaleHeight());
}

// ------------------------------------------------------------- life cycle

void Form2::onLoad()
{
    // Marks the window open in the form registry; onUnload clears it.
    korva::forms().setFormOpen(Number, true);
    Data1->setDatabaseName(korva::Database::programFile(DataFile));
    // Order matters here. The lists exist before the texts and pictures, and Resizeinit records
    // the design geometry before any resize scales it. datetableinit fills the calendar before
    // dayPick reads the picked day from it.
    fillFilterLists();
    language::SetLanguageText(Number);
    paintPictures();
    Resizeinit();
    picker->datetableinit();
    // openRows false only counts today's rows. A missing or empty table still shows the no-data
    // message.
    dayPick(picker->TodayCell, false);
    // Today's rows replace what the pick opened; the load ends quietly
    // when they cannot be opened.
    QueryDay = korva::Clock::today().toString(QStringLiteral("yyyyMMdd"));
    Data1->setDatabaseName(korva::Database::programFile(DataFile));
    Data1->setRecordSource(QueryDay);
    if (Data1->refresh())
        SetGridHeader();
}

// During an export the close is cancelled and the export is told to stop. ExportFile then calls
// Unload once its write loop has returned, because m_unloadAfterExport is set.
void Form2::onUnload(bool &cancel)
{
    if (isExporting()) {
        // The export stops first; the window goes once its loop has ended.
        m_export->stop();
        m_unloadAfterExport = true;
        cancel = true;
        return;
    }
    korva::forms().setFormOpen(Number, false);
}

// ---------------------------------------------------------------- the day

void Form2::showLoadingBox()
{
    // raise puts the box above the grid and the panels.
    Picture12->setVisible(true);
    Picture12->raise();
    Picture12->repaint();   // drawn at once: no events run while rows load
}

int Form2::countRows(const QString &table) const
{
    // Opens the same database file separately, so Data1's rows are not opened just to count them.
    // A missing result counts as 0.
    const korva::Database data = korva::Database::open(Data1->databaseName());
    const auto count = data.openRecordset(QStringLiteral("Select Count(*) From [%1]").arg(table));
    return count && count->recordCount() > 0 ? count->valueAt(0, 0).toInt() : 0;
}

void Form2::dayPick(int Index, bool openRows)
{
    // Centred across the window, with its top at half the window's height.
    Picture12->Move(Width() / 2 - Picture12->Width() / 2, Height() / 2);
    showLoadingBox();
    // Marks the clicked cell; pickedDay then names the day table of the marked date.
    picker->RepaintTable(qint16(Index));
    const QString p = picker->pickedDay();
    // Picking the day already shown reloads nothing, so a filter applied to it stays in force.
    if (p == ShownDay) {
        Picture12->setVisible(false);
        return;
    }
    // A missing table goes straight to the no-data message, and QueryDay and ShownDay keep the
    // previous day.
    if (DataCenter::TableExists(p)) {
        // Both names are set before the count, so an existing but empty table still becomes the
        // shown day even though the no-data message follows.
        QueryDay = ShownDay = p;
        Data1->setRecordSource(QStringLiteral("Select *  From  [") + p + QStringLiteral("] "));
        // While the window loads, the rows are opened by the load itself
        // right after: here only their number counts.
        int count = 0;
        if (openRows) {
            // The refresh result is not checked; rows that did not open count as zero.
            Data1->refresh();
            count = Data1->recordset() ? Data1->recordset()->recordCount() : 0;
        } else {
            count = countRows(p);
        }
        if (count != 0) {
            if (openRows) {
                // The grid opens at the last row of the table.
                Data1->recordset()->moveLast();
                SetGridHeader();
            }
            Picture12->setVisible(false);
            return;
        }
    }
    // NoDataStr is both the prompt and, with "!", the title.
    korva::MsgBox(language::NoDataStr, korva::vbOKOnly, language::NoDataStr + QStringLiteral("!"));
    Picture12->setVisible(false);
}

void Form2::SetGridHeader()
{
    // Rows for absent quantities are hidden at every header update; nothing here shows them again.
    if (!hasTemperature())
        hideFilterRow(TemperatureRow);
    if (!hasLoad())
        hideFilterRow(LoadRow);
    // Eight columns are set first so column 7's title can be written, then cut to seven when there
    // is no temperature. Column 0 is the narrow fixed column.
    DBgrid1->setCols(8);
    const QString *titles[] = {&language::TimeStr, &language::InputVoltStr, &language::OutputVoltStr,
                               &language::LoadStr, &language::FrequencyStr, &language::BatteryCapStr};
    for (int c = 1; c <= 6; ++c)
        DBgrid1->setTextMatrix(0, c, *titles[c - 1]);
    DBgrid1->setTextMatrix(0, 7, language::TemperatureStr + QStringLiteral("(C)"));
    DBgrid1->setCols(hasTemperature() ? 8 : 7);
    sizeColumns();
}

// Hides the joiner, the three labels, both bounds and the line of one row. The hidden bounds are
// still read by boundsReadable and Command4_Click.
void Form2::hideFilterRow(int index)
{
    const FilterRow &row = FilterRows[index];
    Combo2(row.andOr)->setVisible(false);
    for (int label : {row.caption, row.afterLower, row.afterUpper})
        Label1(label)->setVisible(false);
    Text1(row.lower)->setVisible(false);
    Text1(row.upper)->setVisible(false);
    Line1(index)->setVisible(false);
}

// The third of 120 rows of day 20240507 shows as "[20240507] 3/120". With no rows but a shown day
// it shows "0/0"; with neither, the box is left as it is.
void Form2::writePosition()
{
    const korva::Recordset *records = Data1->recordset();
    if (records) {
        Text1(0)->setText(QStringLiteral("[%1] %2/%3")
                              .arg(ShownDay)
                              .arg(records->absolutePosition() + 1)
                              .arg(records->recordCount()));
    } else if (!ShownDay.isEmpty()) {
        Text1(0)->setText(QStringLiteral("[%1] 0/0").arg(ShownDay));
    }
}

// ------------------------------------------------------------------ moves

void Form2::MoveRecord(qint16 n)
{
    // n is 0 first, 1 previous, 2 next and 3 last, from toolbar buttons 3–6. First and last need
    // rows, and previous and next stop at the BOF and EOF flags.
    korva::Recordset *records = Data1->recordset();
    if (records) {
        const int count = records->recordCount();
        if (n == 0 && count > 0)
            records->moveFirst();
        else if (n == 1 && !records->bof())
            records->movePrevious();
        else if (n == 2 && !records->eof())
            records->moveNext();
        else if (n == 3 && count > 0)
            records->moveLast();
    }
    writePosition();
    DBgrid1->setFocus();
    if (!records)
        return;
    // Grid row r shows record r − 1, because row 0 holds the titles. Each grid step runs in its
    // own resumeNext call, so one failing step does not skip the others.
    korva::resumeNext([&] { DBgrid1->setRow(records->absolutePosition() + 1); });
    korva::resumeNext([&] { DBgrid1->setCol(0); });
    korva::resumeNext([&] { DBgrid1->setColSel(DBgrid1->Cols() - 1); });
}

// A press on the title row (0) changes nothing; grid row r selects record r − 1.
void Form2::DBgrid1_MouseDown()
{
    korva::Recordset *records = Data1->recordset();
    if (DBgrid1->Row() <= 0 || !records)
        return;
    records->setAbsolutePosition(DBgrid1->Row() - 1);
    writePosition();
}

// Requeries the current record source, which is the applied filter when there is one, and rebuilds
// the headers; a failed refresh is not reported.
void Form2::RefreshData()
{
    showLoadingBox();
    Data1->refresh();
    SetGridHeader();
    Picture12->setVisible(false);
}

// ---------------------------------------------------------------- toolbar

void Form2::paintButton(int k, const korva::PictureBox &face)
{
    // Stretches only the ToolbarButtonDrawn part of the face image (given in pixels) over the
    // whole button.
    korva::PictureBox *button = Picture3(k);
    const QSize drawn = HistoryPictures::ToolbarButtonDrawn;
    button->PaintPicture(face.Picture(), 0, 0, button->ScaleWidth(), button->ScaleHeight(), 0, 0,
                         pixels(drawn.width()), pixels(drawn.height()));
}

// During an export a press neither repaints nor acts.
void Form2::Picture3_MouseDown(int k)
{
    if (isExporting())
        return;
    paintButton(k, *Picture4);
    Picture3(k)->repaint();
}

void Form2::Picture3_MouseUp(int k)
{
    if (isExporting())
        return;
    paintButton(k, *Picture5);
    Picture3(k)->repaint();
    toolbarAction(k);
}

// Buttons 3–6 become moves 0–3 through k − 3. Any other index would reach MoveRecord with an n it
// ignores, which only rewrites the position box.
void Form2::toolbarAction(int k)
{
    switch (k) {
    case 0:
        ShowCalendar();
        break;
    case 1:
        ShowFilter();
        break;
    case 2:
        ExportDialog();
        break;
    case 7:
        RefreshData();
        break;
    default:
        MoveRecord(qint16(k - 3));
        break;
    }
}

// ----------------------------------------------------------------- filter

QString Form2::fieldName(int index) const
{
    // With no rows open, the field names come from a query on QueryDay that returns no rows.
    // Out-of-range indexes and failures to open anything throw; Command4_Click makes its calls
    // inside korva::resumeNext.
    const korva::Recordset *records = Data1->recordset();
    // With no rows open (a refresh failed), the day table itself names its
    // fields, so that the next filter can still be built.
    std::unique_ptr<korva::Recordset> columns;
    if (!records) {
        columns = Data1->database().openRecordset(QStringLiteral("Select * From [") + QueryDay
                                                  + QStringLiteral("] Where 1 = 0"));
        records = columns.get();
    }
    // `columns` owns the fallback recordset, so `records` stays valid until the name is returned.
    if (!records || index < 0 || index >= records->fieldCount())
        throw std::runtime_error("no open recordset with that field");
    return records->fieldName(index);
}

// The joiner is the chosen item of Combo2(c) ("And" or "Or"), and the range comes from the field.
// "Type mismatch" is thrown for an unreadable bound, but boundsReadable checks the same texts
// against the same ranges before Command4_Click gets here.
QString Form2::Addstr(qint16 c, const QString &leftTXT, const QString &rightTXT, qint16 FieldIndex)
{
    korva::ComboBox *andOr = Combo2(c);
    const std::optional<QString> text = FilterText::clause(andOr->List(andOr->ListIndex()), fieldName(FieldIndex),
                                                           leftTXT, rightTXT, FilterText::columnRange(FieldIndex));
    if (!text)
        throw std::invalid_argument("Type mismatch");
    return *text;
}

// The time row is skipped. Every other bound must be DontCare or readable within its field's
// range. The first failure names the row's caption, the cut text and the range: a Load of 300
// shows "(0 ~ 255)", and a float field shows "(-3.4e+38 ~ 3.4e+38)".
bool Form2::boundsReadable()
{
    for (const FilterRow &row : FilterRows) {
        if (row.andOr < 0)
            continue;
        const FilterText::Range range = FilterText::columnRange(row.field);
        for (korva::TextBox *box : {Text1(row.lower), Text1(row.upper)}) {
            if (box->Text() == FilterText::DontCare || FilterText::readBound(box->Text(), range))
                continue;
            korva::MsgBox(language::LangText[BoundRefusedRow] + QStringLiteral("\r\n") + Label1(row.caption)->Caption()
                              + QStringLiteral(": ") + refusedBoundText(box->Text()) + QStringLiteral(" (")
                              + QString::number(range.lowest, 'g', 3) + QStringLiteral(" ~ ")
                              + QString::number(range.highest, 'g', 3) + QLatin1Char(')'),
                          korva::vbOKOnly | korva::vbExclamation);
            // A bound of a row hidden by hideFilterRow cannot take focus, so only the message
            // shows.
            if (box->isVisible()) {
                box->setFocus();
                box->selectAll();
            }
            return false;
        }
    }
    return true;
}

void Form2::Command4_Click()
{
    if (isExporting())
        return;
    // A bound the readings cannot hold is refused before any SQL is made,
    // and the rows shown stay as they were.
    if (!boundsReadable())
        return;
    // The filter always selects from QueryDay, the day last picked or loaded.
    QString s = QStringLiteral("Select * From [") + QueryDay + QStringLiteral("] Where ");
    korva::resumeNext([&] {
        const QString f0 = QLatin1Char('[') + fieldName(0) + QLatin1Char(']');
        korva::ComboBox *from = Combo1(0);
        // With no From time, "00:00:00" is used, so the Where text always has a first condition.
        // The test is strict, so a row at exactly the From time is left out.
        const QString time = from->ListIndex() > 0 ? from->List(from->ListIndex()) : QStringLiteral("00:00:00");
        s += f0 + QStringLiteral(" > #") + time + QLatin1Char('#');
    });
    korva::resumeNext([&] {
        const QString f0 = QLatin1Char('[') + fieldName(0) + QLatin1Char(']');
        korva::ComboBox *to = Combo1(1);
        if (to->ListIndex() > 0)
            s += QStringLiteral(" And ") + f0 + QStringLiteral(" < #") + to->List(to->ListIndex()) + QLatin1Char('#');
    });
    // The quantities in field order.
    for (int field = 1; field <= 6; ++field) {
        // The row is looked up by field so clauses follow field order 1–6; every field 1–6 has a
        // row, so the dereference finds one. Each clause brings its own joiner, for example " And
        // [name] > 200.0".
        const auto &row = *std::find_if(std::begin(FilterRows), std::end(FilterRows),
                                        [field](const FilterRow &r) { return r.field == field; });
        korva::resumeNext([&] {
            s += Addstr(qint16(row.andOr), Text1(row.lower)->Text(), Text1(row.upper)->Text(), qint16(field));
        });
    }
    // A text the database refuses brings back the rows shown before it.
    const QString previous = Data1->recordSource();
    // The previous source is only restored when rows were open before; otherwise a refused text
    // stays as the record source.
    const bool hadRows = Data1->recordset() != nullptr;
    Data1->setRecordSource(s);
    QString error;
    if (!Data1->refresh(&error) && hadRows) {
        ErrorLine::addText(QStringLiteral("Form2 filter %1: %2").arg(s, error));
        Data1->setRecordSource(previous);
        Data1->refresh();
    }
    SetGridHeader();
}

// Resets every joiner to "And", bounds 1–12 to DontCare and both times to item 0 ("Dont Care").
// The shown rows keep the old filter until OK is clicked.
void Form2::Command8_Click()
{
    if (isExporting())
        return;
    for (korva::ComboBox *andOr : Combo2)
        andOr->setListIndex(0);
    for (int i = 1; i <= 12; ++i)
        Text1(i)->setText(FilterText::DontCare);
    for (korva::ComboBox *time : Combo1)
        time->setListIndex(0);
}

// ----------------------------------------------------------------- export

void Form2::ExportDialog()
{
    // There is nothing to export without rows. An empty name means the save dialog was cancelled.
    const korva::Recordset *records = Data1->recordset();
    if (!records || records->recordCount() <= 0)
        return;
    const QString name = korva::ShowSave({language::LangText[42], korva::ProgramFolder::path(), CsvFilter}, this);
    if (!name.isEmpty())
        ExportFile(name);
}

// The grid is hidden and the progress box shown while the rows are written; both are put back
// before any message.
void Form2::ExportFile(const QString &FileName)
{
    korva::Recordset *records = Data1->recordset();
    if (!records || isExporting())
        return;
    Picture10->Cls();
    Picture10->setVisible(true);
    const int total = records->recordCount();
    DBgrid1->setVisible(false);

    LogCsvExport csv(*records, hasLoad(), hasTemperature());
    // Points at a local object, so it is valid only during write() and is cleared before
    // returning. Through it, onUnload can stop the export.
    m_export = &csv;
    int shown = -1;
    // Only the integer percent is redrawn, and only when it changes, so any row count gives at
    // most 101 redraws. doEvents runs after every row, which is why other handlers test
    // isExporting. A total of 0 counts as 100%.
    const LogCsvExport::Outcome outcome = csv.write(FileName, total, [&](int written) {
        const double part = total > 0 ? double(written) / total * 100 : 100;
        if (const int percent = int(korva::vb::Int(part)); percent != shown) {
            shown = percent;
            PortSearch::linepsent(ProgressBarAt, ProgressBarAt, CInt(part), *Picture10, *Picture13);
            Label2->setCaption(QStringLiteral("WRITE %1%").arg(percent));
        }
        korva::doEvents();
    });
    // After a complete write, the record pointer is left after the last row.
    if (outcome == LogCsvExport::Outcome::Written && records->moveLast())
        records->moveNext();   // the export ends past the last row
    Picture10->setVisible(false);
    DBgrid1->setVisible(true);
    m_export = nullptr;

    // Only a failed write is reported and logged; other outcomes end silently.
    if (outcome == LogCsvExport::Outcome::Failed) {
        ErrorLine::addText(QStringLiteral("Form2 CSV export %1: %2").arg(FileName, csv.errorString()));
        korva::MsgBox(language::LangText[277] + QStringLiteral("\r\n") + FileName + QStringLiteral("\r\n")
                          + csv.errorString(),
                      korva::vbOKOnly | korva::vbExclamation);
    }
    // exchange reads the flag and clears it in one step; it is set when the window was closed
    // during this export.
    if (std::exchange(m_unloadAfterExport, false))
        Unload();
}

// ----------------------------------------------------------------- layout

void Form2::Resizeinit()
{
    // Stores design rectangles, rounded to whole twips, that onResize scales from.
    const auto design = [](const korva::Control &c) {
        return Design{whole(c.Left()), whole(c.Top()), whole(c.Width()), whole(c.Height())};
    };
    // The window's design width is its outer width; a window not yet shown
    // has no frame to measure, so the design number stands for it.
    DesignW = DesignWidth;
    for (int k = 0; k < ToolbarButtons; ++k)
        DesignButton[size_t(k)] = design(*Picture3(k));
    DesignStrip = design(*Picture2(0));
    DesignPosition = design(*Text1(0));
    DesignGrid = design(*DBgrid1);
}

void Form2::onResize()
{
    // Nothing is scaled until DesignW holds a positive width, which Resizeinit sets.
    if (DesignW <= 0)
        return;
    const double W = Width();
    const double H = Height();
    // A window twice its design width gives scale 2: the strip, the position box and the grid
    // become twice their design widths.
    const double scale = W / DesignW;
    korva::PictureBox *strip = Picture2(0);
    strip->setWidth(scale * DesignStrip.width);
    for (int k = 0; k < ToolbarButtons; ++k) {
        const double left = DesignButton[size_t(k)].left;
        // Wide windows centre the toolbar around ToolbarCentre; narrower ones scale each button's
        // left.
        Picture3(k)->setLeft(W > CentredToolbarWidth ? W / 2 + (left - ToolbarCentre) : scale * left);
    }
    // The strip image is repainted after the strip's width changes so that it fills the new width.
    strip->PaintPicture(Picture2(1)->Picture(), 0, 0, strip->ScaleWidth(), strip->ScaleHeight());
    Text1(0)->setWidth(scale * DesignPosition.width);
    DBgrid1->setWidth(scale * DesignGrid.width);
    // The grid keeps its height when the window is too low to leave the margin.
    if (H - DesignGrid.top - GridHeightMargin > 0)
        DBgrid1->setHeight(H - DesignGrid.top - GridHeightMargin);
    sizeColumns();
    ReWindow();
}

// Column 0 is fixed at 10 pixels, and the load column is collapsed to 0 when the device has no
// load. The other columns share the grid's inner width with equal weights, each getting at least
// its text's width in pixels, and the results are converted back to twips.
void Form2::sizeColumns()
{
    DBgrid1->setColWidth(0, pixels(FixedColumnPixels));
    QList<int> shown;
    for (int c = 1; c < DBgrid1->Cols(); ++c) {
        if (c == LoadColumn && !hasLoad())
            DBgrid1->setColWidth(c, 0);
        else
            shown << c;
    }
    // An even share of the grid's width each, and to a column whose texts
    // need more, what they need; the last column reaches the border.
    QList<int> needs;
    for (int c : shown)
        needs << korva::twipsToPixels(DBgrid1->TextWidth(c));
    const QList<int> widths
        = korva::columnWidths(needs, QList<int>(needs.size(), 1), korva::twipsToPixels(DBgrid1->InnerWidth()));
    for (int i = 0; i < shown.size(); ++i)
        DBgrid1->setColWidth(shown[i], pixels(widths[i]));
}

void Form2::ReWindow()
{
    // Gives the panels both the outer size and the scale size of the window.
    panels.ReWindow(QSizeF(Width(), Height()), QSizeF(ScaleWidth(), ScaleHeight()));
}

// ReWindow runs after showing, so the calendar is placed against the window's current size.
void Form2::ShowCalendar()
{
    Picture8->setVisible(true);
    ReWindow();
}

void Form2::ShowFilter()
{
    Frame2->setVisible(true);
    ReWindow();
}

// k is the panel index from the constructor's add order: 0 filter, 1 calendar.
void Form2::dragPanel(int k, int button, float x, float y)
{
    panels.drag(k, button, x, y, QSizeF(ScaleWidth(), ScaleHeight()));
}
