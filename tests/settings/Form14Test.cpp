// The settings window over the real controller and config.kvx: loading,
// the key rules, the checks of OK (each refusal with its message and focus,
// and nothing stored or switched before every check passed), the save, and
// a failed save.

#include "SettingsTestSupport.h"
#include "../core/EventsFixture.h"
#include "UpsSimProcess.h"

#include "core/DataCenterConfig.h"
#include "core/DataCenterCountdowns.h"
#include "core/DataCenterReadings.h"
#include "core/Form12.h"
#include "core/Settings.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/forms/FormRegistry.h"
#include "mainwindow/Form1.h"
#include "settings/Form14.h"
#include "settings/Form5.h"
#include "settings/Form9.h"
#include "settings/SettingsForms.h"
#include "settings/SettingsPictures.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <functional>
#include <map>
#include <optional>
#include <utility>

using settingstest::row;

namespace {

class Form14Test : public settingstest::ControllerFixture
{
protected:
    Form14 &open()
    {
        Form14 &window = korva::form<Form14>();
        settingstest::showAndActivate(window);
        return window;
    }
    static qint16 connectPort() { return korva::form<Form12>().ConnectPort; }
    // Serial port `port` offered by the port box: its device is a file of
    // the program folder.
    void offerPort(int port, const QString &device)
    {
        program.writeFile(device, "");
        program.mapPort(port, QDir(program.folder()).filePath(device));
    }

    korva::MsgBoxRecorder boxes;
};

// The box stands whole where the rows show, above the OK bar.
bool inView(Form14 &window, const QWidget *box)
{
    const QRect shown(box->mapTo(&window, QPoint(0, 0)), box->size());
    return shown.top() >= 0 && shown.bottom() < window.Picture7->y();
}

// One OK: what the test puts into the boxes, then the message shown (none
// when empty), the box with the focus after a refusal (when one is named),
// whether the window closed, the link port, and the lines of config.kvx
// that changed (line number, text).
struct OkCase {
    const char *name;
    std::function<void(Form14 &)> edit;
    QString message;
    std::function<korva::TextBox *(Form14 &)> focus;
    bool closes;
    qint16 port;
    std::map<int, QString> changedLines;
};

void PrintTo(const OkCase &c, std::ostream *os)
{
    *os << c.name;
}

class Form14OkTest : public Form14Test, public ::testing::WithParamInterface<OkCase>
{
};

korva::TextBox *box2(Form14 &w, int index)
{
    return w.Text2(index);
}

void passwords(Form14 &w, int first, int second, const QString &a, const QString &b)
{
    w.Text2(first)->setText(a);
    w.Text2(second)->setText(b);
}

const QString Long63(63, QLatin1Char('x'));
const QString Long64(64, QLatin1Char('x'));

const OkCase OkCases[] = {
    {"LoginPairDiffersInCase", [](Form14 &w) { passwords(w, 0, 1, "Secret", "secret"); }, row(244),
     [](Form14 &w) { return box2(w, 1); }, false, 0, {}},
    {"ControlPairDiffers", [](Form14 &w) { passwords(w, 3, 2, "abc", "abd"); }, row(245),
     [](Form14 &w) { return box2(w, 3); }, false, 0, {}},
    {"LoginOfTwo", [](Form14 &w) { passwords(w, 0, 1, "ab", "ab"); }, row(295),
     [](Form14 &w) { return box2(w, 1); }, false, 0, {}},
    {"LoginOf64", [](Form14 &w) { passwords(w, 0, 1, Long64, Long64); }, row(274),
     [](Form14 &w) { return box2(w, 1); }, false, 0, {}},
    {"ControlOutsideAscii", [](Form14 &w) { passwords(w, 3, 2, "pässwort", "pässwort"); }, row(274),
     [](Form14 &w) { return box2(w, 3); }, false, 0, {}},
    {"DelaysFiveAndFive", [](Form14 &w) { w.Text2(5)->setText("5"); }, row(290),
     [](Form14 &w) { return box2(w, 4); }, false, 0, {}},
    {"EmptyTimeSwitchedOn",
     [](Form14 &w) {
         w.Check3(1)->setValue(1);
         w.Text2(7)->setText("");
     },
     row(300), [](Form14 &w) { return box2(w, 7); }, false, 0, {}},
    {"BatteryLowTimesEqualBothOn",
     [](Form14 &w) {
         w.Check3(2)->setValue(1);
         w.Check3(3)->setValue(1);
         w.Text2(8)->setText("2");
     },
     row(292), [](Form14 &w) { return box2(w, 9); }, false, 0, {}},
    // A rule about a shutdown time holds only while its switch is on.
    {"TimesSwitchedOffMayBeEmpty",
     [](Form14 &w) {
         for (int i = 6; i <= 9; ++i)
             w.Text2(i)->setText("");
         w.Text1->setText("2000");
     },
     row(247), {}, true, 800, {{2, "800"}, {6, "2000"}, {49, "0"}, {50, "0"}, {51, "0"}, {52, "0"}}},
    {"ComputerLaterThanUpsWhileTheUpsTimeIsOff",
     [](Form14 &w) {
         w.Check3(0)->setValue(1);
         w.Text2(6)->setText("20");
     },
     QString(), {}, true, 800, {{2, "800"}, {49, "20"}, {53, "TFFFF"}}},
    {"WebPort9999", [](Form14 &w) { w.Text1->setText("9999"); }, row(294), {}, false, 0, {}},
    // Every change waits for the last check: the new password, the port
    // and the network switch are not taken when the web port is refused.
    {"RefusedOkKeepsNothing",
     [](Form14 &w) {
         passwords(w, 0, 1, "newpass", "newpass");
         w.Combo1->setText("usb");
         w.Check1->setValue(0);
         w.Text1->setText("9999");
     },
     row(294), {}, false, 0, {}},
    {"LoginOf63AndDelaysFiveAndSix",
     [](Form14 &w) {
         passwords(w, 0, 1, Long63, Long63);
         w.Text2(5)->setText("6");
     },
     QString(), {}, true, 800, {{2, "800"}, {4, "6"}, {8, Long63}}},
    {"WebPort9998", [](Form14 &w) { w.Text1->setText("9998"); }, row(247), {}, true, 800, {{2, "800"}, {6, "9998"}}},
    {"NewControlPasswordAndSwitchesOff",
     [](Form14 &w) {
         passwords(w, 3, 2, "c0ntrol pw", "c0ntrol pw");
         w.Check1->setValue(0);
         w.Check3(2)->setValue(1);
         w.Option2->setValue(true);
     },
     row(247), {}, true, 800, {{2, "800"}, {5, "F"}, {7, "F"}, {9, "c0ntrol pw"}, {53, "FFTFF"}}},
};

} // namespace

