/*
 * Tests of the main window and its status icons, driven through the forms' own mouse handlers, Qt
 * mouse events and timer ticks, then checked against widget geometry, captions, picture colours
 * and the shared `DataCenter` state. The pure `StatusIcons` functions are tested apart from any
 * window: they pick each icon's picture, tooltip and visibility from a `StatusFlags` value. The
 * `Form1Test` cases cover the toolbar magnification run by `Timer1`, the control buttons that
 * write into `DataCenter::UserCommand()` or open the shutdown countdowns, and the message line
 * that `MessageHistory` feeds. They also cover the layout scaled from the design size and the
 * reset of state on unload. `UserCommand()`, `UPSReadings`, `settings()` and the form registry are
 * shared by the tests, so each case sets what it reads before acting.
 */
#include "MainWindowFixture.h"
#include "ClockDriver.h"

#include "core/CoreTexts.h"
#include "core/DataCenterReadings.h"
#include "core/Form10.h"
#include "core/Form11.h"
#include "core/MessageHistory.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/UserCommandSlot.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Form7.h"
#include "mainwindow/Language.h"
#include "mainwindow/MainWindowForms.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

// Fixture helpers that reach the main window's controls directly. They call the VB-style handlers
// with the arguments (button, shift, x, y), or they send real pointer moves.
class Form1Test : public MainWindowFixture
{
protected:
    // The main window loaded, shown and set to a plain size.
    Form1 &shown(int width = Form1::DesignWidth, int height = Form1::DesignHeight)
    {
        // `korva::form` loads the window if it is not loaded, so a test may call `shown` on a
        // fresh or a reloaded window.
        Form1 &main = korva::form<Form1>();
        main.Show();
        // Set to the normal state first, so that a minimised or maximised state does not override
        // the size set next.
        main.setState(korva::FormState::Normal);
        resize(main, width, height);
        return main;
    }

    static void resize(Form1 &main, int width, int height)
    {
        main.resize(width, height);
        // Lets the resize event and the layout it starts run, so that geometry read right after
        // reflects the new size.
        QApplication::processEvents();
    }

    // Moves the pointer onto `point` of `widget`, as the user does: a
    // pointer that is there already is first taken off.
    static void pointAt(QWidget *widget, QPoint point)
    {
        QTest::mouseMove(widget, point + QPoint(1, 1));
        QTest::mouseMove(widget, point);
    }

    static QColor centreOf(const korva::PictureBox &box)
    {
        // The middle pixel of the box's image tells which picture was drawn last. Tests compare it
        // with `colourOf` for a picture name.
        const QImage &image = box.Image();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    static void hoverButton(Form1 &main, int index)
    {
        // Button 0 means no mouse button is held. The call is a plain hover at (10, 10), inside
        // the button.
        main.Picture7(index)->onMouseMove(0, 0, 10, 10);
    }

    static void releaseButton(Form1 &main, int index, int mouseButton = korva::vbLeftButton)
    {
        // A press and a release at the same point inside the button. The release is the step that
        // acts, as `ControlButtonsActOnALeftReleaseInsideTheButtonOnly` shows.
        main.Picture7(index)->onMouseDown(mouseButton, 0, 10, 10);
        main.Picture7(index)->onMouseUp(mouseButton, 0, 10, 10);
    }
};

// -1 is the True value these flags use. Every other field keeps its default, which
// `VisibilityByLinkAndMains` shows to be the unlinked, all-clear state.
StatusFlags linkedFlags()
{
    StatusFlags f;
    f.linkOK = -1;
    return f;
}

} // namespace

