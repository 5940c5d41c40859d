/*
 * Builds and runs the main window: a background with status icons, a three-page tab (instrument
 * panel, rated values, control buttons), a message line, a toolbar of icons with tips, and the
 * port-search panel. The constructor creates every control at its design position; onLoad loads
 * pictures and texts, records the layout through InitLayout and maximises, and onResize then
 * scales that recorded layout. Timer1 animates the toolbar through m_dock until it settles, Timer2
 * refreshes the status, and Timer4 ticks the instrument panel. Texts come from the language table
 * through applyTexts, and the port search shows its progress through the hooks SearchPanel
 * returns.
 */
#include "mainwindow/Form1.h"

#include "core/DataCenterCountdowns.h"
#include "core/DataCenterReadings.h"
#include "core/Form12.h"
#include "core/MessageHistory.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/TrayIcon.h"
#include "core/UpsClock.h"
#include "core/UserCommandSlot.h"
#include "mainwindow/DesignPictures.h"
#include "mainwindow/Language.h"
#include "mainwindow/PictureButton.h"
#include "platform/MsgBox.h"
#include "platform/VbRuntime.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/LoadPicture.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QScreen>
#include <QWindowStateChangeEvent>
#include <utility>

using korva::vb::CInt;

namespace {

// Toolbar step interval at creation; hoverAt switches Timer1 to ToolbarHoverMs, and Timer1_Timer
// stops it once the dock has settled.
constexpr int ToolbarCreateMs = 45;
constexpr int ToolbarHoverMs = 30;
// onUnload sets the timers to 0, and onActivate restores the status and paint intervals.
constexpr int StatusMs = 1000;
constexpr int PaintMs = 150;

// The settings window, in front of this window during its port search.
constexpr int SettingsWindow = 14;
// Between the port-search panel and a window it is moved clear of.
constexpr int SearchPanelGap = 8;

// The question on closing the window where no tray holds the icon.
constexpr int CloseWithoutTrayRow = 279;

// Background of the tip box Picture6.
const QColor TipColour(255, 255, 192);
// Colour of the 3-pixel rule drawn under each information row.
const QColor LineRed(255, 0, 0);

// The pictures of the Image folder, in the order the window loads them;
// back.jpg first, then the status pictures (connect and batteryok are held
// but never drawn).
const char *const StatusPictureNames[] = {"connect",  "disconnect", "powerok", "powerf",    "batterylow",
                                          "nobatterylow", "batteryok", "batteryf", "online", "bypass",
                                          "offline",  "avr",        "testing", "notest",    "good",
                                          "hot",      "overload",   "charge"};

// Regions of the pictures that are drawn.
constexpr int StatusSourceWidth = 65;
constexpr int StatusSourceHeight = 42;
// Source size of each menupic image, stretched to the icon's current side in Timer1_Timer.
constexpr int MenuSourceWidth = 120;
constexpr int MenuSourceHeight = 115;
// Source region of back.jpg, stretched over the whole of BackPic in onResize.
constexpr int BackSourceWidth = 765;
constexpr int BackSourceHeight = 508;

// Page 1: rated values and identity.
constexpr int InfoRows = 7;
// Row k's top is InfoTop + InfoPitch * k; for example, row 3 lies at 48 + 96 = 144. Its value
// column starts at ValueLeft.
constexpr int InfoLeft = 48;
constexpr int InfoTop = 48;
constexpr int InfoPitch = 32;
constexpr int ValueLeft = 192;

// Page 2: the six control buttons.
constexpr int ButtonColumns[3] = {48, 216, 384};
// Button index 3 + k sits at column k % 3 and row k / 3; for example, index 7 (k = 4) is placed at
// (216, 152).
constexpr int ButtonRows[2] = {56, 152};
// Picture7 entries 0-2 hold the normal, hover and pressed faces, and entries 3-8 are the visible
// buttons.
constexpr int FirstButton = 3;
constexpr int LastButton = 8;

// The tooltip texts of status icons 1-4 and their language rows.
const std::pair<QString StatusTexts::*, int> StatusTextRows[] = {
    {&StatusTexts::PowerOKStr, 11}, {&StatusTexts::PowerCutStr, 12}, {&StatusTexts::BetLowStr, 13},
    {&StatusTexts::BatNotLowStr, 14}, {&StatusTexts::UPSFailStr, 15}, {&StatusTexts::PassStr, 17},
    {&StatusTexts::OnLineStr, 18}, {&StatusTexts::OFFLineStr, 19}, {&StatusTexts::BustStr, 20},
    {&StatusTexts::UPSTestStr, 21}, {&StatusTexts::UPSNotTestStr, 22}};

// Largest font sizes of the button captions and the page-1 row captions.
constexpr double CaptionPoints = 10;
constexpr double InfoPoints = 10;

// Message line at the design size.
constexpr int ComboLeft = 100;
// The message line spans x 100 to 764, the same horizontal extent as the tab.
constexpr int ComboWidth = 664;

// Takes a path from the design-picture table and loads it through LoadPicture.
QImage picture(const char *path)
{
    return korva::LoadPicture(QString::fromLatin1(path));
}

// Shrinks the label's font from `points` (by half points, not below 7)
// until its caption fits on one line `width` pixels wide.
void fitCaption(korva::Label *label, double points, int width)
{
    QFont font = label->font();
    // For example, a caption too wide at 10 pt is tried at 9.5, 9 and so on, and keeps the first
    // size that fits. If none fits, it ends at 7 pt, the last size tried.
    for (double size = points; size >= 7; size -= 0.5) {
        font.setPointSizeF(size);
        if (QFontMetrics(font).horizontalAdvance(label->Caption()) <= width)
            break;
    }
    label->setFont(font);
}

} // namespace

