/*
 * Builds and runs the settings window: fifteen picture-box rows in a column, each holding captions
 * and controls placed in twips, scrolled by moving every row's Top against the scroll bar's value.
 * Loading fills the boxes from DataCenter's settings while m_filling is set and records each row's
 * unscrolled Top in RowTop, which both placeRows and scrollIntoView measure from. OK runs
 * firstRefusal, which checks the passwords, times, port and web port in a fixed order. The first
 * failure is told and nothing is stored; otherwise storeBoxes writes every box back and
 * SettingsSave saves. A port search runs from the event loop through runSearch, and an open window
 * polls searchRunning to dim its search and OK buttons until the search ends.
 */
#include "settings/Form14.h"

#include "core/DataCenterCountdowns.h"
#include "core/DataCenterReadings.h"
#include "core/Form12.h"
#include "core/PortSearch.h"
#include "core/ServiceControl.h"
#include "core/Settings.h"
#include "mainwindow/Language.h"
#include "mainwindow/PictureButton.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/KeyCodes.h"
#include "settings/CaptionLabel.h"
#include "settings/PortListing.h"
#include "settings/SettingsPictures.h"
#include "settings/SettingsSave.h"
#include "settings/StretchPicture.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

using korva::vb::CInt;
using korva::vb::CLng;
using korva::vb::Val;
using language::ConfigMsg;