TEST(StatusIcons, PictureAndTooltipByFlags)
{
    // Each tooltip text is its own field name, so a wrong field shows up by name in a failure.
    StatusTexts texts{QStringLiteral("powerOK"), QStringLiteral("powerCut"), QStringLiteral("batLow"),
                      QStringLiteral("batNotLow"), QStringLiteral("upsFail"), QStringLiteral("pass"),
                      QStringLiteral("onLine"), QStringLiteral("offLine"), QStringLiteral("bust"),
                      QStringLiteral("test"), QStringLiteral("noTest")};
    // State texts 0 to 8 become "state0" to "state8", so icon 0's tooltip shows which UPS state it
    // read.
    for (int s = 0; s < 9; ++s)
        language::StateText[s] = QStringLiteral("state%1").arg(s);

    struct Case {
        const char *what;
        std::function<void(StatusFlags &)> set;
        int icon;
        const char *picture;
        const char *tooltip;
    };
    // Icon 0 shows the UPS state: without a link it draws "disconnect" whatever the state is, and
    // states 3, 5 and 8 share the "good" picture. On icon 3 a UPS fail outranks a running test. On
    // icon 4, standby with bypass gives the "avr" picture and "bust" text, not "bypass".
    const Case cases[] = {
        {"no link", [](StatusFlags &f) { f.linkOK = 0; f.upsState = 1; }, 0, "disconnect", "state1"},
        {"charging", [](StatusFlags &f) { f.upsState = 2; }, 0, "charge", "state2"},
        {"testing", [](StatusFlags &f) { f.upsState = 3; }, 0, "good", "state3"},
        {"hot", [](StatusFlags &f) { f.upsState = 4; }, 0, "hot", "state4"},
        {"fault", [](StatusFlags &f) { f.upsState = 5; }, 0, "good", "state5"},
        {"overload", [](StatusFlags &f) { f.upsState = 6; }, 0, "overload", "state6"},
        {"battery low", [](StatusFlags &f) { f.upsState = 8; }, 0, "good", "state8"},
        {"mains", [](StatusFlags &) {}, 1, "powerok", "powerOK"},
        {"mains failed", [](StatusFlags &f) { f.utilityFail = -1; }, 1, "powerf", "powerCut"},
        {"battery", [](StatusFlags &) {}, 2, "nobatterylow", "batNotLow"},
        {"battery low", [](StatusFlags &f) { f.batteryLow = -1; }, 2, "batterylow", "batLow"},
        {"idle", [](StatusFlags &) {}, 3, "notest", "noTest"},
        {"self-test", [](StatusFlags &f) { f.testOn = -1; }, 3, "testing", "test"},
        {"fail and test", [](StatusFlags &f) { f.testOn = -1; f.upsFail = -1; }, 3, "batteryf", "upsFail"},
        {"on-line", [](StatusFlags &) {}, 4, "online", "onLine"},
        {"on-line bypass", [](StatusFlags &f) { f.bypassActive = -1; }, 4, "bypass", "pass"},
        {"standby", [](StatusFlags &f) { f.standbyType = -1; }, 4, "offline", "offLine"},
        {"standby boost", [](StatusFlags &f) { f.standbyType = -1; f.bypassActive = -1; }, 4, "avr", "bust"},
    };
    for (const Case &c : cases) {
        // Each case starts from fresh linked flags, so one case's changes never carry into the
        // next.
        StatusFlags flags = linkedFlags();
        c.set(flags);
        const StatusIcon icon = StatusIcons::icon(c.icon, flags, texts);
        EXPECT_EQ(icon.picture, QLatin1String(c.picture)) << c.what;
        EXPECT_EQ(icon.tooltip, QLatin1String(c.tooltip)) << c.what;
    }
}

TEST(StatusIcons, VisibilityByLinkAndMains)
{
    StatusFlags flags;
    // Unlinked default flags leave only icon 0, the link and state icon, visible.
    EXPECT_TRUE(StatusIcons::visible(0, flags));
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(StatusIcons::visible(i, flags)) << i;
    flags.linkOK = -1;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(StatusIcons::visible(i, flags)) << i;
    // A mains failure hides icon 4, the on-line or standby icon, while the mains icon 1 stays.
    flags.utilityFail = -1;
    EXPECT_TRUE(StatusIcons::visible(1, flags));
    EXPECT_FALSE(StatusIcons::visible(4, flags));
}

TEST_F(Form1Test, StatusIconsAndRatedValuesFollowTheReadings)
{
    Form1 &main = shown();
    // `ReNewStatus` reads `DataCenter::UPSReadings`. Before any reading it shows the disconnect
    // picture and the "0V" rating, and hides icons 1 to 4.
    main.ReNewStatus();
    EXPECT_EQ(centreOf(*main.Picture8(0)), colourOf(QStringLiteral("disconnect")));
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(main.Picture8(i)->Visible()) << i;
    EXPECT_EQ(main.Label4(0)->Caption(), QStringLiteral("0V"));
    EXPECT_EQ(main.Label4(4)->Caption(), QString());

    DataCenter::UPSReadings.LinkOK = -1;
    DataCenter::UPSReadings.StatusUtilityFail = -1;
    DataCenter::UPSReadings.StatusStandbyType = -1;
    DataCenter::UPSReadings.RatingVolt = 220;
    DataCenter::UPSReadings.RatingBattery = 12.5f;
    DataCenter::UPSReadings.RatingFreq = 50;
    DataCenter::UPSReadings.RatingCurrent = 3;
    DataCenter::UPSReadings.UPSCompany = QStringLiteral("ACME");
    main.ReNewStatus();
    EXPECT_EQ(centreOf(*main.Picture8(1)), colourOf(QStringLiteral("powerf")));
    EXPECT_TRUE(main.Picture8(3)->Visible());
    EXPECT_FALSE(main.Picture8(4)->Visible());
    EXPECT_EQ(centreOf(*main.Picture8(4)), colourOf(QStringLiteral("offline")));   // painted though hidden
    // The rated values fill `Label4(0)` to `Label4(4)` in this order: volt, current, frequency,
    // battery and maker. A fraction such as 12.5 keeps its decimal.
    EXPECT_EQ(main.Label4(0)->Caption(), QStringLiteral("220V"));
    EXPECT_EQ(main.Label4(1)->Caption(), QStringLiteral("3A"));
    EXPECT_EQ(main.Label4(2)->Caption(), QStringLiteral("50Hz"));
    EXPECT_EQ(main.Label4(3)->Caption(), QStringLiteral("12.5V"));
    EXPECT_EQ(main.Label4(4)->Caption(), QStringLiteral("ACME"));

    // The tooltip reads the flags at the moment of the move.
    main.Picture8(1)->onMouseMove(0, 0, 5, 6);
    // With the mains failed, the tip is the power-cut text, row 12.
    EXPECT_TRUE(main.Picture6->Visible());
    EXPECT_EQ(main.Label7->Caption(), QStringLiteral("R12"));
    // The tip box sits 15 pixels right of and 16 below the icon's corner, and it is 30 pixels
    // wider than its label.
    EXPECT_EQ(main.Picture6->Left(), main.Picture8(1)->Left() + 15);
    EXPECT_EQ(main.Picture6->Top(), main.Picture8(1)->Top() + 16);
    EXPECT_EQ(main.Picture6->Width(), main.Label7->Width() + 30);
}

