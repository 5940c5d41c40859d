// The language chooser window: its layout and a language change by a click.

#include "LangDataFixture.h"
#include "WaitFor.h"

#include "core/DataCenterConfig.h"
#include "mainwindow/Form7.h"
#include "mainwindow/Language.h"
#include "platform/ErrorList.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/Label.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <utility>

using language::LangText;

namespace {

// A window that shows row 40 of the language table on a label, standing in
// for any window with a branch.
class CaptionWindow : public korva::Form
{
public:
    // The number under which the window's text callback is registered and under which the tests
    // mark it open in the form registry.
    static constexpr int Number = 5;
    CaptionWindow() : korva::Form(Number)
    {
        // Built in the constructor, so the registered callback can set its caption as soon as
        // korva::form<CaptionWindow>() returns the window.
        Label1 = new korva::Label(this, QStringLiteral("Label1"));
    }
    korva::Label *Label1;
};

// Splits on CRLF; a file that cannot be opened gives an empty list, and the empty piece after the
// final CRLF is dropped, so "a\r\nb\r\n" gives {"a", "b"}.
QStringList configLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Ends every line with CRLF, the form configLines reads, so reading the file back gives the same
// list; a failed open returns from this helper only.
void writeConfigLines(const QString &path, const QStringList &lines)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

class Form7Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Empties every row, so a test can tell rows a click loaded from rows left by an earlier
        // test.
        LangText.fill(QString());
        branchRuns().clear();
        // These windows get callbacks that only count their calls, so a test can check which
        // windows a language change refreshed.
        for (int n : {6, 12, 13, 16})
            language::registerWindowTexts(n, [n] { ++branchRuns()[n]; });
        // Copies row 40 onto the label, so a refresh of this window shows up as its caption.
        language::registerWindowTexts(CaptionWindow::Number, [] {
            korva::form<CaptionWindow>().Label1->setCaption(LangText[40]);
        });
        folder.writeLangData({});
        // Defaults plus language 0, saved, give the baseline file every test compares against;
        // lines[10] is the language line.
        DataCenter::settings() = DataCenter::Settings{};
        DataCenter::SetLanguage(DataCenter::settings(), 0);
        DataCenter::SaveConfig();
        lines = configLines(DataCenter::ConfigPath());
        ASSERT_EQ(lines.size(), DataCenter::ConfigLineCount);
        ASSERT_EQ(lines[10], "0");
    }
    void TearDown() override
    {
        // Drops every window, so the next test builds fresh ones; processEvents runs events the
        // closed windows queued.
        korva::forms().reset();
        QApplication::processEvents();
    }

    // Shows the chooser and clicks a language button with the mouse.
    void clickLanguage(int index)
    {
        Form7 &chooser = korva::form<Form7>();
        chooser.Show();
        // The click is sent only once the window is exposed; (50, 17) is the middle of a 100 x 35
        // button face.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser, GenerousWaitMs));
        QTest::mouseClick(chooser.Picture1(index)->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 17));
        QApplication::processEvents();
    }

    // Line 11 changed to the language; every other line as before.
    void expectConfigWithLanguage(const QString &index)
    {
        // Only index 10 differs from the baseline read in SetUp.
        QStringList expected = lines;
        expected[10] = index;
        EXPECT_EQ(configLines(DataCenter::ConfigPath()), expected);
    }

    ProgramFolderFixture folder;
    QStringList lines;
};