namespace {

// Design geometry, twips; the window itself measures in pixels.
constexpr double WindowWidth = 7380;
constexpr double WindowHeight = 6045;
constexpr double RowLeft = 120;
constexpr double RowWidth = 7215;
constexpr double RowHeight = 465;
constexpr double ControlTop = 120;   // of the controls inside a row
constexpr double BoxWidth = 1335;
constexpr double BoxHeight = 285;
constexpr double WebPortWidth = 735;
constexpr double CheckSide = 210;
constexpr double OptionSide = 255;
constexpr double ComboLeft = 3240;
constexpr double ComboWidth = 1935;
constexpr double ComboHeight = 330;
constexpr double SearchLeft = 5520;
constexpr double SearchWidth = 1335;
constexpr double ScrollLeft = 7080;
constexpr double ScrollWidth = 255;
// Of a row, what the scroll bar leaves showing.
constexpr double RowShown = ScrollLeft - RowLeft;
// The Fahrenheit option and its caption stand 120 twips left of their
// design places (5760, 6000), so that "Fahrenheit" ends before the scroll bar.
constexpr double FahrenheitLeft = 5640;
constexpr double FahrenheitCaptionLeft = FahrenheitLeft + 240;
// The OK bar starts 120 twips left of the window and is wider than it, so its black background
// reaches past both edges.
constexpr QRectF OkBar{-120, 5520, 7695, 615};
constexpr double OkLeft = 3120;
constexpr double OkWidth = 1065;
constexpr double OkHeight = 480;
// Both the small and the large change of the scroll bar use this step, in pixels.
constexpr int ScrollStep = 10;
constexpr double RowPitch = 600;   // between the tops of two rows
constexpr int WheelNotch = 120;    // the angle of one notch of the wheel
// Only a first maximum: onResize sets the real one from the rows' spread.
constexpr int LoadScrollMax = 200;

// Indexes into Picture12, not screen positions; Rows gives the screen order.
constexpr int PortRow = 0;         // rows by index, as the controls name them
constexpr int TemperatureRow = 8;
constexpr int CentredCaptions = 8; // Label1(0) to (7) stand in the middle of their row
constexpr int StartModeLabel = 26;

// The password and time boxes.
constexpr int LoginBox = 0, LoginAgain = 1, ControlAgain = 2, ControlBox = 3;
// Text2 indexes of the time boxes. BatLowUps comes before BatLowSys here, while Check3 and the
// settings list the Sys switch first; timeInUse maps each box to its own switch.
constexpr int SysDelay = 4, UpsDelay = 5, PowerFailSys = 6, PowerFailUps = 7, BatLowUps = 8, BatLowSys = 9;
// Text2 boxes below this index are password boxes; they get no key filter and are never cut to a
// length.
constexpr int FirstTimeBox = SysDelay;
constexpr int TimeBoxLength = 2;
constexpr int WebPortLength = 4;
constexpr int MinPasswordLength = 3;
constexpr int MaxPasswordLength = 63;   // one block of the web login's hash
// These three are rows of language::LangText, read directly rather than through ConfigMsg.
constexpr int PasswordRefusedRow = 274;
constexpr int TooLongTimeRow = 284;
constexpr int PortRefusedRow = 283;
// With WebPortLength 4 digits, firstRefusal accepts web ports from 1 to this value.
constexpr int LastWebPort = 9998;
// While a search runs, how often an open window looks whether it has ended.
constexpr int SearchWatchMs = 250;
// The caption of a button that cannot be used now.
const QColor DimmedCaption(150, 150, 150);

// A control's place: the Picture12 index of its row, and its left in twips, the row's scale mode.
struct Place {
    int row;
    double left;
};

// Rows in screen order: the row's index, its design Top, its caption
// Label1 and the caption's left.
struct RowDesign {
    int index;
    double top;
    int caption;
    double captionLeft;
};
// Screen order and index differ: row 7 stands above rows 6 and 5, and row 8, the temperature row,
// is last at 8640. RowTop and placeRows work by index, so the order here only sets each row's
// design top.
constexpr std::array<RowDesign, Form14::RowCount> Rows{{
    {0, 240, 0, 1020},   {1, 840, 1, 840},     {2, 1440, 2, 795},    {3, 2040, 3, 1020},  {4, 2640, 4, 1020},
    {7, 3240, 7, 600},   {6, 3840, 6, 645},    {5, 4440, 5, 390},    {9, 5040, 14, 960},  {10, 5640, 16, 960},
    {12, 6240, 19, 720}, {11, 6840, 17, 720},  {13, 7440, 23, 660},  {14, 8040, 24, 1290}, {8, 8640, 10, 930},
}};

// The other captions: re-entry, minutes, the unit names, the start mode.
constexpr std::array<std::pair<int, Place>, 11> OtherCaptions{{
    {21, {3, 3960}}, {22, {4, 3960}}, {8, {7, 6240}},  {9, {6, 6240}},  {13, {9, 6240}},  {15, {10, 6240}},
    {20, {12, 6240}}, {18, {11, 6240}}, {11, {8, 4560}}, {12, {8, FahrenheitCaptionLeft}}, {StartModeLabel, {14, 4770}},
}};

// Text2(i): the two password pairs, then the six time boxes.
constexpr std::array<Place, 10> Text2Places{{
    {3, 2280}, {3, 5400}, {4, 5400}, {4, 2280}, {7, 4320}, {6, 4320}, {9, 4320}, {10, 4320}, {11, 4320}, {12, 4320},
}};
// Check3(k) sits in row Check3Rows[k]: PowerFailSys in row 9, PowerFailUps 10, BatLowSys 12,
// BatLowUps 11. These are the rows of the matching Text2 time boxes.
constexpr std::array<int, 4> Check3Rows{9, 10, 12, 11};

// Minutes captions and their language row.
constexpr std::array<int, 6> MinutesCaptions{8, 9, 13, 15, 18, 20};
// All six minutes captions take this one language row.
constexpr int MinutesRow = 258;

// Rows of the captions the branch puts, by Label1 index.
constexpr std::array<std::pair<int, int>, 19> CaptionRows{{
    {0, 248},  {1, 249},  {2, 250},  {3, 251},  {4, 252},  {7, 253},  {6, 254},  {5, 255},  {10, 256}, {11, 259},
    {12, 260}, {14, 265}, {16, 266}, {19, 267}, {17, 268}, {21, 269}, {22, 269}, {23, 289}, {24, 312},
}};
// ConfigMsg[i] is taken from LangText[ConfigMsgRows[i]]. For example ConfigMsg[2], the no-port
// message, is row 246, and ConfigMsg[16] and [17], the start-mode captions, are rows 313 and 314.
constexpr std::array<int, 18> ConfigMsgRows{244, 245, 246, 247, 290, 291, 292, 294, 295,
                                            296, 297, 298, 299, 300, 301, 302, 313, 314};

double pixels(double twips)
{
    // Converts design twips to the form's pixel scale; the result may be fractional.
    return twips / korva::TwipsPerPixel;
}

bool isDigit(int ascii)
{
    return ascii >= '0' && ascii <= '9';
}

// Keeps digits, Backspace and the editing keys (a paste brings its digits
// only).
void digitsOnly(int &KeyAscii)
{
    // Setting KeyAscii to 0 drops the key before it reaches the box.
    if (!isDigit(KeyAscii) && KeyAscii != korva::vbKeyBack && !korva::isEditingKey(KeyAscii))
        KeyAscii = 0;
}

// Cuts a box to its last `length` characters once it holds more, with the
// caret at the end.
void keepLast(korva::TextBox &box, int length)
{
    const QString text = box.Text();
    // A box at or under the length is left alone, so a stored value is not cut and a second call
    // on cut text does nothing.
    if (text.size() <= length)
        return;
    // Keeps the newest characters: a time box holding "12" that gets a "3" typed at its end
    // becomes "23".
    box.setText(text.right(length));
    box.setSelStart(int(box.Text().size()));
}

double boxNumber(const korva::TextBox *box)
{
    return Val(box->Text());
}

bool isPrintableAscii(const QString &text)
{
    // Any character outside space to tilde, including every non-ASCII one, fails the check; an
    // empty text passes.
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

bool isUpsTime(int box)
{
    // The three boxes whose minutes go to the UPS's own shutdown command; the other three are
    // countdowns of the computer.
    return box == UpsDelay || box == PowerFailUps || box == BatLowUps;
}

// The minutes the core carries out for a time box: the UPS's shutdown
// command has room for fewer than the computer's countdown.
bool coreTakes(int box, qint32 minutes)
{
    return isUpsTime(box) ? DataCenter::IsUPSShutdownMinutes(minutes) : DataCenter::IsSysShutdownMinutes(minutes);
}

int coreLongest(int box)
{
    return isUpsTime(box) ? DataCenter::MaxUPSShutdownMinutes : DataCenter::MaxSysShutdownMinutes;
}

// Set from the moment a settings window's search is asked for until its
// result is shown.
bool settingsSearch = false;

// A search runs: a settings window's, or the core's own (the first start's).
bool searchRunning()
{
    // The core's search is asked through Form12's PortSearch, so a search started at first start
    // also disables this window's buttons.
    return settingsSearch || korva::form<Form12>().portSearch().searching();
}

Form14 *openWindow()
{
    // Null unless the form registry holds a loaded Form14.
    return dynamic_cast<Form14 *>(korva::forms().loadedForm(Form14::Number));
}

// The search of the settings windows. It runs from the event loop, not in
// a window's mouse event: it lets events run for up to half a minute, in
// which the window may be closed and another opened. Its result goes to
// the settings window that is open when it ends.
void runSearch()
{
    // A second request while any search runs is dropped, which keeps findport from being entered
    // twice.
    if (searchRunning())
        return;
    // Set before watchSearch so that the open window sees a running search and dims its buttons at
    // once.
    settingsSearch = true;
    if (Form14 *window = openWindow())
        window->watchSearch();
    // The search shows the main window with its progress before it first
    // lets events run; the settings window it serves comes back in front.
    QTimer::singleShot(0, qApp, [] {
        if (Form14 *window = openWindow())
            window->Show();
    });
    // Blocks until the search ends, while events keep running; the window open before this call
    // may be gone afterwards.
    const qint16 port = korva::form<Form12>().findport();
    settingsSearch = false;
    // Looked up again because the window may have been closed or replaced during the search; with
    // no window open the result is dropped.
    if (Form14 *window = openWindow())
        window->searchEnded(port);
}

} // namespace

Form14::Form14()
    : korva::Form(Number, korva::ScaleMode::Pixels)
{
    setBorderStyle(korva::BorderStyle::SizableToolWindow);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setBackColor(Qt::black);
    setWidth(WindowWidth);
    setHeight(WindowHeight);
    m_rowStrip = StretchPicture::load(SettingsPictures::SettingsRow);
    // Face 0 is the released search button, face 1 the pressed one.
    for (int face = 0; face < 2; ++face)
        m_searchFaces[face] = StretchPicture::load(SettingsPictures::SearchFace[face]);
    m_okFace = StretchPicture::load(SettingsPictures::SettingsOkFace);

    buildRows();
    buildBoxes();

    VScroll1 = new korva::VScrollBar(this, QStringLiteral("VScroll1"));
    // The form measures in pixels, so its own children get converted design twips.
    VScroll1->Move(pixels(ScrollLeft), 0, pixels(ScrollWidth), pixels(WindowHeight));
    VScroll1->setSmallChange(ScrollStep);
    VScroll1->setLargeChange(ScrollStep);
    // Both the change and the scroll events re-place the rows, so the rows follow the thumb while
    // it is dragged as well as after a click.
    VScroll1->onChange = [this] { placeRows(); };
    // Routes the bar's wheel events to eventFilter, which scrolls by rows instead of the bar's own
    // step.
    VScroll1->installEventFilter(this);
    VScroll1->onScroll = [this] { placeRows(); };

    Picture7 = new korva::PictureBox(this, QStringLiteral("Picture7"));
    // Twips scale here lets the OK button below be placed with design numbers.
    Picture7->setScaleMode(korva::ScaleMode::Twips);
    Picture7->setBackColor(Qt::black);
    Picture7->Move(pixels(OkBar.x()), pixels(OkBar.y()), pixels(OkBar.width()), pixels(OkBar.height()));
    Picture6 = PictureButton::addBox(Picture7, QStringLiteral("Picture6"));
    // Centred in the bar's height: (615 − 480) / 2 = 67.5 twips from its top.
    Picture6->Move(OkLeft, (OkBar.height() - OkHeight) / 2, OkWidth, OkHeight);
    Picture6->onClick = [this] { Picture6_Click(); };
    Label3 = CaptionLabel::onButton(Picture6, QStringLiteral("Label3"));
    // A click on the caption also counts as OK, since the caption covers the button's middle.
    Label3->onClick = [this] { Picture6_Click(); };

    // The language routine calls back into the loaded Form14 when texts are applied.
    language::registerWindowTexts(Number, [] { korva::form<Form14>().applyTexts(); });
}

void Form14::buildRows()
{
    for (const RowDesign &design : Rows) {
        // Each row is a twips-scaled picture box added to the Picture12 array under its design
        // index.
        auto *row = Picture12.add(new korva::PictureBox(this, QStringLiteral("Picture12"), design.index));
        row->setScaleMode(korva::ScaleMode::Twips);
        row->setBackColor(Qt::black);
        row->Move(pixels(RowLeft), pixels(design.top), pixels(RowWidth), pixels(RowHeight));
    }
    // A caption spans from its left to the scroll bar's edge: a caption at 1020 gets 6960 − 1020 =
    // 5940 twips.
    const auto addCaption = [this](int index, Place place) {
        // A caption may reach to the scroll bar; the controls lie above it.
        korva::Label *caption = Label1.add(CaptionLabel::add(Picture12(place.row), QStringLiteral("Label1"), index));
        // The height is the one CaptionLabel::add fitted to the caption's drawn line.
        caption->Move(place.left, ControlTop, RowShown - place.left, caption->Height());
    };
    for (const RowDesign &design : Rows)
        addCaption(design.caption, {design.index, design.captionLeft});
    for (const auto &[index, place] : OtherCaptions)
        addCaption(index, place);
}

void Form14::buildBoxes()
{
    korva::PictureBox *portRow = Picture12(PortRow);
    Combo1 = new korva::ComboBox(portRow, QStringLiteral("Combo1"));
    Combo1->Move(ComboLeft, ControlTop, ComboWidth, ComboHeight);
    Combo1->installEventFilter(this);
    Picture1.add(PictureButton::addBox(portRow, QStringLiteral("Picture1"), 0));
    // The search button fills the row's full height at its top; onLoad later sets its height to
    // the row's scale height.
    Picture1(0)->Move(SearchLeft, 0, SearchWidth, RowHeight);
    Picture1(0)->onMouseDown = [this](int, int, float, float) { Picture1_MouseDown(0); };
    Picture1(0)->onMouseUp = [this](int, int, float, float) { Picture1_MouseUp(0); };
    Label2 = CaptionLabel::onButton(Picture1(0), QStringLiteral("Label2"));

    const auto addCheck = [this](int row, double left, const QString &name, int index = -1) {
        auto *check = new korva::CheckBox(Picture12(row), name, index);
        check->Move(left, ControlTop, CheckSide, CheckSide);
        return check;
    };
    Check1 = addCheck(1, 5520, QStringLiteral("Check1"));
    // Only the web switch marks a web change here; Text1_Change marks the web port.
    Check1->onClick = [this] { WebChanged = true; };
    Check2 = addCheck(5, 5520, QStringLiteral("Check2"));
    Check4 = addCheck(13, 5520, QStringLiteral("Check4"));
    for (int k = 0; k < int(Check3Rows.size()); ++k)
        Check3.add(addCheck(Check3Rows[k], 3960, QStringLiteral("Check3"), k));

    Text1 = new korva::TextBox(Picture12(2), QStringLiteral("Text1"));
    Text1->Move(5520, ControlTop, WebPortWidth, BoxHeight);
    Text1->onKeyPress = [this](int &KeyAscii) { Text1_KeyPress(KeyAscii); };
    Text1->onChange = [this] { Text1_Change(); };
    for (int i = 0; i < int(Text2Places.size()); ++i) {
        const Place place = Text2Places[i];
        auto *box = Text2.add(new korva::TextBox(Picture12(place.row), QStringLiteral("Text2"), i));
        box->Move(place.left, ControlTop, BoxWidth, BoxHeight);
        // Password boxes take any key and show their text masked.
        if (i < FirstTimeBox) {
            box->setPasswordChar(true);
            continue;
        }
        // Each lambda captures its own i, so every time box reports its own index.
        box->onKeyPress = [this, i](int &KeyAscii) { Text2_KeyPress(i, KeyAscii); };
        box->onChange = [this, i] { Text2_Change(i); };
    }

    korva::PictureBox *unitRow = Picture12(TemperatureRow);
    Option1 = new korva::OptionButton(unitRow, QStringLiteral("Option1"));
    Option1->Move(4320, ControlTop, OptionSide, OptionSide);
    Option2 = new korva::OptionButton(unitRow, QStringLiteral("Option2"));
    Option2->Move(FahrenheitLeft, ControlTop, OptionSide, OptionSide);
}

void Form14::applyTexts()
{
    const auto &row = language::LangText;
    // ConfigMsg is refreshed from the current language before any refusal message is read from it.
    for (int i = 0; i < int(ConfigMsgRows.size()); ++i)
        ConfigMsg[i] = row[ConfigMsgRows[i]];
    for (const auto &[index, rowNumber] : CaptionRows)
        Label1(index)->setCaption(row[rowNumber]);
    for (int index : MinutesCaptions)
        Label1(index)->setCaption(row[MinutesRow]);
    Label2->setCaption(row[257]);
    // Centred after the caption is set, because the font is shrunk to fit the new text's width.
    CaptionLabel::centreOn(*Label2, *Picture1(0));
    Label3->setCaption(row[261]);
    CaptionLabel::centreOn(*Label3, *Picture6);
    setCaption(row[262]);
}

QString Form14::FundComOnRegistry()
{
    // Adds one item for each entry PortListing gives; items go after the "USB" item onLoad adds
    // first.
    for (const QString &item : PortListing::comPortItems())
        Combo1->AddItem(item);
    return QString();
}

void Form14::onLoad()
{
    korva::forms().setFormOpen(Number, true);
    language::SetLanguageText(Number);
    // The temperature row shows only when the core reports a temperature reading.
    Picture12(TemperatureRow)->setVisible(DataCenter::GetHasTemperature() != 0);
    for (korva::PictureBox *row : Picture12)
        StretchPicture::over(*row, m_rowStrip);
    // Label1(0) to (7) are centred in the row's 465-twip height; the others keep ControlTop.
    for (int i = 0; i < CentredCaptions; ++i)
        Label1(i)->setTop((RowHeight - Label1(i)->Height()) / 2);
    Picture1(0)->setHeight(Picture12(PortRow)->ScaleHeight());
    // The picture is stretched from its width less 2 pixels, which is repeated for every redraw of
    // the search button.
    StretchPicture::over(*Picture1(0), m_searchFaces[0], m_searchFaces[0].width() - 2);
    CaptionLabel::centreOn(*Label2, *Picture1(0));
    StretchPicture::over(*Picture6, m_okFace);
    Combo1->setTop((RowHeight - Combo1->Height()) / 2);
    // Added first so that it is item 0, which showPort selects for both the no-port and the USB
    // cases.
    Combo1->AddItem(UsbItem);
    FundComOnRegistry();
    showPort(korva::form<Form12>().ConnectPort);
    fillBoxes();
    for (korva::PictureBox *row : Picture12)
        RowTop[row->Index()] = CInt(row->Top());
    VScroll1->setMax(LoadScrollMax);
    // The range set here is replaced in onResize.
    VScroll1->setMin(1);
    FormWidth = CInt(Width());
    // The user changes the height only.
    setFixedWidth(width());
    // ConfigMsg[17] when the program runs as a service, ConfigMsg[16] otherwise.
    Label1(StartModeLabel)->setCaption(ServiceControl::runningAsService() ? ConfigMsg[17] : ConfigMsg[16]);
    // Starts dimmed, and starts polling, when a search is already running as the window opens.
    watchSearch();
    // Filling Text1 runs Text1_Change, which marks a web change, so the flag is cleared only after
    // fillBoxes.
    WebChanged = false;
}

void Form14::fillBoxes()
{
    const DataCenter::Settings &s = DataCenter::settings();
    // Keeps the change handlers from cutting stored numbers to the boxes' lengths while they are
    // filled.
    m_filling = true;
    Check1->setValue(s.NetworkOn ? 1 : 0);
    Text1->setText(QString::number(s.WebPort));
    for (int i = 0; i < FirstTimeBox; ++i)
        Text2(i)->setText(PasswordShown);
    Text2(SysDelay)->setText(QString::number(s.SysShuntDownDelay));
    Text2(UpsDelay)->setText(QString::number(s.UPSShuntDownDelay));
    Check2->setValue(s.AutoSaveOn ? 1 : 0);
    Check4->setValue(s.EventPopup ? 1 : 0);
    if (s.Celsius)
        Option1->setValue(true);
    else
        Option2->setValue(true);
    // In Check3 order: power failure Sys and UPS, then battery low Sys and UPS.
    const bool switches[4] = {s.PowerFailSysOn, s.PowerFailUPSOn, s.BatLowSysOn, s.BatLowUPSOn};
    for (int k = 0; k < 4; ++k)
        Check3(k)->setValue(switches[k] ? 1 : 0);
    Text2(PowerFailSys)->setText(QString::number(s.PowerFailSysTime));
    Text2(PowerFailUps)->setText(QString::number(s.PowerFailUPSTime));
    Text2(BatLowSys)->setText(QString::number(s.BatLowSysTime));
    Text2(BatLowUps)->setText(QString::number(s.BatLowUPSTime));
    m_filling = false;
}

void Form14::showPort(qint16 port)
{
    // Both cases select the "USB" item at index 0.
    if (port == PortSearch::NoPort || port == PortSearch::UsbPort) {
        Combo1->setListIndex(0);
        return;
    }
    // A port without an item stands in the box as its text, so that OK
    // keeps it.
    Combo1->setText(PortListing::itemText(port));
}

void Form14::onResize()
{
    // The space above the OK bar, in the form's pixels; the bar is moved to its bottom.
    const double bar = ScaleHeight() - Picture7->Height();
    Picture7->setTop(bar);
    // A window shorter than the bar leaves the scroll bar's height as it is.
    if (bar > 0)
        VScroll1->setHeight(bar);
    // The spread from row 0's top to row 12's top. All rows move by the same value when scrolled,
    // so the difference does not depend on the current scroll.
    VScroll1->setMax(CInt(Picture12(12)->Top() - Picture12(0)->Top()));
}

void Form14::onUnload(bool &)
{
    korva::forms().setFormOpen(Number, false);
}

void Form14::wheelEvent(QWheelEvent *event)
{
    scrollByWheel(*event);
}

bool Form14::eventFilter(QObject *watched, QEvent *event)
{
    // Wheel events over the port box and the scroll bar are taken here and never reach them.
    if ((watched == Combo1 || watched == VScroll1) && event->type() == QEvent::Wheel) {
        scrollByWheel(*static_cast<QWheelEvent *>(event));
        return true;
    }
    return korva::Form::eventFilter(watched, event);
}

void Form14::scrollByWheel(const QWheelEvent &event)
{
    // A notch (120) is a row; a finer wheel scrolls its share of one. At
    // either end of the bar's way the rows stay.
    const int by = -event.angleDelta().y() * CInt(pixels(RowPitch)) / WheelNotch;
    // With 15 twips a pixel a row is 40 pixels, so one notch up (+120) gives −40 and the value
    // drops by 40, clamped to the bar's range.
    VScroll1->setValue(std::clamp(VScroll1->Value() + by, VScroll1->Min(), VScroll1->Max()));
}

void Form14::placeRows()
{
    // Every row's Top is its loaded top less the scroll value; a value of 40 lifts each row by 40
    // pixels.
    for (korva::PictureBox *row : Picture12)
        row->setTop(RowTop[row->Index()] - VScroll1->Value());
}

void Form14::Text1_KeyPress(int &KeyAscii)
{
    digitsOnly(KeyAscii);
}

void Form14::Text1_Change()
{
    // Set before the m_filling check, so filling also marks it; onLoad clears it afterwards.
    WebChanged = true;
    if (!m_filling)
        keepLast(*Text1, WebPortLength);
}

void Form14::Text2_KeyPress(int, int &KeyAscii)
{
    digitsOnly(KeyAscii);
}

void Form14::Text2_Change(int Index)
{
    // Only typed input is cut to two digits; the stored times shown on load are not.
    if (!m_filling)
        keepLast(*Text2(Index), TimeBoxLength);
}

void Form14::Picture1_MouseDown(int Index)
{
    // Shows the pressed face while the button is held.
    if (Index == 0)
        StretchPicture::over(*Picture1(0), m_searchFaces[1], m_searchFaces[1].width() - 2);
}

void Form14::Picture1_MouseUp(int Index)
{
    if (Index != 0)
        return;
    // The released face comes back before the check, also when no search starts.
    StretchPicture::over(*Picture1(0), m_searchFaces[0], m_searchFaces[0].width() - 2);
    if (searchRunning()) {
        // Another search runs: this window waits for it to end.
        watchSearch();
        return;
    }
    // The search starts once the mouse event has returned, because runSearch lets events run and
    // the window may close meanwhile.
    QTimer::singleShot(0, qApp, runSearch);
}

void Form14::watchSearch()
{
    const bool searching = searchRunning();
    // Enabled equal to searching means the buttons show the wrong state, so they are redrawn only
    // on a change.
    if (Picture1(0)->Enabled() == searching) {
        showUsable(*Picture1(0), *Label2, m_searchFaces[0], m_searchFaces[0].width() - 2, !searching);
        showUsable(*Picture6, *Label3, m_okFace, -1, !searching);
    }
    if (searching)
        QTimer::singleShot(SearchWatchMs, this, [this] { watchSearch(); });
}

void Form14::showUsable(korva::PictureBox &button, korva::Label &caption, const QImage &face, int sourceWidth,
                        bool usable)
{
    button.setEnabled(usable);
    // A button that cannot be used shows a grey copy of its face; the stored face itself is never
    // changed.
    StretchPicture::over(button, usable ? face : face.convertToFormat(QImage::Format_Grayscale8), sourceWidth);
    caption.setForeColor(usable ? QColor(Qt::white) : DimmedCaption);
}

void Form14::searchEnded(qint16 port)
{
    // settingsSearch is already cleared, so this re-enables the buttons unless the core's own
    // search still runs.
    watchSearch();
    Show();
    if (port == PortSearch::NoPort) {
        // ConfigMsg[2] tells that no port was found; the link and the port box stay as they were.
        korva::MsgBox(ConfigMsg[2], korva::vbOKOnly, QString());
        return;
    }
    // The link switches to the found port at once, before OK; showPort then shows it in the box.
    korva::form<Form12>().SetPort(port);
    showPort(port);
}

std::optional<Form14::Refusal> Form14::firstRefusal() const
{
    // A box still holding the placeholder is left unchecked. A shorter text gives the pair's own
    // message, a longer or non-ASCII one the shared row 274; the focus goes to the second box of
    // the pair.
    const auto newPasswordRefusal = [](korva::TextBox *box, korva::TextBox *again,
                                       int shortMessage) -> std::optional<Refusal> {
        const QString text = box->Text();
        if (text == PasswordShown)
            return std::nullopt;
        if (text.size() < MinPasswordLength)
            return Refusal{ConfigMsg[shortMessage], again};
        if (text.size() > MaxPasswordLength || !isPrintableAscii(text))
            return Refusal{language::LangText[PasswordRefusedRow], again};
        return std::nullopt;
    };
    // Login pair first: LoginAgain gets the focus before the message. For the control pair box 2
    // holds the password and box 3 its re-entry, as storeBoxes reads box 2.
    if (Text2(LoginBox)->Text() != Text2(LoginAgain)->Text())
        return Refusal{ConfigMsg[0], Text2(LoginAgain), true};
    if (Text2(ControlAgain)->Text() != Text2(ControlBox)->Text())
        return Refusal{ConfigMsg[1], Text2(ControlBox)};
    if (auto refusal = newPasswordRefusal(Text2(LoginBox), Text2(LoginAgain), 8))
        return refusal;
    if (auto refusal = newPasswordRefusal(Text2(ControlAgain), Text2(ControlBox), 9))
        return refusal;
    // Messages are ConfigMsg[10] to [15], one for each box 4 to 9. Box 7 gives ConfigMsg[13], and
    // since 7 − 4 = 3 is odd, the focus comes first.
    for (int i = FirstTimeBox; i <= BatLowSys; ++i) {
        const double minutes = boxNumber(Text2(i));
        // The odd ones get the focus before their message. A time whose
        // switch is off may stay 0; below 0 nothing is ever carried out.
        if ((timeInUse(i) && minutes < 1) || minutes < 0)
            return Refusal{ConfigMsg[10 + i - FirstTimeBox], Text2(i), (i - FirstTimeBox) % 2 == 1};
        // Even a time whose switch is off must be one the core takes; the refusal names the
        // longest the box allows.
        if (!coreTakes(i, CLng(minutes)))
            return Refusal{language::LangText[TooLongTimeRow] + QLatin1Char(' ') + QString::number(coreLongest(i)),
                           Text2(i)};
    }
    // The UPS delay must be strictly longer: 2 and 2 are refused, as are an empty UPS box and any
    // Sys delay.
    if (!(boxNumber(Text2(UpsDelay)) > boxNumber(Text2(SysDelay))))
        return Refusal{ConfigMsg[4], Text2(SysDelay), true};
    // The order of the two shutdown times only matters while both switches are on.
    if (timeInUse(PowerFailSys) && timeInUse(PowerFailUps)
        && !(boxNumber(Text2(PowerFailUps)) > boxNumber(Text2(PowerFailSys))))
        return Refusal{ConfigMsg[5], Text2(PowerFailSys), true};
    if (timeInUse(BatLowSys) && timeInUse(BatLowUps) && !(boxNumber(Text2(BatLowUps)) > boxNumber(Text2(BatLowSys))))
        return Refusal{ConfigMsg[6], Text2(BatLowSys), true};
    const QStringList ports = offeredPorts();
    // The typed or chosen port must match one offered port; the message lists them all.
    if (PortListing::offeredItem(Combo1->Text(), ports).isEmpty())
        return Refusal{language::LangText[PortRefusedRow] + QLatin1Char(' ') + ports.join(QStringLiteral(", ")),
                       Combo1};
    const double port = boxNumber(Text1);
    if (!(port > 0 && port <= LastWebPort))
        return Refusal{ConfigMsg[7], Text1, false, false};
    return std::nullopt;
}

void Form14::tell(const Refusal &refusal)
{
    // The row is scrolled into view before any focus change or message.
    if (refusal.box)
        scrollIntoView(*refusal.box);
    const bool focus = refusal.box && refusal.takesFocus;
    // The focus goes before the message or after it, as the refusal asks.
    if (focus && refusal.focusFirst)
        SettingsSave::focusBox(*refusal.box);
    korva::MsgBox(refusal.message);
    if (focus && !refusal.focusFirst)
        SettingsSave::focusBox(*refusal.box);
}

void Form14::scrollIntoView(const QWidget &box)
{
    for (korva::PictureBox *row : Picture12) {
        if (!row->isAncestorOf(&box))
            continue;
        // Its position without scrolling; room is the height above the OK bar.
        const int top = RowTop[row->Index()];
        const int room = CInt(Picture7->Top());
        int value = VScroll1->Value();
        // A row above the view scrolls to its top. Below the view, say top 560, value 100, height
        // 31, room 336: 560 − 100 + 31 = 491 > 336, so the value becomes 560 + 31 − 336 = 255.
        if (top - value < 0)
            value = top;
        else if (top - value + row->height() > room)
            value = top + row->height() - room;
        // The clamp can leave rows near the ends partly hidden.
        VScroll1->setValue(std::clamp(value, VScroll1->Min(), VScroll1->Max()));
        return;
    }
}

QStringList Form14::offeredPorts() const
{
    QStringList ports;
    for (int i = 0; i < Combo1->ListCount(); ++i)
        ports << Combo1->List(i);
    const qint16 linked = korva::form<Form12>().ConnectPort;
    // The linked port is added once, only when it is a real COM port and the box lacks an item for
    // it.
    if (linked != PortSearch::NoPort && linked != PortSearch::UsbPort && !ports.contains(PortListing::itemText(linked)))
        ports << PortListing::itemText(linked);
    return ports;
}

void Form14::storeBoxes()
{
    DataCenter::Settings &s = DataCenter::settings();
    // A box left showing the placeholder keeps the stored password.
    if (Text2(LoginBox)->Text() != PasswordShown)
        s.LoginPassword = Text2(LoginBox)->Text();
    if (Text2(ControlAgain)->Text() != PasswordShown)
        s.ControlPassword = Text2(ControlAgain)->Text();
    // The text was checked in firstRefusal, so offeredItem finds a port here; the link switches
    // before the settings are saved.
    korva::form<Form12>().SetPort(PortListing::portOfText(PortListing::offeredItem(Combo1->Text(), offeredPorts())));
    s.NetworkOn = Check1->Value() == 1;
    s.WebPort = CInt(boxNumber(Text1));
    s.SysShuntDownDelay = CInt(boxNumber(Text2(SysDelay)));
    s.UPSShuntDownDelay = CInt(boxNumber(Text2(UpsDelay)));
    // With neither option set the unit stays as it was.
    if (Option1->Value())
        s.Celsius = true;
    else if (Option2->Value())
        s.Celsius = false;
    s.AutoSaveOn = Check2->Value() == 1;
    s.PowerFailSysTime = CInt(boxNumber(Text2(PowerFailSys)));
    s.PowerFailUPSTime = CInt(boxNumber(Text2(PowerFailUps)));
    s.BatLowSysTime = CInt(boxNumber(Text2(BatLowSys)));
    s.BatLowUPSTime = CInt(boxNumber(Text2(BatLowUps)));
    s.PowerFailSysOn = Check3(0)->Value() == 1;
    s.PowerFailUPSOn = Check3(1)->Value() == 1;
    s.BatLowSysOn = Check3(2)->Value() == 1;
    s.BatLowUPSOn = Check3(3)->Value() == 1;
    s.EventPopup = Check4->Value() == 1;
}

bool Form14::timeInUse(int box) const
{
    switch (box) {
    // Check3 indexes follow the switch order, not the Text2 order.
    case PowerFailSys: return Check3(0)->Value() == 1;
    case PowerFailUps: return Check3(1)->Value() == 1;
    case BatLowSys: return Check3(2)->Value() == 1;
    case BatLowUps: return Check3(3)->Value() == 1;
    default: return true;   // the two delays
    }
}

void Form14::Picture6_Click()
{
    // OK does nothing while a search runs, though the button is also dimmed then.
    if (searchRunning())
        return;
    if (const std::optional<Refusal> refusal = firstRefusal()) {
        // On a refusal nothing is stored and the window stays open.
        tell(*refusal);
        return;
    }
    storeBoxes();
    // The settings are already in memory when saving fails; the window stays open so OK can be
    // tried again.
    if (!SettingsSave::saveConfigOrTell())
        return;
    if (WebChanged)
        korva::MsgBox(ConfigMsg[3]);
    Unload();
}