TEST_F(Form1Test, ToolbarMagnifiesUnderThePointerAndKeepsTicking)
{
    Form1 &main = shown(1366, 705);
    // One tick at rest lays out the row, and the timer stops itself with interval 0.
    main.Timer1->fire();
    EXPECT_EQ(main.Timer1->Interval(), 0);   // the first tick settles the fresh row
    EXPECT_EQ(main.Picture1(0)->Left(), main.Width() / 15 / 2 - 144);

    pointAt(main.Picture1(8), QPoint(4, 5));
    // A hover restarts the timer at 30 ms. The tip for icon 8 is row 211, the ninth of the toolbar
    // hint rows listed in `EveryHintFitsItsTooltipInEveryLanguage`.
    EXPECT_EQ(main.Timer1->Interval(), 30);
    EXPECT_TRUE(main.Picture6->Visible());
    EXPECT_EQ(main.Label7->Caption(), QStringLiteral("R211"));
    // The tip follows the pointer: 10 pixels right and below the point (4, 5) inside the icon.
    EXPECT_EQ(main.Picture6->Left(), main.Picture1(8)->Left() + 4 + 10);
    EXPECT_EQ(main.Picture6->Top(), 5 + 10);
    // 25 ticks are enough for the sizes to reach their targets.
    for (int k = 0; k < 25; ++k)
        main.Timer1->fire();
    // After 25 ticks the hovered icon 8 is 98 pixels wide. Its left neighbours shrink with
    // distance, 68 and then 48, and icon 9 is 32.
    EXPECT_EQ(main.Picture1(8)->Width(), 98);
    EXPECT_EQ(main.Picture1(8)->Height(), 98);
    EXPECT_EQ(main.Picture1(7)->Width(), 68);
    EXPECT_EQ(main.Picture1(6)->Width(), 48);
    EXPECT_EQ(main.Picture1(9)->Width(), 32);
    // The icons stay packed edge to edge: icon 9 begins where the enlarged icon 8 ends.
    EXPECT_EQ(main.Picture1(9)->Left(), main.Picture1(8)->Left() + 98);
    EXPECT_EQ(centreOf(*main.Picture1(8)), colourOf(QStringLiteral("menupic9")));

    // Moving over the background sends the row home without stopping the timer.
    main.BackPic(1)->onMouseMove(0, 0, 300, 300);
    EXPECT_FALSE(main.Picture6->Visible());
    for (int k = 0; k < 25; ++k)
        main.Timer1->fire();
    // 34 is icon 8's resting width. The timer keeps its 30 ms interval after the row is back home.
    EXPECT_EQ(main.Picture1(8)->Width(), 34);
    EXPECT_EQ(main.Timer1->Interval(), 30);
}

namespace {

// A plain window in place of each window of the toolbar, so that a click
// on any icon shows which window it opened.
struct StandInWindows {
    // Each toolbar form number gets a factory for a plain pixel-scaled form. A click then only
    // loads a form, which `opened` can detect.
    StandInWindows()
    {
        for (int number : Form1::ToolbarForms)
            korva::forms().registerFactory(number, [number] { return new korva::Form(number, korva::ScaleMode::Pixels); });
    }
    ~StandInWindows()
    {
        // Puts an empty factory back for each number when the object goes out of scope. Copying is
        // deleted, so only one object does this.
        for (int number : Form1::ToolbarForms)
            korva::forms().registerFactory(number, {});
    }
    StandInWindows(const StandInWindows &) = delete;
    StandInWindows &operator=(const StandInWindows &) = delete;

    // The icons whose windows are open.
    static QList<int> opened()
    {
        QList<int> icons;
        // Reports icon indices, not form numbers, by mapping each index through
        // `Form1::ToolbarForms`.
        for (int i = 0; i < ToolbarDock::Icons; ++i)
            if (korva::forms().isLoaded(Form1::ToolbarForms[size_t(i)]))
                icons << i;
        return icons;
    }
};

// The icon at a point of the main window, as the user sees the row.
int iconAt(Form1 &main, QPoint point)
{
    // The search runs from the last icon down, so where two icons' rectangles both hold the point,
    // the higher index is the one returned.
    for (int i = ToolbarDock::Icons - 1; i >= 0; --i)
        if (main.Picture1(i)->geometry().contains(point))
            return i;
    return -1;
}

} // namespace