// Only controls and handlers are created here; pictures, texts and the layout reference come in
// onLoad.
Form1::Form1() : korva::Form(Number, korva::ScaleMode::Pixels)
{
    setBackColor(Qt::white);
    setClientSize(DesignWidth, DesignHeight);
    setFont(korva::programFont(9));

    // BackPic entry 1 is the background; the status icons and Timer2 are its children.
    auto *back = BackPic.add(new korva::PictureBox(this, QStringLiteral("BackPic"), 1));
    back->Move(0, 0, DesignWidth, DesignHeight);
    back->setBackColor(Qt::white);
    // A pointer moving over the background or the bare window, off every icon, sends the toolbar
    // back to rest and hides the tip.
    back->onMouseMove = [this](int, int, float, float) { restToolbar(); };
    onMouseMove = [this](int, int, float, float) { restToolbar(); };

    buildStatusIcons();
    buildTabs();

    // Combo1 is the message line, filled from MessageHistory by ShowMessageHistory.
    Combo1 = new korva::ComboBox(this, QStringLiteral("Combo1"), -1, korva::ComboBox::DropdownList);
    QPalette lineColours = Combo1->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        lineColours.setColor(role, QColor(28, 37, 51));
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        lineColours.setColor(role, QColor(225, 232, 240));
    Combo1->setPalette(lineColours);
    // Its height comes from the style's size hint, and it is then set flush with the bottom edge.
    Combo1->Move(ComboLeft, 0, ComboWidth, Combo1->sizeHint().height());
    Combo1->setTop(DesignHeight - Combo1->Height());

    // The toolbar and search panel are created after the tab and message line, so they are stacked
    // above those siblings.
    buildToolbar();
    buildSearchPanel();

    // Picture6 is the tip box; Label7 sizes itself to its text, and fitTip sizes the box around
    // it.
    Picture6 = new korva::PictureBox(this, QStringLiteral("Picture6"));
    Picture6->setBackColor(TipColour);
    Picture6->setBorder(true);
    Picture6->setVisible(false);
    Label7 = new korva::Label(Picture6, QStringLiteral("Label7"));
    Label7->setTransparent(true);
    Label7->setAlignment(korva::Label::Center);
    Label7->setAutoSize(true);
    Label7->Move(15, 5);

    Timer1 = new korva::Timer(this, QStringLiteral("Timer1"), ToolbarCreateMs);
    Timer1->onTimer = [this] { Timer1_Timer(); };
    // Both ticks draw only what can be seen: nothing in a hidden or
    // minimised window, no panel while another page is shown.
    Timer2 = new korva::Timer(BackPic(1), QStringLiteral("Timer2"), StatusMs);
    Timer2->onTimer = [this] {
        if (onScreen())
            ReNewStatus();
    };
    // The paint tick ticks from the start too, so that a window shown
    // without being activated (from the tray, without the focus) draws its
    // panel; every activation starts it afresh.
    Timer4 = new korva::Timer(this, QStringLiteral("Timer4"), PaintMs);
    Timer4->onTimer = [this] {
        if (onScreen() && Picture11->isVisible())
            m_panel->paintTick(ScaleWidth());
    };

    // A history change refreshes the line only while the window is marked open, that is between
    // onLoad and onUnload.
    connect(&MessageHistory::instance(), &MessageHistory::changed, this, [this] {
        if (korva::forms().FormOpen(Number))
            ShowMessageHistory();
    });
    // The text branch reaches the window through the registry, so a language change updates
    // whichever Form1 is current.
    language::registerWindowTexts(Number, [] { korva::form<Form1>().applyTexts(); });
}

Form1::~Form1() = default;

void Form1::buildToolbar()
{
    // Icons start at their rest size at (0, 0); Timer1_Timer gives them their sizes and positions.
    // Each handler captures its icon's index.
    for (int i = 0; i < ToolbarDock::Icons; ++i) {
        auto *icon = Picture1.add(new korva::PictureBox(this, QStringLiteral("Picture1"), i));
        icon->Move(0, 0, ToolbarDock::Rest, ToolbarDock::Rest);
        icon->setBackColor(Qt::white);
        icon->onMouseMove = [this, i](int, int, float x, float y) { Picture1_MouseMove(i, x, y); };
        icon->onMouseUp = [this, i](int, int, float, float) { Picture1_MouseUp(i); };
    }
}

