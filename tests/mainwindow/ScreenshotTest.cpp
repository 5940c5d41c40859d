// Renders the main window with the program folder's real pictures and the
// English texts at each size class, for a linked on-line UPS, and writes
// the pictures to <build>/screenshots/ for a person to look at. Checks that
// the panel shows its art, needles and texts.
#include "core/CoreTexts.h"
#include "core/DataCenterCountdowns.h"
#include "core/DataCenterReadings.h"
#include "core/Form11.h"
#include "core/UserCommandSlot.h"
#include "core/MessageHistory.h"
#include "core/Settings.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Form16.h"
#include "mainwindow/Form17.h"
#include "mainwindow/Language.h"
#include "platform/DateText.h"
#include "platform/ProgramFolder.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// The texts of one language column (1 English, 2 Traditional Chinese,
// 3 Simplified Chinese) of the language table's source.
void loadLanguage(int column)
{
    // Reads the language table from the source tree; each tab-separated line starts with its row
    // number.
    QFile file(QStringLiteral(KORVA_SOURCE_DIR "/data/lang/LangData.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        bool ok = false;
        const int row = fields.value(0).toInt(&ok);
        // Lines whose first field is not a number, or whose row is outside the table, are skipped;
        // a line with too few fields gives that row an empty text.
        if (ok && row >= 0 && row < language::LangTextCount)
            language::LangText[row] = fields.value(column).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    }
}

void onlineUps()
{
    // The readings are cleared before they are filled, so every field not set here keeps its
    // default value.
    auto &r = DataCenter::UPSReadings;
    r = {};
    r.LinkOK = DataCenter::True;
    r.InputVolt = 231.5f;
    r.OutputVolt = 229.8f;
    r.Frequency = 50.1f;
    r.BatteryVolt = 2.18f;
    r.LoadPercent = 46;
    r.UPSTemp = 36.5f;
    r.RatingVolt = 230;
    r.RatingCurrent = 9;
    r.RatingBattery = 96;
    r.RatingFreq = 50;
    r.UPSCompany = QStringLiteral("ACME POWER");
    r.UPSModel = QStringLiteral("OL3000RT");
    r.UPSVersion = QStringLiteral("VER 3.12");
    DataCenter::settings().Celsius = true;
}

int countPixels(const QImage &image, const QColor &colour)
{
    // Only exact matches are counted, so a colour blended at an edge does not count.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

class ScreenshotTest : public ::testing::TestWithParam<QSize>
{
protected:
    void SetUp() override
    {
        // The real program folder is used, not a temporary one, so the screenshots show the actual
        // art.
        korva::ProgramFolder::setPath(QStringLiteral(KORVA_PROGRAM_DIR));
        // Without the painted pictures the test is skipped rather than failed.
        if (!QFile::exists(QStringLiteral(KORVA_PROGRAM_DIR "/Image/instrument800.jpg")))
            GTEST_SKIP() << "the program folder's pictures are not painted";
        loadLanguage(1);
        onlineUps();
        MessageHistory::instance().clear();
        MessageHistory::instance().add(QStringLiteral("2026-03-01 09:12:40  Program started"));
        MessageHistory::instance().add(QStringLiteral("2026-03-01 09:12:44  Connected to the UPS"));
        QDir().mkpath(outputFolder());
    }
    void TearDown() override
    {
        korva::forms().reset();
        korva::ProgramFolder::setPath(QString());
    }
    static QString outputFolder() { return QStringLiteral(KORVA_BINARY_DIR "/screenshots"); }
};

} // namespace

TEST_P(ScreenshotTest, MainWindowAtEachSizeClass)
{
    const QSize size = GetParam();
    Form1 &main = korva::form<Form1>();
    main.Show();
    // The window is set to normal state before the resize, so the new size applies to it.
    main.setState(korva::FormState::Normal);
    main.resize(size);
    QApplication::processEvents();
    // The first animation tick lays the row out before the pointer arrives.
    main.Timer1->fire();
    // The pointer is placed over Picture1(4), and the events are processed so the window sees it
    // before the ticks that follow.
    QCursor::setPos(main.Picture1(4)->mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    // Sixty ticks of Timer1 and Timer4 let the animation and the panel settle before the grab.
    for (int k = 0; k < 60; ++k) {
        main.Timer1->fire();
        main.Timer4->fire();
    }
    // The status is redrawn from the readings just before the picture is saved.
    main.ReNewStatus();
    const QString name = QStringLiteral("%1/form1-%2x%3").arg(outputFolder()).arg(size.width()).arg(size.height());
    ASSERT_TRUE(main.grab().save(name + QStringLiteral("-panel.png")));

    // The exact colours counted here are those the panel draws for needles, texts and hubs; each
    // count must pass a small floor.
    const QImage &panel = main.Picture11->Image();
    EXPECT_GT(countPixels(panel, QColor(255, 255, 255)), 200);   // needles
    EXPECT_GT(countPixels(panel, QColor(0, 255, 255)), 100);     // texts
    EXPECT_GT(countPixels(panel, QColor(200, 0, 0)), 10);        // hubs

    // A mouse move over BackPic(1) comes before the change to the information tab, and the buttons
    // tab is grabbed while Picture7(4) is hovered.
    main.BackPic(1)->onMouseMove(0, 0, 5, 400);
    main.SSTab1->setTab(1);
    QApplication::processEvents();
    ASSERT_TRUE(main.grab().save(name + QStringLiteral("-information.png")));
    main.SSTab1->setTab(2);
    main.Picture7(4)->onMouseMove(0, 0, 10, 10);
    QApplication::processEvents();
    ASSERT_TRUE(main.grab().save(name + QStringLiteral("-buttons.png")));
}

// Each size gets its own test, named after it, for example 1000x690.
INSTANTIATE_TEST_SUITE_P(SizeClasses, ScreenshotTest,
                         ::testing::Values(QSize(764, 507), QSize(1000, 690), QSize(1366, 705)),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

TEST(ChineseScreenshot, CaptionsFitInTraditionalChinese)
{
    // This test has no fixture, so it sets up the folder and resets forms and folder itself; its
    // checks are EXPECTs, so the cleanup at the end still runs after a failure.
    korva::ProgramFolder::setPath(QStringLiteral(KORVA_PROGRAM_DIR));
    loadLanguage(2);
    onlineUps();
    QDir().mkpath(QStringLiteral(KORVA_BINARY_DIR "/screenshots"));
    Form1 &main = korva::form<Form1>();
    main.Show();
    main.setState(korva::FormState::Normal);
    main.resize(1000, 690);
    main.SSTab1->setTab(2);
    QApplication::processEvents();
    // Each of the six Label2 captions must fit its label's width when measured in the label's own
    // font.
    for (int k = 0; k < 6; ++k)
        EXPECT_LE(QFontMetrics(main.Label2(k)->font()).horizontalAdvance(main.Label2(k)->Caption()),
                  main.Label2(k)->Width())
            << k;
    EXPECT_TRUE(main.grab().save(QStringLiteral(KORVA_BINARY_DIR "/screenshots/form1-zh_TW-buttons.png")));
    main.SSTab1->setTab(0);
    for (int k = 0; k < 40; ++k)
        main.Timer4->fire();
    EXPECT_TRUE(main.grab().save(QStringLiteral(KORVA_BINARY_DIR "/screenshots/form1-zh_TW-panel.png")));
    korva::forms().reset();
    korva::ProgramFolder::setPath(QString());
}

// The notice of a start without a computer shutdown, stamped as the
// message line stamps it, is the line shown on a 1,024 x 768 screen. It
// fits the message line whole in every language.
class NoticeScreenshot : public ::testing::TestWithParam<int>
{
};

std::string languageName(const ::testing::TestParamInfo<int> &info)
{
    const char *const names[] = {"", "English", "TraditionalChinese", "SimplifiedChinese"};
    // Only parameters 1 to 3 are used, so index 0 is never returned.
    return names[info.param];
}

TEST_P(NoticeScreenshot, NoShutdownNoticeFitsTheMessageLineAt1024)
{
    const int column = GetParam();
    korva::ProgramFolder::setPath(QStringLiteral(KORVA_PROGRAM_DIR));
    loadLanguage(column);
    onlineUps();
    QDir().mkpath(QStringLiteral(KORVA_BINARY_DIR "/screenshots"));
    MessageHistory::instance().clear();
    // The stamp is made from a fixed date and time, so the measured width does not change with the
    // moment the test runs.
    const QString stamp = korva::generalDateText(QDateTime(QDate(2026, 12, 15), QTime(8, 28, 13)));
    MessageHistory::instance().addNotice(stamp + QStringLiteral("  ") + language::LangText[DataCenter::NoComputerShutdownRow]);
    Form1 &main = korva::form<Form1>();
    main.Show();
    main.setState(korva::FormState::Normal);
    main.resize(1024, 768);
    QApplication::processEvents();
    main.Timer1->fire();
    for (int k = 0; k < 40; ++k)
        main.Timer4->fire();
    main.ReNewStatus();

    const korva::ComboBox &line = *main.Combo1;
    // The width is checked against the combo box's edit field as the current style lays it out,
    // not against the whole widget, since the frame and the arrow take part of the width.
    QStyleOptionComboBox option;
    option.initFrom(&line);
    option.frame = true;
    const QRect field = line.QWidget::style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &line);
    EXPECT_LE(QFontMetrics(line.font()).horizontalAdvance(line.Text()), field.width()) << line.Text().toStdString();
    EXPECT_TRUE(main.grab().save(QStringLiteral(KORVA_BINARY_DIR "/screenshots/form1-1024x768-notice-%1.png").arg(column)));
    korva::forms().reset();
    korva::ProgramFolder::setPath(QString());
}

INSTANTIATE_TEST_SUITE_P(Languages, NoticeScreenshot, ::testing::Values(1, 2, 3), languageName);

// The UPS countdown after a cancel that has not reached the UPS: the window
// itself says so (a window manager cuts its title short, and there may be
// none), in one line that fits.
TEST_P(NoticeScreenshot, TheCountdownWindowSaysItsCancelIsNotConfirmed)
{
    const int column = GetParam();
    loadLanguage(column);
    // Form11 gets its texts through this hook, so it is pointed at the language table that was
    // just loaded.
    DataCenter::coreTexts().langText = [](int row) { return language::LangText[row]; };
    onlineUps();
    QDir().mkpath(QStringLiteral(KORVA_BINARY_DIR "/screenshots"));
    // The slot is rebuilt and the two written calls are made before loseLink, so the link drops
    // while both commands have been written but not answered.
    DataCenter::UserCommand() = CommandSlot();
    DataCenter::StartUPSShuntDown(5, 9999);
    DataCenter::UserCommand().written();   // the C
    DataCenter::UserCommand().written();   // the shutdown command, no answer yet
    DataCenter::UPSReadings.LinkOK = DataCenter::False;
    DataCenter::UserCommand().loseLink();
    // The cancel is clicked after the link is lost, so it has to wait; CancelWaiting confirms that
    // state before any check of the window.
    Form11::Command1_Click();
    Form11 &window = korva::form<Form11>();
    ASSERT_TRUE(Form11::CancelWaiting);
    QApplication::processEvents();
    EXPECT_TRUE(window.Label3->isVisible());
    EXPECT_EQ(window.Label3->Caption(), language::LangText[DataCenter::CancelWaitingTitleRow]);
    // The notice must fit in one line and end inside the window, since the title may be cut short
    // or be missing.
    EXPECT_LE(QFontMetrics(window.Label3->font()).horizontalAdvance(window.Label3->Caption()), window.Label3->width());
    EXPECT_LE(window.Label3->geometry().bottom(), window.height());
    EXPECT_TRUE(window.grab().save(QStringLiteral(KORVA_BINARY_DIR "/screenshots/form11-cancel-not-confirmed-%1.png").arg(column)));
    // The slot and core texts are shared, so they are put back for the tests that follow.
    korva::forms().reset();
    DataCenter::UserCommand() = CommandSlot();
    DataCenter::coreTexts() = DataCenter::CoreTexts{};
}

TEST(AboutScreenshot, AboutAndDocumentsWindows)
{
    korva::ProgramFolder::setPath(QStringLiteral(KORVA_PROGRAM_DIR));
    loadLanguage(1);
    QDir().mkpath(QStringLiteral(KORVA_BINARY_DIR "/screenshots"));
    // The About and documents windows are grabbed as they first show, after one round of event
    // processing each.
    Form16 &about = korva::form<Form16>();
    about.Show();
    QApplication::processEvents();
    EXPECT_TRUE(about.grab().save(QStringLiteral(KORVA_BINARY_DIR "/screenshots/form16.png")));
    Form17 &documents = korva::form<Form17>();
    documents.Show();
    QApplication::processEvents();
    EXPECT_TRUE(documents.grab().save(QStringLiteral(KORVA_BINARY_DIR "/screenshots/form17.png")));
    korva::forms().reset();
    korva::ProgramFolder::setPath(QString());
}