// The icons grow and slide under a still pointer. Pointing at About as it
// rests slides About away and brings the access log under the pointer:
// after every step the tip names the icon under the pointer. A click opens
// the icon under the pointer when the button went down, however the row
// has slid by the release.
TEST_F(Form1Test, TheTipAndTheClickFollowTheIconUnderAStillPointer)
{
    StandInWindows windows;
    Form1 &main = shown(1024, 705);
    // Settles the row at rest first, so the pointer's point is taken from resting geometry.
    main.Timer1->fire();   // the resting row
    const QPoint pointer = main.Picture1(9)->geometry().center();
    pointAt(&main, pointer);
    ASSERT_EQ(main.Label7->Caption(), language::MenuTipText[9]);

    // The button stays down through the loop. The window must open the icon it was pressed on,
    // however the row slides before the release.
    QTest::mousePress(main.windowHandle(), Qt::LeftButton, {}, pointer);
    QList<int> underThePointer{9};
    for (int k = 0; k < 40; ++k) {
        // After each tick the icon under the fixed point may change. The tip must name whichever
        // icon is there now.
        main.Timer1->fire();
        const int under = iconAt(main, pointer);
        ASSERT_GE(under, 0) << "step " << k;
        EXPECT_TRUE(main.Picture6->Visible()) << "step " << k;
        EXPECT_EQ(main.Label7->Caption(), language::MenuTipText[size_t(under)]) << "step " << k;
        if (underThePointer.last() != under)
            underThePointer << under;
    }
    // Over 40 ticks the point passes from About (9) to only the access log (8), and never to any
    // other icon.
    EXPECT_EQ(underThePointer, (QList<int>{9, 8}));
    QTest::mouseRelease(main.windowHandle(), Qt::LeftButton, {}, pointer);
    EXPECT_EQ(StandInWindows::opened(), QList<int>{9}) << "pressed on About";

    // Closes the About window so that the next click's result is not mixed with it.
    korva::forms().unload(Form1::ToolbarForms[9]);
    // A full click now lands on icon 8, which slid under the pointer, so its window opens.
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, pointer);
    EXPECT_EQ(StandInWindows::opened(), QList<int>{8});
    EXPECT_EQ(main.Label7->Caption(), language::MenuTipText[8]);
}

TEST_F(Form1Test, ToolbarOpensRegisteredWindowsOnly)
{
    // Real factories this time, so the result shows which numbers have a window registered.
    mainwindow::registerForms();
    Form1 &main = shown();
    // A right-button release on icon 9 also opens About (form 16).
    main.Picture1(9)->onMouseUp(korva::vbRightButton, 0, 3, 3);
    EXPECT_TRUE(korva::forms().isLoaded(16));
    // Checked only when no factory is registered for 15: then icon 8's click must load nothing.
    if (!korva::forms().hasFactory(15)) {
        main.Picture1(8)->onMouseUp(korva::vbLeftButton, 0, 3, 3);
        EXPECT_FALSE(korva::forms().isLoaded(15));
    }
}

TEST_F(Form1Test, ButtonFacesAndTestCommands)
{
    Form1 &main = shown();
    // Without a link the buttons send nothing (see
    // `WithoutALinkTheButtonsSayTheUpsIsNotConnected`), so the link is set on.
    DataCenter::UPSReadings.LinkOK = DataCenter::True;
    const QColor normal = colourOf(QStringLiteral("mainbutton0"));
    const QColor hover = colourOf(QStringLiteral("mainbutton1"));
    const QColor pressed = colourOf(QStringLiteral("mainbutton2"));
    hoverButton(main, 4);
    EXPECT_EQ(centreOf(*main.Picture7(4)), hover);
    EXPECT_EQ(centreOf(*main.Picture7(3)), normal);
    hoverButton(main, 5);
    // A hover on another button puts the old one back to its normal face.
    EXPECT_EQ(centreOf(*main.Picture7(4)), normal);
    main.Picture7(5)->onMouseDown(korva::vbLeftButton, 0, 3, 3);
    EXPECT_EQ(centreOf(*main.Picture7(5)), pressed);

    struct Case {
        int button;
        const char *command;
    };
    for (const Case &c : {Case{3, "T"}, Case{4, "TL"}, Case{5, "CT"}}) {
        // Seeded with "F" so each case proves that the release overwrote the command, rather than
        // finding it already there.
        DataCenter::UserCommand() = QStringLiteral("F");
        releaseButton(main, c.button);
        EXPECT_EQ(DataCenter::UserCommand(), QLatin1String(c.command)) << c.button;
        // After a release the face goes back to hover, not to normal, since the pointer is still
        // over the button.
        EXPECT_EQ(centreOf(*main.Picture7(c.button)), hover);
    }
    // The caption acts as its button.
    main.Label2(0)->onMouseUp(korva::vbLeftButton, 0, 1, 1);
    EXPECT_EQ(DataCenter::UserCommand(), QStringLiteral("T"));
}