void Form1::buildStatusIcons()
{
    // Status icons get no geometry here; onResize places them from the cells InitLayout records.
    for (int i = 0; i < StatusIcons::Count; ++i) {
        auto *icon = Picture8.add(new korva::PictureBox(BackPic(1), QStringLiteral("Picture8"), i));
        icon->setBackColor(Qt::black);
        icon->onMouseMove = [this, i](int, int, float x, float y) { Picture8_MouseMove(i, x, y); };
    }
}

void Form1::buildTabs()
{
    // Three pages; each page's content starts one pixel above the tab row's lower edge, at
    // DesignTabHeight - 1.
    SSTab1 = new korva::SSTab(this, QStringLiteral("SSTab1"), 3, -1, korva::ScaleMode::Pixels);
    SSTab1->setTabHeight(DesignTabHeight);
    SSTab1->Move(100, 65, 664, 400);
    SSTab1->setBackColor(QColor(24, 30, 40));
    SSTab1->setForeColor(QColor(225, 232, 240));
    buildPanelPage();
    buildInformationPage();
    buildButtonPage();
}

void Form1::buildPanelPage()
{
    korva::TabPage *page = SSTab1->page(0);
    // PictureOut stays hidden. The instrument panel gets it together with Picture11 and a hidden
    // auto-size label in the panel's font.
    PictureOut = new korva::PictureBox(page, QStringLiteral("PictureOut"));
    PictureOut->setVisible(false);
    PictureOut->setBackColor(Qt::black);
    Picture11 = new korva::PictureBox(page, QStringLiteral("Picture11"));
    Picture11->setBackColor(Qt::black);
    Picture11->Move(0, DesignTabHeight - 1, 664, 400 - DesignTabHeight);
    const QFont panelFont = korva::programFont(9);
    Picture11->setFont(panelFont);
    auto *measure = Label1.add(new korva::Label(Picture11, QStringLiteral("Label1"), 0));
    measure->setFont(panelFont);
    measure->setAutoSize(true);
    measure->setVisible(false);
    m_panel = std::make_unique<InstrumentPanel>(*Picture11, *PictureOut, *measure);
    // Three pictures per bar, chosen by PICMun when the panel paints.
    for (int k = 0; k < 3; ++k) {
        m_panel->batteryBars[k] = picture(DesignPictures::BatteryBar[k]);
        m_panel->loadBars[k] = picture(DesignPictures::LoadBar[k]);
    }
}

void Form1::buildInformationPage()
{
    Picture4 = new korva::PictureBox(SSTab1->page(1), QStringLiteral("Picture4"));
    Picture4->setBackColor(Qt::black);
    Picture4->Move(0, DesignTabHeight - 1, 664, 400);
    const QFont rowFont = korva::programFont(InfoPoints);
    for (int k = 0; k < InfoRows; ++k) {
        const int top = InfoTop + InfoPitch * k;
        auto *caption = Label3.add(new korva::Label(Picture4, QStringLiteral("Label3"), k));
        caption->Move(InfoLeft, top, 567, 25);
        caption->setBackColor(Qt::white);
        caption->setForeColor(QColor(30, 40, 60));
        caption->setFont(rowFont);
        auto *value = Label4.add(new korva::Label(Picture4, QStringLiteral("Label4"), k));
        value->Move(ValueLeft, top, 241, 25);
        value->setTransparent(true);
        value->setForeColor(QColor(0, 70, 160));
        QFont valueFont = rowFont;
        valueFont.setBold(true);
        value->setFont(valueFont);
        auto *line = Line1.add(new korva::Line(Picture4, QStringLiteral("Line1"), k));
        line->setBorderWidth(3);
        line->setBorderColor(LineRed);
        line->setPoints(32, 72 + InfoPitch * k, 632, 72 + InfoPitch * k);
    }
}