TEST_F(Form7Test, LayoutOfTheChooser)
{
    // Outer size as designed; read while hidden, before the window system
    // adds a frame of its own.
    Form7 &chooser = korva::form<Form7>();
    EXPECT_EQ(chooser.Width(), 9330);
    EXPECT_EQ(chooser.Height(), 6690);
    chooser.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser, GenerousWaitMs));

    EXPECT_EQ(chooser.BackColor(), QColor(Qt::black));
    EXPECT_TRUE(chooser.Caption().isEmpty());
    EXPECT_EQ(chooser.borderStyle(), korva::BorderStyle::FixedToolWindow);
    EXPECT_TRUE(chooser.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(chooser.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(chooser.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(korva::forms().FormOpen(Form7::Number));

    // Buttons 1500 wide spaced 2640 apart, leaving gaps of 1140 between them.
    const double lefts[] = {1080, 3720, 6360};
    ASSERT_EQ(chooser.Picture1.count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        korva::PictureBox *button = chooser.Picture1(i);
        EXPECT_EQ(button->Left(), lefts[i]);
        EXPECT_EQ(button->Top(), 960);
        EXPECT_EQ(button->Width(), 1500);
        EXPECT_EQ(button->Height(), 525);
        EXPECT_FALSE(button->hasBorder());
        EXPECT_EQ(button->Picture().size(), QSize(100, 35));
    }
}

TEST_F(Form7Test, ButtonFacesCarryEachLanguagesOwnName)
{
    const QString names[] = {QStringLiteral("ENGLISH"), QStringLiteral("繁體中文"), QStringLiteral("简体中文")};
    QImage faces[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        faces[i] = Form7::buttonPicture(i);
        // Counts pixels lighter than grey 200; more than 40 shows the name was drawn on the face.
        int ink = 0;
        for (int y = 0; y < faces[i].height(); ++y)
            for (int x = 0; x < faces[i].width(); ++x)
                ink += qGray(faces[i].pixel(x, y)) > 200;
        EXPECT_GT(ink, 40);   // the name is drawn, not just the face
        const QFontMetrics metrics(korva::programFont(10));
        for (const QChar c : names[i])
            EXPECT_TRUE(metrics.inFont(c)) << "no glyph for U+" << std::hex << int(c.unicode());
        // The name must fit the 100-pixel-wide face.
        EXPECT_LE(metrics.horizontalAdvance(names[i]), 96);
    }
    // Both Chinese names end in the same two characters, yet the two faces must differ.
    EXPECT_NE(faces[1], faces[2]);
}

TEST_F(Form7Test, ClickChangesLanguageRefreshesOpenWindowsAndSavesIt)
{
    // Builds CaptionWindow and marks it open, so the change must reach it; 13 and 16 are marked
    // open too but must not be refreshed.
    korva::form<CaptionWindow>();
    korva::forms().setFormOpen(CaptionWindow::Number, true);
    korva::forms().setFormOpen(13, true);   // error list: not refreshed
    korva::forms().setFormOpen(16, true);   // About: not refreshed

    clickLanguage(1);

    EXPECT_EQ(DataCenter::settings().LanguageIndex, 1);
    EXPECT_EQ(DataCenter::GetHttpFolder(), "httpBig5\\");
    // The fixture's rows read "L<language>R<row>", so these values show that language 1 was loaded
    // in full.
    EXPECT_EQ(LangText[0], "L1R0");
    EXPECT_EQ(LangText[314], "L1R314");
    // StateText[2] takes its text from row 168.
    EXPECT_EQ(language::StateText[2], "L1R168");
    EXPECT_EQ(korva::form<CaptionWindow>().Label1->Caption(), "L1R40");
    EXPECT_EQ(branchRuns()[12], 1);   // by the loader; the controller is not marked open here
    EXPECT_EQ(branchRuns()[6], 0);    // not open
    EXPECT_EQ(branchRuns()[13], 0);
    EXPECT_EQ(branchRuns()[16], 0);
    // After a click the chooser is closed and unloaded.
    EXPECT_FALSE(korva::forms().FormOpen(Form7::Number));
    EXPECT_FALSE(korva::forms().isLoaded(Form7::Number));
    expectConfigWithLanguage("1");
}

// Simplified Chinese chosen while the program runs: a control with a font
// of its own (a bold caption here) draws shared Han characters in the
// Simplified shapes at once, as the application's font does, and back.
TEST_F(Form7Test, AChangeBetweenTheChineseScriptsReachesControlsWithTheirOwnFont)
{
    CaptionWindow &window = korva::form<CaptionWindow>();
    QFont bold = korva::programFont(12);
    bold.setBold(true);
    window.Label1->setFont(bold);
    // Renders one Han character at 40 x 40, so glyph shapes are compared by pixels rather than by
    // the family the font reports.
    auto shapeOf = [](const QFont &font) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("骨"));
        return image;
    };
    // Simplified first, then back to Traditional, so both directions are checked against the
    // matching family at the same size and weight.
    for (const auto &[index, family] : {std::pair{2, "Noto Sans CJK SC"}, std::pair{1, "Noto Sans CJK TC"}}) {
        clickLanguage(index);
        QFont expected(QString::fromLatin1(family));
        expected.setPointSizeF(12);
        expected.setBold(true);
        EXPECT_EQ(shapeOf(window.Label1->font()), shapeOf(expected)) << family;
        EXPECT_EQ(window.Label1->font().pointSizeF(), 12.0);
        EXPECT_TRUE(window.Label1->font().bold());
    }
    // Resets the process-wide script preference so it does not carry into later tests.
    korva::preferSimplifiedChinese(false);
}

TEST_F(Form7Test, SameLanguageAgainReloadsRefreshesAndRewritesTheFile)
{
    clickLanguage(2);
    korva::form<CaptionWindow>().Label1->setCaption("stale");
    korva::forms().setFormOpen(CaptionWindow::Number, true);
    QStringList edited = configLines(DataCenter::ConfigPath());
    edited[10] = "0";
    writeConfigLines(DataCenter::ConfigPath(), edited);
    LangText[40] = "stale";

    clickLanguage(2);

    EXPECT_EQ(korva::form<CaptionWindow>().Label1->Caption(), "L2R40");
    expectConfigWithLanguage("2");
}

TEST_F(Form7Test, ClosingWithoutAClickChangesNothing)
{
    Form7 &chooser = korva::form<Form7>();
    chooser.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser, GenerousWaitMs));
    chooser.close();
    QApplication::processEvents();

    EXPECT_FALSE(korva::forms().FormOpen(Form7::Number));
    EXPECT_EQ(DataCenter::settings().LanguageIndex, 0);
    // Still empty from SetUp, so nothing was loaded.
    EXPECT_TRUE(LangText[0].isEmpty());
    EXPECT_EQ(branchRuns()[12], 0);
    expectConfigWithLanguage("0");
}

TEST_F(Form7Test, FailedSaveIsReportedAndTheLanguageHoldsForTheRun)
{
    // A directory where the file belongs: the new file cannot take its place.
    const QString config = DataCenter::ConfigPath();
    ASSERT_TRUE(QFile::remove(config));
    // The subdirectory keeps the directory non-empty, so the save cannot just replace it.
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/keep")));
    // Cleared so the first line afterwards comes from this click.
    korva::ErrorList::instance().clear();

    clickLanguage(2);

    // The choice and its texts still take effect in memory though the file could not be written.
    EXPECT_EQ(DataCenter::settings().LanguageIndex, 2);
    EXPECT_EQ(LangText[0], "L2R0");
    ASSERT_FALSE(korva::ErrorList::instance().lines().isEmpty());
    EXPECT_TRUE(korva::ErrorList::instance().lines().first().contains("config.kvx"))
        << korva::ErrorList::instance().lines().first().toStdString();
    EXPECT_TRUE(QFileInfo(config).isDir());
}

} // namespace