// The control buttons, clicked the way a person does, on the button and on
// its caption: only a left-button release inside the button acts. A press
// dragged off before the release, or another mouse button, does nothing.
TEST_F(Form1Test, ControlButtonsActOnALeftReleaseInsideTheButtonOnly)
{
    Form1 &main = shown();
    DataCenter::UPSReadings.LinkOK = DataCenter::True;
    auto send = [](QWidget *widget, QEvent::Type type, Qt::MouseButton button, QPoint at) {
        // A press carries its button in the held-buttons state. A release carries none, as the
        // button has just come up.
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    auto click = [&](QWidget *widget, Qt::MouseButton button, QPoint releaseAt) {
        // Cleared first, so an empty result means this click sent nothing.
        DataCenter::UserCommand().clear();
        send(widget, QEvent::MouseButtonPress, button, QPoint(5, 5));
        send(widget, QEvent::MouseButtonRelease, button, releaseAt);
        return DataCenter::UserCommand();
    };
    QWidget *button = main.Picture7(3);
    QWidget *caption = main.Label2(0);
    // 40 pixels past the button's right edge, in the button's coordinates. The line after turns it
    // into the caption's coordinates.
    const QPoint offButton(button->width() + 40, 5);
    const QPoint offButtonFromCaption = offButton - caption->pos();
    EXPECT_EQ(click(button, Qt::LeftButton, QPoint(6, 6)), QStringLiteral("T"));
    EXPECT_EQ(click(caption, Qt::LeftButton, QPoint(6, 6)), QStringLiteral("T"));
    EXPECT_EQ(click(button, Qt::LeftButton, offButton), QString()) << "released off the button";
    EXPECT_EQ(click(caption, Qt::LeftButton, offButtonFromCaption), QString()) << "released off the button";
    EXPECT_EQ(click(button, Qt::RightButton, QPoint(6, 6)), QString());
    EXPECT_EQ(click(caption, Qt::MiddleButton, QPoint(6, 6)), QString());

    DataCenter::settings().SysShuntDownDelay = 5;
    // A right click, then a left press released at x = -3, just off the button's left edge.
    // Neither may open the computer shutdown countdown.
    click(main.Picture7(7), Qt::RightButton, QPoint(6, 6));
    click(main.Picture7(7), Qt::LeftButton, QPoint(-3, 6));
    EXPECT_FALSE(korva::forms().isLoaded(Form10::Number)) << "the computer shutdown starts only on a real click";
}

// Every hint of the toolbar and the status icons, in every language of the
// table the build installs, fits whole on the one line of the tooltip.
TEST_F(Form1Test, EveryHintFitsItsTooltipInEveryLanguage)
{
    ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("/database")));
    // A copy of the installed language database goes into the test folder, so that `Loadlanguage`
    // reads the real texts and not the fixture's.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_PROGRAM_DIR "/database/LangData.db"),
                            folder() + QStringLiteral("/database/LangData.db")));
    Form1 &main = shown();
    // Ten toolbar hints (icons 0 to 9 in order), then status rows 11 to 22 without 16, and rows
    // 166 to 174. That makes 10 + 11 + 9 = 30, which the assertion below checks.
    std::vector<int> hintRows{210, 262, 207, 209, 205, 206, 212, 208, 211, 270};
    for (int row = 11; row <= 22; ++row)
        if (row != 16)
            hintRows.push_back(row);
    for (int row = 166; row <= 174; ++row)
        hintRows.push_back(row);
    ASSERT_EQ(hintRows.size(), 30u);
    // Languages 0, 1 and 2, each loaded through the language form.
    for (qint16 index = 0; index < 3; ++index) {
        korva::form<Form7>().Loadlanguage(index);
        for (int row : hintRows) {
            const QString hint = language::LangText[row];
            ASSERT_FALSE(hint.isEmpty()) << "language " << index << " row " << row;
            main.Label7->setCaption(hint);
            const QFontMetricsF metrics(main.Label7->font());
            // Measured in the label's own font, the text's advance must fit the label's width. The
            // check on the next line keeps the label to one line high.
            EXPECT_LE(metrics.horizontalAdvance(hint), main.Label7->width())
                << "language " << index << " row " << row << ": " << hint.toStdString();
            EXPECT_EQ(main.Label7->height(), QFontMetrics(main.Label7->font()).height()) << "one line";
        }
    }
    // Cleared before the next test.
    korva::preferSimplifiedChinese(false);
}

// Without a link the test and UPS-shutdown buttons send nothing, keep
// nothing for a link that returns, and say so on the message line (row 281
// and the command); the computer shutdown still starts.
TEST_F(Form1Test, WithoutALinkTheButtonsSayTheUpsIsNotConnected)
{
    // Core messages take their texts from the same table as the window. The hook is cleared at the
    // end of the test.
    DataCenter::coreTexts().langText = [](int row) { return language::LangText[row]; };
    Form1 &main = shown();
    // Delays are set so that the buttons would act with a link. `LinkOK` is left unset, so there
    // is none.
    DataCenter::settings().UPSShuntDownDelay = 2;
    DataCenter::settings().SysShuntDownDelay = 5;
    struct Case {
        int button;
        const char *said;
    };
    // The action is named in the user's words, as the scheduler names it.
    for (const Case &c : {Case{3, "R281 R95"}, Case{4, "R281 R96"}, Case{5, "R281 R3"}, Case{6, "R281 R97"}}) {
        releaseButton(main, c.button);
        EXPECT_TRUE(DataCenter::UserCommand().isEmpty()) << c.button;
        EXPECT_TRUE(main.Combo1->Text().endsWith(QStringLiteral("  ") + QLatin1String(c.said)))
            << c.button << ": " << main.Combo1->Text().toStdString();
    }
    // The UPS shutdown button (6) did not open its countdown either.
    EXPECT_FALSE(korva::forms().isLoaded(Form11::Number));
    // The computer shutdown (button 7) does not depend on the link, so its countdown opens.
    releaseButton(main, 7);
    EXPECT_TRUE(korva::forms().isLoaded(Form10::Number));
    DataCenter::coreTexts() = {};
}