void Form1::buildButtonPage()
{
    PictureTab3 = new korva::PictureBox(SSTab1->page(2), QStringLiteral("PictureTab3"));
    PictureTab3->setBackColor(Qt::black);
    PictureTab3->Move(0, DesignTabHeight - 1, 664, 400);
    // Hidden face holders 0-2 (normal, hover, pressed); the buttons copy their picture from these.
    for (int face = 0; face < 3; ++face) {
        auto *holder = Picture7.add(new korva::PictureBox(PictureTab3, QStringLiteral("Picture7"), face));
        holder->setVisible(false);
        holder->setAutoSize(true);
        holder->setPicture(picture(DesignPictures::ButtonFace[face]));
    }
    QFont captionFont = korva::programFont(CaptionPoints);
    captionFont.setBold(true);
    // Buttons 3-8 start with the normal face. Their captions are Label2 0-5, so caption k belongs
    // to button k + 3.
    for (int index = FirstButton; index <= LastButton; ++index) {
        const int k = index - FirstButton;
        auto *button = Picture7.add(new korva::PictureBox(PictureTab3, QStringLiteral("Picture7"), index));
        button->Move(ButtonColumns[k % 3], ButtonRows[k / 3], DesignPictures::ButtonSize.width(),
                     DesignPictures::ButtonSize.height());
        button->setBackColor(Qt::black);
        button->setPicture(Picture7(0)->Picture());
        button->onMouseDown = [this, index](int, int, float, float) { Picture7_MouseDown(index); };
        button->onMouseMove = [this, index](int, int, float, float) { Picture7_MouseMove(index); };
        button->onMouseUp = [this, index](int b, int, float x, float y) { Picture7_MouseUp(index, b, x, y); };
        auto *caption = Label2.add(new korva::Label(button, QStringLiteral("Label2"), k));
        caption->setTransparent(true);
        caption->setForeColor(Qt::white);
        caption->setAlignment(korva::Label::Center);
        caption->setFont(captionFont);
        caption->Move(3, 35, DesignPictures::ButtonSize.width() - 6, 20);
        // Mouse events on the caption go on to the button beneath, so pressing on the text works
        // like pressing the face.
        PictureButton::forwardMouse(caption, button);
    }
}

void Form1::buildSearchPanel()
{
    Picture9 = new korva::PictureBox(this, QStringLiteral("Picture9"));
    // Hidden until the show hook of SearchPanel; Picture13 is its progress bar and Label5 its
    // caption.
    Picture9->Move(144, 312, DesignPictures::SearchPanelSize.width(), DesignPictures::SearchPanelSize.height());
    Picture9->setBackColor(Qt::black);
    Picture9->setPicture(picture(DesignPictures::SearchPanel));
    Picture9->setVisible(false);
    // A press records the grab point; a left-button drag then moves the panel by the pointer's
    // offset from it.
    Picture9->onMouseDown = [this](int, int, float x, float y) { Picture9_MouseDown(x, y); };
    Picture9->onMouseMove = [this](int button, int, float x, float y) { Picture9_MouseMove(button, x, y); };
    Picture13 = new korva::PictureBox(Picture9, QStringLiteral("Picture13"));
    Picture13->Move(16, 8, DesignPictures::SearchBarSize.width(), DesignPictures::SearchBarSize.height());
    Picture13->setPicture(picture(DesignPictures::SearchBar));
    Picture13->setVisible(false);
    Label5 = new korva::Label(Picture9, QStringLiteral("Label5"));
    Label5->Move(24, 8);
    Label5->setTransparent(true);
    Label5->setForeColor(Qt::white);
    Label5->setAutoSize(true);
}

// ---------------------------------------------------------------- lifecycle

void Form1::onLoad()
{
    m_panel->start(DataCenter::GetStandbyType());
    setCaption(Program::AppName);
    language::SetLanguageText(Number);
    // InitLayout runs before the maximise, so it records the unscaled layout, and the resize that
    // follows scales from it.
    loadPictures();
    // Every load starts with the dock at rest and each icon at its rest width.
    m_dock.reset();
    for (korva::PictureBox *icon : Picture1)
        icon->setWidth(ToolbarDock::Rest);
    ShowMessageHistory();
    // Marks the window open, so later MessageHistory changes refresh its line.
    korva::forms().setFormOpen(Number, true);
    InitLayout();
    // Maximised; the size is also set for desktops without a window
    // manager, which do not maximise a window by themselves.
    if (const QScreen *display = screen())
        resize(display->availableGeometry().size());
    setState(korva::FormState::Maximized);
}

void Form1::loadPictures()
{
    m_backPicture = korva::LoadPicture(QStringLiteral("\\image\\back.jpg"));
    // Each status picture is keyed by its base name; statusPicture looks pictures up by that name.
    for (const char *name : StatusPictureNames) {
        const QString base = QString::fromLatin1(name);
        m_statusPictures.insert(base, korva::LoadPicture(QStringLiteral("\\image\\") + base + QStringLiteral(".jpg")));
    }
    for (int i = 0; i < ToolbarDock::Icons; ++i)
        MenuPictures[i] = korva::LoadPicture(QStringLiteral("\\image\\menupic%1.jpg").arg(i + 1));
}

bool Form1::onScreen() const
{
    // The timers check this, so they skip drawing while the window cannot be seen.
    return isVisible() && !isMinimized();
}

void Form1::changeEvent(QEvent *event)
{
    korva::Form::changeEvent(event);
    // Back from a minimised window the status shows at once, not a second later.
    if (event->type() == QEvent::WindowStateChange && onScreen()
        && static_cast<QWindowStateChangeEvent *>(event)->oldState().testFlag(Qt::WindowMinimized))
        ReNewStatus();
}