TEST_P(Form14OkTest, ChecksThenStoresSwitchesAndSaves)
{
    const OkCase &c = GetParam();
    const DataCenter::Settings before = DataCenter::settings();
    Form14 &window = open();
    c.edit(window);
    window.Picture6->onClick();

    EXPECT_EQ(boxes.prompts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    EXPECT_EQ(connectPort(), c.port);
    QStringList expected = savedLines;
    for (const auto &[line, text] : c.changedLines)
        expected[line - 1] = text;
    EXPECT_EQ(configLines(), expected);
    EXPECT_EQ(korva::forms().isLoaded(Form14::Number), !c.closes);
    if (!c.closes) {
        EXPECT_EQ(DataCenter::settings().LoginPassword, before.LoginPassword);
        EXPECT_EQ(DataCenter::settings().NetworkOn, before.NetworkOn);
        if (c.focus) {
            korva::TextBox *box = c.focus(window);
            EXPECT_EQ(window.focusWidget(), box);
            EXPECT_EQ(box->selectedText(), box->text());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, Form14OkTest, ::testing::ValuesIn(OkCases),
                         [](const ::testing::TestParamInfo<OkCase> &info) { return std::string(info.param.name); });

TEST_F(Form14Test, LoadShowsTheStoredSettingsWhole)
{
    QDir folder(program.folder());
    program.writeFile(QStringLiteral("ttyS1"), "");
    program.writeFile(QStringLiteral("rfcomm0"), "");
    program.mapPort(2, folder.filePath(QStringLiteral("ttyS1")));
    program.mapPort(7, folder.filePath(QStringLiteral("rfcomm0")));
    korva::form<Form12>().SetPort(5);
    DataCenter::settings().BatLowSysTime = 150;

    Form14 &window = open();
    EXPECT_EQ(window.Combo1->ListCount(), 2);
    EXPECT_EQ(window.Combo1->List(0), "USB");
    EXPECT_EQ(window.Combo1->List(1), "COM2");
    EXPECT_EQ(window.Combo1->Text(), "COM5");   // a port without an item stays as text
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(window.Text2(i)->Text(), Form14::PasswordShown);
    EXPECT_EQ(window.Text2(9)->Text(), "150");
    EXPECT_EQ(window.Text1->Text(), "1888");
    EXPECT_EQ(window.Check1->Value(), 1);
    EXPECT_TRUE(window.Option1->Value());
    EXPECT_FALSE(window.Picture12(8)->isVisible());   // no temperature reported
    EXPECT_EQ(window.Label1(26)->Caption(), row(313));
    EXPECT_EQ(window.Caption(), row(262));
    EXPECT_FALSE(window.WebChanged);

    // An untouched OK keeps every value as it was stored.
    window.Picture6->onClick();
    EXPECT_TRUE(boxes.prompts().isEmpty());
    EXPECT_EQ(connectPort(), 5);
    QStringList expected = savedLines;
    expected[2 - 1] = "5";
    expected[51 - 1] = "150";
    EXPECT_EQ(configLines(), expected);
}

// What a new installation starts with passes OK unchanged but for the web
// port.
TEST_F(Form14Test, FirstRunDefaultsPassEveryRule)
{
    DataCenter::Settings defaults;
    ASSERT_EQ(DataCenter::ReadConfigFile(program.path(QStringLiteral("missing.kvx")), defaults, {}),
              DataCenter::ConfigRead::Missing);
    boxes.clear();
    DataCenter::settings() = defaults;
    Form14 &window = open();
    window.Text1->setText("2000");
    window.Picture6->onClick();
    EXPECT_EQ(boxes.prompts(), QStringList{row(247)});
    EXPECT_FALSE(korva::forms().isLoaded(Form14::Number));
    EXPECT_EQ(DataCenter::settings().WebPort, 2000);
}

// The UPS's shutdown command carries two digits of minutes: OK refuses a
// longer UPS time with the core's own limit, box by box, also one whose
// switch is off (the core refuses it at every start).
TEST_F(Form14Test, UpsTimesTheCoreRefusesAreRefused)
{
    DataCenter::Settings &s = DataCenter::settings();
    s.UPSShuntDownDelay = 150;
    s.PowerFailUPSTime = 150;
    s.PowerFailUPSOn = true;
    s.BatLowUPSTime = 200;
    Form14 &window = open();
    const QString message = row(284) + QStringLiteral(" ") + QString::number(DataCenter::MaxUPSShutdownMinutes);
    for (int box : {5, 7, 8}) {
        boxes.clear();
        window.Picture6->onClick();
        EXPECT_EQ(boxes.prompts(), QStringList{message}) << box;
        EXPECT_EQ(window.focusWidget(), window.Text2(box)) << box;
        // Boxes 7 and 8 stand below the OK bar until the refusal scrolls.
        EXPECT_TRUE(inView(window, window.Text2(box))) << box;
        QTest::keyClicks(window.Text2(box), QStringLiteral("99"));
    }
    boxes.clear();
    window.Picture6->onClick();
    EXPECT_TRUE(boxes.prompts().isEmpty());
    EXPECT_FALSE(korva::forms().isLoaded(Form14::Number));
    for (int line : {4, 50, 52})
        EXPECT_EQ(configLines().value(line - 1), "99") << line;
}

// A typed port becomes the link's port only when it names one the box
// offers; anything else is refused with the ports to choose from, the box
// scrolled into view and selected, and nothing switched or saved.
TEST_F(Form14Test, OkTakesOnlyAPortTheBoxOffers)
{
    offerPort(1, QStringLiteral("ttyS0"));
    offerPort(12, QStringLiteral("ttyUSB7"));
    const QString refusal = row(283) + QStringLiteral(" USB, COM1, COM12");
    const std::pair<const char *, qint16> typed[] = {
        {"1889", 0}, {"xyz5", 0}, {"COM", 0}, {"COM9", 0}, {"COM1x", 0}, {"", 0}, {" com12 ", 12}, {"USB", 800},
    };
    for (const auto &[text, port] : typed) {
        boxes.clear();
        Form14 &window = open();
        window.VScroll1->setValue(window.VScroll1->Max());
        window.Combo1->setText(QString::fromLatin1(text));
        window.Picture6->onClick();
        if (port == 0) {
            EXPECT_EQ(boxes.prompts(), QStringList{refusal}) << text;
            ASSERT_TRUE(korva::forms().isLoaded(Form14::Number)) << text;
            EXPECT_TRUE(window.Combo1->hasFocus()) << text;
            EXPECT_EQ(window.Combo1->lineEdit()->selectedText(), window.Combo1->Text()) << text;
            EXPECT_TRUE(inView(window, window.Combo1)) << text;
            EXPECT_EQ(connectPort(), 0) << text;
            EXPECT_EQ(configLines(), savedLines) << text;
            korva::forms().unload(Form14::Number);
            continue;
        }
        EXPECT_TRUE(boxes.prompts().isEmpty()) << text;
        EXPECT_FALSE(korva::forms().isLoaded(Form14::Number)) << text;
        EXPECT_EQ(connectPort(), port) << text;
        EXPECT_EQ(configLines().value(2 - 1), QString::number(port)) << text;
    }
}

// The wheel scrolls the rows wherever the pointer stands on them; over the
// port box too, which keeps its port.
TEST_F(Form14Test, TheWheelScrollsTheRows)
{
    offerPort(1, QStringLiteral("ttyS0"));
    Form14 &window = open();
    // A wheel turned by the user: Qt passes it to the containers of a
    // widget that leaves it unused.
    const auto wheel = [](QWidget *over, int delta) {
        QWheelEvent event(QPointF(2, 2), over->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(over, &event);
    };
    // One notch moves the rows by a row.
    const int row = window.RowTop[1] - window.RowTop[0];
    int value = window.VScroll1->Value();
    const QList<QWidget *> places{window.Picture12(3), window.Text2(0), window.Check1, window.Combo1->lineEdit(),
                                  window.VScroll1, &window};
    for (QWidget *over : places) {
        wheel(over, -120);
        EXPECT_EQ(window.VScroll1->Value(), value + row) << over->objectName().toStdString();
        value = window.VScroll1->Value();
        EXPECT_EQ(window.Picture12(0)->Top(), window.RowTop[0] - value);
    }
    EXPECT_EQ(window.Combo1->Text(), "USB");
    // At the end of its way the bar takes no more; back up it goes.
    window.VScroll1->setValue(window.VScroll1->Max());
    wheel(window.Combo1->lineEdit(), -120);
    EXPECT_EQ(window.VScroll1->Value(), window.VScroll1->Max());
    EXPECT_EQ(window.Combo1->Text(), "USB");
    wheel(window.Text2(9), 120);
    EXPECT_LT(window.VScroll1->Value(), window.VScroll1->Max());
}

TEST_F(Form14Test, TemperatureRowFollowsTheUps)
{
    DataCenter::UPSReadings.HasTemperature = DataCenter::True;
    Form14 &window = open();
    EXPECT_TRUE(window.Picture12(8)->isVisible());
}

TEST_F(Form14Test, KeyRulesCutTypedInputOnly)
{
    Form14 &window = open();
    EXPECT_EQ(window.Combo1->ListCount(), 1);   // no serial port: "USB" alone
    struct Keys {
        korva::TextBox *box;
        const char *start;
        const char *typed;
        const char *result;
    };
    const Keys table[] = {
        {window.Text2(4), "5", "23", "23"},   {window.Text2(4), "", "1x2", "12"},
        {window.Text2(9), "", "007", "07"},   {window.Text2(0), "", "a b&", "a b&"},
        {window.Text1, "1888", "5", "8885"},  {window.Text1, "", "8080", "8080"},
        {window.Text1, "", "12a-3", "123"},
    };
    for (const Keys &k : table) {
        k.box->setText(QString::fromLatin1(k.start));
        if (k.box != window.Text1) {
            EXPECT_FALSE(window.WebChanged) << k.typed;
        }
        k.box->setFocus();
        QTest::keyClicks(k.box, QString::fromLatin1(k.typed));
        EXPECT_EQ(k.box->Text(), QString::fromLatin1(k.result)) << k.start << " + " << k.typed;
    }
    EXPECT_TRUE(window.WebChanged);
    QTest::keyClick(window.Text1, Qt::Key_Backspace);
    EXPECT_EQ(window.Text1->Text(), "12");
}

// The usual editing keys work in the number and time boxes: typing over a
// selection replaces it, whether it was made by Ctrl+A, Shift and the
// arrows, Home or End, and a paste brings its digits. A click at the start
// of the web port, Ctrl+A and 1894 give 1894.
TEST_F(Form14Test, EditingKeysWorkInTheNumberAndTimeBoxes)
{
    Form14 &window = open();
    const auto ctrl = [](QWidget *box, Qt::Key key) { QTest::keyClick(box, key, Qt::ControlModifier); };
    const auto shift = [](QWidget *box, Qt::Key key) { QTest::keyClick(box, key, Qt::ShiftModifier); };
    struct Edit {
        const char *what;
        korva::TextBox *box;
        const char *start;
        std::function<void(korva::TextBox *)> keys;
        const char *typed;
        const char *result;
    };
    const Edit edits[] = {
        {"select all", window.Text1, "1888", [&](korva::TextBox *b) { ctrl(b, Qt::Key_A); }, "1894", "1894"},
        {"shift and left", window.Text2(4), "15",
         [&](korva::TextBox *b) {
             QTest::keyClick(b, Qt::Key_End);
             shift(b, Qt::Key_Left);
         },
         "2", "12"},
        {"home, shift and end", window.Text2(9), "30",
         [&](korva::TextBox *b) {
             QTest::keyClick(b, Qt::Key_Home);
             shift(b, Qt::Key_End);
         },
         "5", "5"},
        {"cut and paste", window.Text1, "1888",
         [&](korva::TextBox *b) {
             ctrl(b, Qt::Key_A);
             ctrl(b, Qt::Key_X);
             QApplication::clipboard()->setText(QStringLiteral("port 2000"));
             ctrl(b, Qt::Key_V);
         },
         "", "2000"},
        {"copy", window.Text2(5), "45",
         [&](korva::TextBox *b) {
             ctrl(b, Qt::Key_A);
             ctrl(b, Qt::Key_C);
             QTest::keyClick(b, Qt::Key_End);
             ctrl(b, Qt::Key_V);
         },
         "", "45"},
        {"a full box without a selection keeps its last digits", window.Text1, "1888",
         [&](korva::TextBox *b) { QTest::keyClick(b, Qt::Key_End); }, "5", "8885"},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        e.box->setText(QString::fromLatin1(e.start));
        QTest::mouseClick(e.box, Qt::LeftButton, {}, QPoint(2, e.box->height() / 2));
        ASSERT_EQ(e.box->SelStart(), 0);
        e.keys(e.box);
        QTest::keyClicks(e.box, QString::fromLatin1(e.typed));
        EXPECT_EQ(e.box->Text(), QString::fromLatin1(e.result));
    }
}

TEST_F(Form14Test, NetworkSwitchCountsAsAWebChange)
{
    Form14 &window = open();
    QTest::mouseClick(window.Check1, Qt::LeftButton);
    EXPECT_TRUE(window.WebChanged);
}

TEST_F(Form14Test, RowsScrollUnderTheOkBarAndTheWidthHolds)
{
    Form14 &window = open();
    EXPECT_EQ(window.VScroll1->Min(), 1);
    EXPECT_EQ(window.VScroll1->Max(), 400);   // rows 0 to 12 apart, after the first resize
    EXPECT_EQ(window.Picture12(0)->Top(), window.RowTop[0] - 1);
    window.VScroll1->setValue(101);
    for (int i = 0; i < Form14::RowCount; ++i)
        EXPECT_EQ(window.Picture12(i)->Top(), window.RowTop[i] - 101) << i;

    const int width = window.width();
    const int height = window.height() + 60;
    window.resize(width + 80, height);
    QTRY_COMPARE(window.height(), height);
    EXPECT_EQ(window.width(), width);
    EXPECT_EQ(window.Picture7->Top(), window.ScaleHeight() - window.Picture7->Height());
    EXPECT_EQ(window.VScroll1->Height(), window.ScaleHeight() - window.Picture7->Height());
}

TEST_F(Form14Test, FailedSaveIsToldAndTheWindowStays)
{
    ASSERT_TRUE(QFile::remove(program.path(QStringLiteral("config.kvx"))));
    ASSERT_TRUE(QDir(program.folder()).mkdir(QStringLiteral("config.kvx")));
    Form14 &window = open();
    window.Text1->setText("2000");
    window.Picture6->onClick();

    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_TRUE(boxes.prompts()[0].startsWith(row(273) + "\n")) << boxes.prompts()[0].toStdString();
    EXPECT_GT(boxes.prompts()[0].size(), row(273).size() + 1);   // and the reason
    EXPECT_TRUE(korva::forms().isLoaded(Form14::Number));
    EXPECT_EQ(DataCenter::settings().WebPort, 2000);   // held for this run
}

namespace {

// The port search behind the search button: the program clock runs fast
// through the USB phase, then at its own pace for the serial ports, where
// a real UPS's replies set the pace.
class Form14SearchTest : public Form14Test
{
protected:
    void SetUp() override
    {
        Form14Test::SetUp();
        // Button faces in colour, so that a greyed face shows.
        for (const char *face : {SettingsPictures::SearchFace[0], SettingsPictures::SettingsOkFace}) {
            QImage picture(SettingsPictures::SearchFaceSize, QImage::Format_RGB32);
            picture.fill(QColor(230, 120, 20));
            const QString path = QString::fromLatin1(face).mid(1).replace(QLatin1Char('\\'), QLatin1Char('/'));
            ASSERT_TRUE(picture.save(program.path(path)));
        }
        onSearchCaption = [this](const QString &caption) {
            if (caption.startsWith(QLatin1String("COM")) && fastClock) {
                fastClock.reset();
                korva::Clock::useSystem();
            }
            if (duringSearch)
                std::exchange(duringSearch, {})(caption);
        };
    }
    void TearDown() override
    {
        fastClock.reset();
        korva::Clock::useSystem();
        Form14Test::TearDown();
    }
    void search(Form14 &window)
    {
        fastClock.emplace(200);
        QTest::mouseClick(window.Picture1(0), Qt::LeftButton);
        ASSERT_TRUE(waitFor([this] { return searchEnded; }, 3 * GenerousWaitMs));
    }

    // A picture button looks usable: a white caption on its face in colour.
    static bool looksUsable(korva::PictureBox &button, const korva::Label &caption)
    {
        const QImage &face = button.Image();
        return caption.ForeColor() == QColor(Qt::white) && face.pixelColor(face.width() / 2, 2).saturation() > 0;
    }

    std::optional<ClockDriver> fastClock;
    // Runs once, at the search's first caption.
    std::function<void(const QString &)> duringSearch;
};

} // namespace

TEST_F(Form14SearchTest, FoundPortIsSwitchedToAndShownButNotSaved)
{
    korva::testing::UpsSimProcess sim;
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    program.mapPort(5, sim.devicePath());
    Form14 &window = open();
    // Where no window manager places it: over the main window's top left
    // corner.
    window.move(0, 0);
    // The search shows its progress on the main window; the settings window
    // stays in front of it, clear of the progress panel.
    onSearchShow = [] { Form1::SearchPanel().show(); };
    bool okEnabled = true, searchEnabled = true, mainShown = false, inFront = false, panelInSight = false;
    duringSearch = [&](const QString &) {
        okEnabled = window.Picture6->isEnabled();
        searchEnabled = window.Picture1(0)->isEnabled();
        window.Picture6->onClick();   // OK meanwhile does nothing
    };
    const auto fast = std::exchange(onSearchCaption, {});
    onSearchCaption = [&](const QString &caption) {
        fast(caption);
        if (caption == QLatin1String("COM1")) {
            mainShown = korva::forms().isLoaded(Form1::Number) && korva::form<Form1>().isVisible();
            inFront = QApplication::activeWindow() == &window;
            const korva::PictureBox &panel = *korva::form<Form1>().Picture9;
            const QRect shown(panel.mapToGlobal(QPoint(0, 0)), panel.size());
            panelInSight = panel.isVisible() && !shown.intersects(window.frameGeometry())
                           && korva::form<Form1>().geometry().contains(shown);
        }
    };
    search(window);

    EXPECT_FALSE(okEnabled);
    EXPECT_FALSE(searchEnabled);
    EXPECT_TRUE(mainShown);
    EXPECT_TRUE(inFront);
    EXPECT_TRUE(panelInSight);
    EXPECT_TRUE(window.Picture6->isEnabled());
    EXPECT_TRUE(looksUsable(*window.Picture1(0), *window.Label2));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Combo1->Text(), "COM5");
    EXPECT_EQ(connectPort(), 5);
    EXPECT_TRUE(boxes.prompts().isEmpty());
    EXPECT_EQ(configLines(), savedLines);
}

TEST_F(Form14SearchTest, NothingFoundIsToldWithAnEmptyTitle)
{
    Form14 &window = open();
    search(window);
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_EQ(boxes.entries()[0].prompt, row(246));
    EXPECT_EQ(boxes.entries()[0].title, QString());
    EXPECT_EQ(window.Combo1->Text(), "USB");
    EXPECT_EQ(connectPort(), 0);
    EXPECT_EQ(searchCaptions.last(), "COM16");
}

TEST_F(Form14SearchTest, WindowClosedDuringTheSearchIsLeftAlone)
{
    korva::testing::UpsSimProcess sim;
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    program.mapPort(5, sim.devicePath());
    Form14 &window = open();
    duringSearch = [&](const QString &) { window.close(); };
    search(window);
    QApplication::processEvents();

    EXPECT_FALSE(korva::forms().isLoaded(Form14::Number));
    EXPECT_TRUE(boxes.prompts().isEmpty());
    EXPECT_EQ(connectPort(), 0);   // the port found is not switched to
    EXPECT_EQ(configLines(), savedLines);
}

// A search outlives the window that started it: a window opened meanwhile
// cannot start another (which would find nothing at once) and gets the
// running search's result.
TEST_F(Form14SearchTest, AWindowOpenedDuringASearchWaitsForItsResult)
{
    korva::testing::UpsSimProcess sim;
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    program.mapPort(5, sim.devicePath());
    Form14 &first = open();
    bool findEnabled = true, okEnabled = true, findLooksUsable = true, okLooksUsable = true;
    duringSearch = [&](const QString &) {
        first.close();
        Form14 &second = open();
        findEnabled = second.Picture1(0)->isEnabled();
        okEnabled = second.Picture6->isEnabled();
        findLooksUsable = looksUsable(*second.Picture1(0), *second.Label2);
        okLooksUsable = looksUsable(*second.Picture6, *second.Label3);
        QTest::mouseClick(second.Picture1(0), Qt::LeftButton);
        QTest::mouseClick(second.Label2, Qt::LeftButton);
    };
    search(first);

    EXPECT_FALSE(findEnabled);
    EXPECT_FALSE(okEnabled);
    EXPECT_FALSE(findLooksUsable);
    EXPECT_FALSE(okLooksUsable);
    ASSERT_TRUE(korva::forms().isLoaded(Form14::Number));
    Form14 &second = korva::form<Form14>();
    EXPECT_TRUE(second.isVisible());
    EXPECT_TRUE(second.Picture1(0)->isEnabled());
    EXPECT_TRUE(second.Picture6->isEnabled());
    EXPECT_TRUE(looksUsable(*second.Picture1(0), *second.Label2));
    EXPECT_TRUE(looksUsable(*second.Picture6, *second.Label3));
    EXPECT_EQ(second.Combo1->Text(), "COM5");
    EXPECT_EQ(connectPort(), 5);
    EXPECT_TRUE(boxes.prompts().isEmpty());
    EXPECT_EQ(searchCaptions.count("USB"), 1);   // one search ran
}

TEST_F(Form14Test, ToolbarOpensTheThreeWindows)
{
    settings::registerForms();
    Form1 &main = korva::form<Form1>();
    settingstest::showAndActivate(main);
    const std::pair<int, int> icons[] = {{1, Form14::Number}, {6, Form9::Number}, {7, Form5::Number}};
    for (const auto &[icon, number] : icons) {
        main.Picture1(icon)->onMouseUp(korva::vbLeftButton, 0, 10, 10);
        ASSERT_TRUE(korva::forms().isLoaded(number)) << icon;
        EXPECT_TRUE(korva::forms().form(number).isVisible()) << icon;
    }
}