// A tip on show, of a toolbar icon or of a status icon, takes the new
// language's text at once when the language changes, its box sized to it.
TEST_F(Form1Test, AShownTipFollowsAChangeOfLanguage)
{
    ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("/database")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_PROGRAM_DIR "/database/LangData.db"),
                            folder() + QStringLiteral("/database/LangData.db")));
    Form1 &main = shown();
    // A click in the language chooser, which unloads itself after it.
    const auto choose = [](int language) { korva::form<Form7>().Picture1(language)->onClick(); };
    // Starts in language 0, so the tip taken next is language 0's text.
    choose(0);
    pointAt(main.Picture1(3), QPoint(4, 5));
    const QString toolbarTip = main.Label7->Caption();
    choose(1);
    EXPECT_TRUE(main.Picture6->Visible());
    // The shown tip becomes language 1's text for icon 3 without a new pointer move, and its box
    // is resized as well.
    EXPECT_EQ(main.Label7->Caption(), language::MenuTipText[3]);
    EXPECT_NE(main.Label7->Caption(), toolbarTip);
    EXPECT_EQ(main.Picture6->Width(), main.Label7->Width() + 30);

    main.Picture8(0)->onMouseMove(0, 0, 5, 6);
    const QString statusTip = main.Label7->Caption();
    choose(0);
    // A status icon's tip is re-read from the state texts for the current UPS state.
    EXPECT_EQ(main.Label7->Caption(), language::StateText[size_t(DataCenter::GetUPSState())]);
    EXPECT_NE(main.Label7->Caption(), statusTip);
    EXPECT_EQ(main.Picture6->Width(), main.Label7->Width() + 30);
}

TEST_F(Form1Test, ComputerShutdownAndCancelButtons)
{
    Form1 &main = shown();
    DataCenter::UPSReadings.LinkOK = DataCenter::True;
    DataCenter::settings().SysShuntDownDelay = 5;
    releaseButton(main, 7);
    ASSERT_TRUE(korva::forms().isLoaded(Form10::Number));
    // 5 minutes becomes 300 seconds of countdown.
    EXPECT_EQ(korva::form<Form10>().ShuntDown, 300);

    // No output voltage, as the UPS's last reply said: nothing for the UPS,
    // but the countdown closes.
    DataCenter::UpsShutdownClock().heard(CommandSlot::UpsWord{false, false});
    releaseButton(main, 8);
    EXPECT_EQ(DataCenter::UserCommand(), QString());
    EXPECT_FALSE(korva::forms().isLoaded(Form10::Number));

    DataCenter::UPSReadings.OutputVolt = 230;
    // With output on again, the same cancel sends "C" to the UPS.
    DataCenter::UpsShutdownClock().heard(CommandSlot::UpsWord{false, true});
    releaseButton(main, 8);
    EXPECT_EQ(DataCenter::UserCommand(), QStringLiteral("C"));
}

TEST_F(Form1Test, UpsShutdownButtonQueuesTheShutdownAfterTheCancel)
{
    Form1 &main = shown();
    DataCenter::settings().UPSShuntDownDelay = 2;
    DataCenter::UPSReadings.LinkOK = DataCenter::True;
    DataCenter::UPSReadings.OutputVolt = 230;
    korva::Clock::setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0)));
    {
        // The driver lives only for this block, so the clock is driven while the release handler
        // waits.
        ClockDriver clock(500);
        releaseButton(main, 6);
    }
    // The cancel "C" goes first, and the shutdown S02R9999 waits as the pending command. 2 minutes
    // makes the 120-second countdown.
    EXPECT_EQ(DataCenter::UserCommand(), QStringLiteral("C"));
    EXPECT_TRUE(korva::forms().isLoaded(Form11::Number));
    EXPECT_TRUE(Form11::CommandPending);
    EXPECT_EQ(Form11::PendingCommand, QStringLiteral("S02R9999"));
    EXPECT_EQ(Form11::UPSShuntDown, 120);
}

TEST_F(Form1Test, CancelDuringTheUpsShutdownPreparationIsNotUndone)
{
    Form1 &main = shown();
    DataCenter::settings().UPSShuntDownDelay = 2;
    DataCenter::UPSReadings.LinkOK = DataCenter::True;
    DataCenter::UPSReadings.OutputVolt = 230;
    korva::Clock::setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0)));
    // While the start waits for its first second, the user presses cancel;
    // then the clock runs on past both waits.
    bool cancelled = false;
    QTimer clock;
    // Each 5 ms tick moves the clock 500 ms. On the first tick that finds the countdown form
    // loaded, it presses cancel once.
    QObject::connect(&clock, &QTimer::timeout, [&] {
        if (!cancelled && korva::forms().isLoaded(Form11::Number)) {
            cancelled = true;
            releaseButton(main, 8);
        }
        korva::Clock::advance(500);
    });
    clock.start(5);
    releaseButton(main, 6);
    // 20 event rounds run many ticks, enough to pass both waits of the start.
    for (int k = 0; k < 20; ++k)
        QApplication::processEvents();
    clock.stop();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(DataCenter::UserCommand(), QStringLiteral("C"));
    EXPECT_FALSE(korva::forms().isLoaded(Form11::Number));
    // The queued shutdown was dropped: nothing is pending and the countdown is gone. The cancel
    // stands.
    EXPECT_FALSE(Form11::CommandPending);
}