void Form1::onActivate()
{
    // Each activation restarts both ticks at their full intervals.
    Timer4->setInterval(PaintMs);
    Timer2->setInterval(StatusMs);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Without the icon in a tray the window is the only way to the monitor
    // and to its end: the user chooses (not while the session ends).
    if (!TrayIcon::instance().desktopWithoutIcon() || qApp->isSavingSession()) {
        korva::Form::closeEvent(event);
        return;
    }
    // Ending Korva leaves a shutdown the UPS holds running: the question
    // says so, with its time, before the user answers it.
    QString question = language::LangText[CloseWithoutTrayRow];
    // The sentence is added only when the UPS clock has one to give.
    if (const QString pending = DataCenter::UpsShutdownClock().pendingSentence(); !pending.isEmpty())
        question += QStringLiteral("\n\n") + pending;
    // Yes ends the whole program through the controller's end entry, No closes only this window,
    // and Cancel keeps it open. No is the default button.
    switch (korva::MsgBox(question,
                          korva::vbYesNoCancel | korva::vbQuestion | korva::vbDefaultButton2, Program::AppName)) {
    case korva::vbYes:
        // The tray menu's end entry: the orderly end (under the service,
        // the service's stop).
        event->ignore();
        // Without a loaded controller, a Yes leaves the window open and does nothing more.
        if (auto *controller = dynamic_cast<Form12 *>(korva::forms().loadedForm(Form12::Number)))
            controller->ENDPROG->trigger();
        return;
    case korva::vbNo:
        korva::Form::closeEvent(event);
        return;
    default:
        event->ignore();
    }
}

void Form1::onUnload(bool &)
{
    // All three timers stop before the panel and pictures are released.
    Timer4->setInterval(0);
    Timer2->setInterval(0);
    Timer1->setInterval(0);
    m_panel->release();
    m_backPicture = QImage();
    m_statusPictures.clear();
    MenuPictures.fill(QImage());
    korva::forms().setFormOpen(Number, false);
}

void Form1::applyTexts()
{
    // Tab captions are rows 7, 8 and 0, button captions rows 1-6, and information captions rows
    // 27-33. Each caption is then shrunk to fit its width.
    const auto &row = language::LangText;
    SSTab1->setTabCaption(0, row[7]);
    SSTab1->setTabCaption(1, row[8]);
    SSTab1->setTabCaption(2, row[0]);
    for (int k = 0; k < 6; ++k) {
        Label2(k)->setCaption(row[1 + k]);
        // The available width is 8 pixels less than the button face, that is 130 pixels.
        fitCaption(Label2(k), CaptionPoints, DesignPictures::ButtonSize.width() - 8);
    }
    for (const auto &[text, rowNumber] : StatusTextRows)
        this->*text = row[rowNumber];
    for (int k = 0; k < InfoRows; ++k) {
        Label3(k)->setCaption(row[27 + k]);
        // A caption must fit before the value column: 192 - 48 - 6 = 138 pixels.
        fitCaption(Label3(k), InfoPoints, ValueLeft - InfoLeft - 6);
    }
    // A tip on show follows the new language at once.
    if (Picture6->Visible() && m_tipText)
        fitTip();
}

// ------------------------------------------------------------------ toolbar

void Form1::restToolbar()
{
    // With m_tipIcon at -1, no toolbar tip is tracked, so followPointer does nothing.
    m_dock.rest();
    m_tipIcon = -1;
    Picture6->setVisible(false);
}

void Form1::Picture1_MouseMove(int index, float x, float y)
{
    // Converts the icon-local pointer position to window coordinates, because the icons move and
    // can overlap.
    hoverAt(QPointF(Picture1(index)->Left() + x, Picture1(index)->Top() + y));
}

void Form1::hoverAt(QPointF point)
{
    const int index = iconAt(point);
    if (index < 0) {
        restToolbar();
        return;
    }
    korva::PictureBox *icon = Picture1(index);
    const auto x = static_cast<float>(point.x() - icon->Left());
    const auto y = static_cast<float>(point.y() - icon->Top());
    // The hovered index and the pointer's height within the icon go to the dock; Timer1 at the
    // hover interval then animates the change.
    m_dock.hover(index, y, static_cast<float>(icon->Height()));
    Timer1->setInterval(ToolbarHoverMs);
    // The text is passed as a function, so fitTip can read it again after a language change.
    showTip([index] { return language::MenuTipText[size_t(index)]; }, *icon, x, y);
    m_tipIcon = index;
}

int Form1::iconAt(QPointF point) const
{
    // Later icons lie above earlier ones where a step leaves them overlapping.
    for (int i = ToolbarDock::Icons - 1; i >= 0; --i) {
        const korva::PictureBox *icon = Picture1(i);
        if (QRectF(icon->Left(), icon->Top(), icon->Width(), icon->Height()).contains(point))
            return i;
    }
    // The point lies on no icon.
    return -1;
}

void Form1::followPointer()
{
    // Runs after each animation step. Icons move under a still pointer, so the tip is checked
    // against the icon now under it.
    if (m_tipIcon < 0)
        return;
    // The pointer may also have left the window, or another window may
    // have come over it.
    if (!underMouse()) {
        restToolbar();
        return;
    }
    const QPointF point = mapFromGlobal(QCursor::pos());
    if (iconAt(point) != m_tipIcon)
        hoverAt(point);
}

void Form1::Picture1_MouseUp(int index)
{
    // The release reaches the icon that took the press, the icon under the
    // pointer when the button went down.
    korva::FormRegistry &registry = korva::forms();
    // ToolbarForms maps an icon index to a window number.
    const int number = ToolbarForms[index];
    // A window of a subsystem that is not part of this build cannot open.
    if (!registry.isLoaded(number) && !registry.hasFactory(number))
        return;
    registry.form(number).Show();
}

void Form1::Timer1_Timer()
{
    // step advances the dock one tick and reports whether it has settled. Each icon then takes its
    // square side and left edge from the dock and is repainted from its menu picture.
    const bool settled = m_dock.step(Width());
    for (int i = 0; i < ToolbarDock::Icons; ++i) {
        korva::PictureBox *icon = Picture1(i);
        const qint16 side = m_dock.size(i);
        icon->setWidth(side);
        icon->setHeight(side);
        icon->setLeft(m_dock.left(i));
        icon->PaintPicture(MenuPictures[i], 0, 0, side, side, 0, 0, MenuSourceWidth, MenuSourceHeight);
        icon->Refresh();
    }
    followPointer();
    // Once settled, the timer stops; the next hover starts it again.
    if (settled)
        Timer1->setInterval(0);
}

void Form1::showTip(std::function<QString()> text, const korva::Control &anchor, float x, float y)
{
    m_tipText = std::move(text);
    fitTip();
    // The tip opens 10 pixels right of and below the pointer, in the coordinates of the anchor's
    // parent.
    Picture6->setLeft(anchor.Left() + x + 10);
    Picture6->setTop(anchor.Top() + y + 10);
    Label7->Move(15, 5);
    Picture6->setVisible(true);
    // Brought above the tab, the toolbar and the status icons.
    Picture6->raise();
}

void Form1::fitTip()
{
    Label7->setCaption(m_tipText());
    // With the label at (15, 5), the box is 30 wider and 10 taller than it, giving margins of 15
    // pixels at the sides and 5 at the top and bottom.
    Picture6->setWidth(Label7->Width() + 30);
    Picture6->setHeight(Label7->Height() + 10);
}

// ------------------------------------------------------------- status icons

const QImage &Form1::statusPicture(const QString &name) const
{
    // A name without a loaded picture yields this empty image; constFind adds no entry to the map.
    static const QImage none;
    const auto it = m_statusPictures.constFind(name);
    return it == m_statusPictures.cend() ? none : it.value();
}

void Form1::ReNewStatus()
{
    const StatusFlags flags = StatusFlags::current();
    // Icon 0's visibility is left as it is; icons 1 onwards follow the current flags.
    for (int i = 1; i < StatusIcons::Count; ++i)
        Picture8(i)->setVisible(StatusIcons::visible(i, flags));
    for (int i = 0; i < StatusIcons::Count; ++i) {
        korva::PictureBox *icon = Picture8(i);
        // Each icon gets the picture StatusIcons chooses, stretched from the 65x42 source to the
        // icon's current size.
        icon->PaintPicture(statusPicture(StatusIcons::icon(i, flags, *this).picture), 0, 0, icon->ScaleWidth(),
                           icon->ScaleHeight(), 0, 0, StatusSourceWidth, StatusSourceHeight);
    }
    // Rated values get their units appended; the identity texts are shown as given.
    Label4(0)->setCaption(korva::vb::NumText(DataCenter::GetRatingVolt()) + QStringLiteral("V"));
    Label4(1)->setCaption(korva::vb::NumText(DataCenter::GetRatingCurrent()) + QStringLiteral("A"));
    Label4(2)->setCaption(korva::vb::NumText(DataCenter::GetRatingFreq()) + QStringLiteral("Hz"));
    Label4(3)->setCaption(korva::vb::NumText(DataCenter::GetRatingBattery()) + QStringLiteral("V"));
    Label4(4)->setCaption(DataCenter::GetUPSCompany());
    Label4(5)->setCaption(DataCenter::GetUPSModel());
    Label4(6)->setCaption(DataCenter::GetUPSVersion());
}

void Form1::Picture8_MouseMove(int index, float x, float y)
{
    // A status tip is not tracked as a toolbar tip, so followPointer leaves it alone.
    m_tipIcon = -1;
    showTip([this, index] { return StatusIcons::icon(index, StatusFlags::current(), *this).tooltip; }, *Picture8(index),
            x, y);
}

// ---------------------------------------------------------- control buttons

void Form1::Picture7_MouseDown(int index)
{
    // The pressed face is a copy of holder 2.
    Picture7(index)->setPicture(Picture7(2)->Picture());
}