TEST_F(Form1Test, MessageLineShowsTheTenLatestOldestFirst)
{
    Form1 &main = shown();
    MessageHistory::instance().add(QStringLiteral("one"));
    MessageHistory::instance().add(QStringLiteral("two"));
    // The list always holds 10 rows. With two messages, rows 0 to 7 are empty padding, "two" is
    // row 9 and it is selected.
    ASSERT_EQ(main.Combo1->ListCount(), 10);
    EXPECT_EQ(main.Combo1->List(0), QString());
    EXPECT_EQ(main.Combo1->List(9), QStringLiteral("two"));
    EXPECT_EQ(main.Combo1->ListIndex(), 9);

    for (int k = 3; k <= 11; ++k)
        MessageHistory::instance().add(QStringLiteral("event %1").arg(k));
    ASSERT_EQ(main.Combo1->ListCount(), 10);
    // Eleven messages keep the last ten, so "one" has dropped out and "two" is now row 0.
    EXPECT_EQ(main.Combo1->List(0), QStringLiteral("two"));
    EXPECT_EQ(main.Combo1->List(9), QStringLiteral("event 11"));
    EXPECT_EQ(main.Combo1->ListIndex(), 9);
    EXPECT_EQ(main.Combo1->Text(), QStringLiteral("event 11"));

    // A closed window is filled when it loads again.
    main.Unload();
    // Lets the unload finish before the history changes, so that the next line reaches no window.
    QApplication::processEvents();
    MessageHistory::instance().add(QStringLiteral("event 12"));
    // The reloaded window fills its list from the history, including the line added while it was
    // closed.
    EXPECT_EQ(korva::form<Form1>().Combo1->List(9), QStringLiteral("event 12"));
}

// A notice (a line the user must act on) given at start stays the line
// shown: the lines after it (the link coming up) go into the list below it.
// An event the user must see at once (a power failure) takes its place, as
// a newer notice does, and the older notice stays in the list. After ten
// newer lines a notice is gone from the list and the newest line is shown.
TEST_F(Form1Test, ANoticeStaysTheShownLineUntilTheNextNoticeOrAlarm)
{
    Form1 &main = shown();
    MessageHistory &history = MessageHistory::instance();
    history.add(QStringLiteral("Program started"));
    history.addNotice(QStringLiteral("HTTP Fail"));
    history.add(QStringLiteral("UPS connected"));
    EXPECT_EQ(main.Combo1->Text(), QStringLiteral("HTTP Fail"));
    EXPECT_EQ(main.Combo1->List(9), QStringLiteral("UPS connected"));
    history.addAlarm(QStringLiteral("Power failure"));
    EXPECT_EQ(main.Combo1->Text(), QStringLiteral("Power failure"));
    // Rows 7, 8 and 9 are now "HTTP Fail", "UPS connected" and "Power failure". The notice moved
    // up the list instead of leaving it.
    EXPECT_EQ(main.Combo1->List(7), QStringLiteral("HTTP Fail"));
    history.add(QStringLiteral("PC shutdown"));
    // An alarm does not hold the line: the next plain line is shown.
    EXPECT_EQ(main.Combo1->Text(), QStringLiteral("PC shutdown"));

    history.addNotice(QStringLiteral("Alert not sent"));
    EXPECT_EQ(main.Combo1->Text(), QStringLiteral("Alert not sent"));
    for (int k = 1; k <= 9; ++k)
        history.add(QStringLiteral("event %1").arg(k));
    // The notice plus nine events fill the ten rows with the notice at row 0, still shown. The
    // tenth event pushes it out.
    EXPECT_EQ(main.Combo1->List(0), QStringLiteral("Alert not sent"));
    EXPECT_EQ(main.Combo1->Text(), QStringLiteral("Alert not sent"));
    history.add(QStringLiteral("event 10"));
    EXPECT_EQ(main.Combo1->Text(), QStringLiteral("event 10"));
}

TEST_F(Form1Test, LayoutScalesFromTheDesignAndReturns)
{
    Form1 &main = shown();
    for (int i = 0; i < 5; ++i) {
        // At the design size, the icons sit at their design places, 56 pixels apart from y = 96.
        EXPECT_EQ(main.Picture8(i)->Left(), 16);
        EXPECT_EQ(main.Picture8(i)->Top(), 96 + 56 * i);
        EXPECT_EQ(main.Picture8(i)->Width(), 65);
        EXPECT_EQ(main.Picture8(i)->Height(), 41);
    }
    EXPECT_EQ(main.SSTab1->Left(), 100);
    EXPECT_EQ(main.SSTab1->Top(), 65);

    resize(main, 1366, 705);
    EXPECT_EQ(main.BackPic(1)->Width(), 1366);
    // Scale factors here: 1366 / 764 = 1.788 across and 705 / 507 = 1.391 down.
    EXPECT_EQ(main.SSTab1->Left(), 179);            // 100 * 1366 / 764
    EXPECT_EQ(main.SSTab1->Top(), 90);              // 65 * 705 / 507
    EXPECT_EQ(main.SSTab1->Width(), 1366 - 179);
    // The message line is fixed to the bottom edge, and the tab control fills the space down to
    // it.
    EXPECT_EQ(main.Combo1->Top() + main.Combo1->Height(), 705);
    EXPECT_EQ(main.SSTab1->Top() + main.SSTab1->Height(), main.Combo1->Top());
    EXPECT_EQ(main.Picture8(2)->Left(), 29);        // 16 * 1366 / 764 = 28.6
    EXPECT_EQ(main.Picture8(2)->Top(), 289);        // 208 * 705 / 507 = 289.2
    EXPECT_EQ(main.Picture8(2)->Width(), 116);      // 65 * 1.788
    EXPECT_EQ(main.Picture8(2)->Height(), 57);      // 41 * 1.391
    EXPECT_EQ(main.Picture11->Width(), main.SSTab1->Width());
    EXPECT_EQ(main.Picture11->Top(), main.SSTab1->TabHeight() - 1);
    EXPECT_EQ(main.Picture11->Height(), main.SSTab1->Height() - main.SSTab1->TabHeight());
    EXPECT_EQ(main.PictureOut->Width(), main.Picture11->Width());
    EXPECT_EQ(main.Picture4->Height(), main.SSTab1->Height());
    // The caption is centred on a 67-pixel band and moved 10 down, rounded the VB way by `CInt`.
    EXPECT_EQ(main.Label2(0)->Top(), korva::vb::CInt(67 / 2.0 - main.Label2(0)->Height() / 2 + 10));

    resize(main, Form1::DesignWidth, Form1::DesignHeight);
    // Back at the design size, 96 + 56 × 4 = 320 comes back exactly, with no rounding left over
    // from the scaled layout.
    EXPECT_EQ(main.Picture8(4)->Top(), 320);
    EXPECT_EQ(main.SSTab1->Left(), 100);
    EXPECT_EQ(main.Combo1->Left(), 100);
    // 764 - 100 = 664: the message line runs from the tab's left to the right edge.
    EXPECT_EQ(main.Combo1->Width(), 664);
}