void Form1::Picture7_MouseMove(int index)
{
    // Repaints only when the hovered button changes: the new one gets the hover face and every
    // other button the normal face.
    if (index == LastHoverButton)
        return;
    LastHoverButton = static_cast<qint16>(index);
    for (int k = FirstButton; k <= LastButton; ++k)
        Picture7(k)->setPicture(Picture7(k == index ? 1 : 0)->Picture());
}

void Form1::Picture7_MouseUp(int index, int button, float x, float y)
{
    korva::PictureBox *box = Picture7(index);
    // Release restores the hover face. The action runs only for a left-button release inside the
    // button, so dragging off before release does nothing.
    box->setPicture(Picture7(1)->Picture());
    const bool inside = x >= 0 && y >= 0 && x < box->ScaleWidth() && y < box->ScaleHeight();
    if (button == korva::vbLeftButton && inside)
        buttonAction(index);
}

void Form1::buttonAction(int index)
{
    const DataCenter::Settings &settings = DataCenter::settings();
    switch (index) {
    case 3:
        DataCenter::GiveUPSCommandOrSay(QStringLiteral("T"));
        break;
    case 4:
        DataCenter::GiveUPSCommandOrSay(QStringLiteral("TL"));
        break;
    case 5:
        DataCenter::GiveUPSCommandOrSay(QStringLiteral("CT"));
        break;
    case 6:
        DataCenter::StartUPSShuntDown(settings.UPSShuntDownDelay, 9999);
        break;
    case 7:
        DataCenter::StartSysShuntDown(settings.SysShuntDownDelay);
        break;
    case 8:
        // Closing the UPS countdown also ends a start that is still waiting
        // to give its shutdown command.
        DataCenter::CancelShuntDown();
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------- message line

void Form1::ShowMessageHistory()
{
    // Rebuilds the whole list from the history and selects the entry the history marks visible.
    Combo1->Clear();
    for (const QString &line : MessageHistory::instance().lines())
        Combo1->AddItem(line);
    Combo1->setListIndex(MessageHistory::instance().visibleIndex());
}

// ------------------------------------------------------- port-search panel

void Form1::placeSearchPanelInSight()
{
    // Only a visible settings window is avoided.
    const QWidget *settings = korva::forms().loadedForm(SettingsWindow);
    if (!settings || !settings->isVisible())
        return;
    // The settings frame is converted to this window's coordinates. For example, a frame from y
    // 100 to 299 puts the first candidate top at 299 + 1 + 8 = 308.
    const QRect cover(mapFromGlobal(settings->frameGeometry().topLeft()), settings->frameGeometry().size());
    const QRect panel(CInt(Picture9->Left()), CInt(Picture9->Top()), CInt(Picture9->Width()), CInt(Picture9->Height()));
    if (!panel.intersects(cover))
        return;
    // Below the settings window, else right of it, above it, left of it:
    // the first place inside this window.
    const QPoint places[] = {{panel.left(), cover.bottom() + 1 + SearchPanelGap},
                             {cover.right() + 1 + SearchPanelGap, panel.top()},
                             {panel.left(), cover.top() - SearchPanelGap - panel.height()},
                             {cover.left() - SearchPanelGap - panel.width(), panel.top()}};
    for (const QPoint &place : places) {
        // A place that would leave the window is skipped; if none fits, the panel stays where it
        // was.
        if (rect().contains(QRect(place, panel.size()))) {
            Picture9->Move(place.x(), place.y());
            return;
        }
    }
}

void Form1::Picture9_MouseDown(float x, float y)
{
    GrabX = CInt(x);
    GrabY = CInt(y);
}

void Form1::Picture9_MouseMove(int button, float x, float y)
{
    if (button != korva::vbLeftButton)
        return;
    // x and y are relative to the panel, so x - GrabX is the distance the pointer has moved since
    // the press.
    Picture9->setLeft(x - GrabX + Picture9->Left());
    Picture9->setTop(y - GrabY + Picture9->Top());
}

PortSearch::Panel Form1::SearchPanel()
{
    // Each step reaches the window through the registry: the user may close
    // it while the search waits.
    PortSearch::Panel panel;
    panel.show = [] {
        Form1 &main = korva::form<Form1>();
        main.Show();
        main.placeSearchPanelInSight();
        main.Picture9->setVisible(true);
        main.Picture9->raise();
    };
    panel.setCaption = [](const QString &text) { korva::form<Form1>().Label5->setCaption(text); };
    panel.draw = [](int percent) {
        Form1 &main = korva::form<Form1>();
        // The percentage is drawn onto the panel through its bar picture.
        PortSearch::linepsent(27, 27, percent, *main.Picture9, *main.Picture13);
    };
    panel.hide = [] { korva::form<Form1>().Picture9->setVisible(false); };
    return panel;
}

// ------------------------------------------------------------------ layout

void Form1::InitLayout()
{
    // Records the layout at the current, unscaled size as the reference onResize scales from. At
    // 764x507, cell 2 lies at (16, (56 * 2 + 96) * 507 / 507) = (16, 208) and measures 65x41.
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    LayoutWidth = static_cast<float>(W);
    LayoutHeight = CInt(H);
    for (int i = 0; i < StatusIcons::Count; ++i) {
        StatusCellLeft[i] = CInt(W * 16 / 764);
        StatusCellTop[i] = CInt((56.0 * i + 96) * H / 507);
        StatusCellWidth[i] = CInt(W * 65 / 764);
        StatusCellHeight[i] = CInt(H * 41 / 507);
    }
    SSTab1->setLeft(W * 100 / 764);
    SSTab1->setTop(H * 65 / 507);
    LayoutTabLeft = static_cast<float>(SSTab1->Left());
    LayoutTabTop = static_cast<float>(SSTab1->Top());
    LayoutComboLeft = static_cast<float>(Combo1->Left());
    LayoutComboWidth = static_cast<float>(Combo1->Width());
    // The search panel and its bar keep their picture sizes and are never scaled.
    Picture9->Move(Picture9->Left(), Picture9->Top(), DesignPictures::SearchPanelSize.width(),
                   DesignPictures::SearchPanelSize.height());
    Picture13->Move(Picture13->Left(), Picture13->Top(), DesignPictures::SearchBarSize.width(),
                    DesignPictures::SearchBarSize.height());
}

void Form1::onResize()
{
    korva::PictureBox *back = BackPic(1);
    // Everything is scaled from the InitLayout reference by sx and sy. For example, a width going
    // from 764 to 1528 gives sx = 2, so the tab's left edge moves from 100 to 200.
    back->Move(0, 0, CInt(ScaleWidth()), CInt(ScaleHeight()));
    const double W = back->Width();
    const double H = back->Height();
    // A window loaded without a client area has no reference to scale from.
    const double sx = LayoutWidth > 0 ? W / LayoutWidth : 1.0;
    const double sy = LayoutHeight > 0 ? H / LayoutHeight : 1.0;

    back->PaintPicture(m_backPicture, 0, 0, W, H, 0, 0, BackSourceWidth, BackSourceHeight);
    back->Refresh();

    SSTab1->setLeft(LayoutTabLeft * sx);
    SSTab1->setTop(LayoutTabTop * sy);
    // The tab fills to the right edge and down to the message line; a size is set only while it
    // stays positive.
    if (W - SSTab1->Left() > 0)
        SSTab1->setWidth(W - SSTab1->Left());
    if (H - SSTab1->Top() - Combo1->Height() > 0)
        SSTab1->setHeight(H - SSTab1->Top() - Combo1->Height());
    Combo1->setLeft(LayoutComboLeft * sx);
    Combo1->setTop(H - Combo1->Height());
    Combo1->setWidth(LayoutComboWidth * sx);

    const double tabHeight = SSTab1->TabHeight();
    // The panel is cleared and resized, then its buffer and background are rebuilt at the new
    // width.
    Picture11->Cls();
    Picture11->Move(0, tabHeight - 1);
    Picture11->setWidth(SSTab1->Width());
    if (SSTab1->Height() - tabHeight > 0)
        Picture11->setHeight(SSTab1->Height() - tabHeight);
    PictureOut->Move(0, 0, Picture11->Width(), Picture11->Height());
    PictureOut->Cls();
    ReNewBuffer();
    ReNewBack();

    Picture4->Move(0, tabHeight - 1, SSTab1->Width(), SSTab1->Height());
    PictureTab3->Move(0, tabHeight - 1, SSTab1->Width(), SSTab1->Height());

    for (int i = 0; i < StatusIcons::Count; ++i)
        Picture8(i)->Move(StatusCellLeft[i] * sx, StatusCellTop[i] * sy, StatusCellWidth[i] * sx,
                          StatusCellHeight[i] * sy);
    for (int k = 0; k < 6; ++k) {
        korva::PictureBox *button = Picture7(k + FirstButton);
        korva::Label *caption = Label2(k);
        caption->setLeft(3);
        caption->setWidth(button->Width() - 6);
        // Captions stay centred across the button and 10 pixels below its middle.
        caption->setTop(button->Height() / 2 - caption->Height() / 2 + 10);
    }
    // Repaints the status at the new icon sizes.
    ReNewStatus();
}

// ---------------------------------------------------------- instrument panel

qint16 Form1::ReNewBuffer()
{
    // Passes straight to the instrument panel with the window's current width.
    return m_panel->ReNewBuffer(ScaleWidth());
}

void Form1::ReNewBack()
{
    m_panel->ReNewBack(ScaleWidth());
}

void Form1::PaintMain(qint16 DrawW, float FixMun, float LitPresent, qint16 penx, qint16 peny, qint16 PICMun)
{
    m_panel->PaintMain(DrawW, FixMun, LitPresent, penx, peny, PICMun);
}