TEST_F(Form1Test, SizeClassFollowsTheWindowWidth)
{
    Form1 &main = shown();
    // The bounds are 780 and 1024: below 780 the class is 1, from 780 to 1023 it is 2, and from
    // 1024 up it is 3.
    for (const auto &[width, sizeClass] : {std::pair{779, 1}, {780, 2}, {1023, 2}, {1024, 3}}) {
        resize(main, width, 600);
        EXPECT_EQ(main.panel().lastSizeClass(), sizeClass) << width;
    }
}

TEST_F(Form1Test, SearchPanelShowsProgressAndDragsWithTheLeftButtonOnly)
{
    // A 372 × 28 bar picture for the panel to draw its progress with.
    writePicture(QStringLiteral("searchbar"), QSize(372, 28), QStringLiteral(".png"));
    const PortSearch::Panel panel = Form1::SearchPanel();
    // Showing the panel loads and shows the main window if needed.
    panel.show();
    Form1 &main = korva::form<Form1>();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.Picture9->Visible());
    panel.setCaption(QStringLiteral("USB"));
    EXPECT_EQ(main.Label5->Caption(), QStringLiteral("USB"));
    panel.draw(50);
    // At 50 the bar covers about half of its 372 pixels past the 27-pixel offset. So x = 127 is
    // bar and x = 227, beyond 27 + 186 = 213, is not.
    EXPECT_EQ(main.Picture9->Image().pixelColor(27 + 100, 27 + 10), colourOf(QStringLiteral("searchbar")));
    EXPECT_NE(main.Picture9->Image().pixelColor(27 + 200, 27 + 10), colourOf(QStringLiteral("searchbar")));

    const double left = main.Picture9->Left();
    const double top = main.Picture9->Top();
    main.Picture9->onMouseDown(korva::vbLeftButton, 0, 10.4f, 10.6f);
    // A move with two buttons held does not drag. Only the left button alone does.
    main.Picture9->onMouseMove(korva::vbLeftButton | korva::vbRightButton, 0, 40, 40);
    EXPECT_EQ(main.Picture9->Left(), left);
    main.Picture9->onMouseMove(korva::vbLeftButton, 0, 30, 25);
    // From the press at (10.4, 10.6), the move to (30, 25) drags the panel by whole pixels: 20
    // across and 14 down.
    EXPECT_EQ(main.Picture9->Left(), left + 20);
    EXPECT_EQ(main.Picture9->Top(), top + 14);
    panel.hide();
    EXPECT_FALSE(main.Picture9->Visible());
}

TEST_F(Form1Test, UnloadStopsTimersAndReloadStartsFresh)
{
    Form1 &main = shown();
    // A hover on toolbar icon 3 starts `Timer4` at 150 ms.
    main.Picture1(3)->onMouseMove(0, 0, 4, 4);
    EXPECT_TRUE(korva::forms().FormOpen(1));
    EXPECT_EQ(main.Timer4->Interval(), 150);
    main.Unload();
    EXPECT_FALSE(korva::forms().FormOpen(1));
    QApplication::processEvents();
    Form1 &again = korva::form<Form1>();
    // After the reload, icon 3's target is the resting 32 again, not the target set by the earlier
    // hover.
    EXPECT_EQ(again.toolbar().target(3), 32);
    EXPECT_EQ(again.Caption(), Program::AppName);
    // Captions are set again from the language texts when the window loads.
    EXPECT_EQ(again.SSTab1->TabCaption(0), QStringLiteral("R7"));
    EXPECT_EQ(again.Label2(5)->Caption(), QStringLiteral("R6"));
    EXPECT_EQ(again.Label3(6)->Caption(), QStringLiteral("R33"));
    EXPECT_EQ(again.OnLineStr, QStringLiteral("R18"));
}
