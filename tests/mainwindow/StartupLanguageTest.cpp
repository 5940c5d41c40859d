// The controller's start-up in this process, joined to the language table as
// the program joins it: the configured language reaches the tray menu, the
// controller's caption and the tray tip, and a later choice in the chooser
// renames the tray menu.

#include "TestProgram.h"
#include "WaitFor.h"

#include "core/Form12.h"
#include "core/TrayIcon.h"
#include "mainwindow/CoreLanguage.h"
#include "mainwindow/Form7.h"
#include "mainwindow/Language.h"
#include "platform/forms/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Tray backend that accepts every add and does nothing on modify or remove, so the tray tip is
// read back through TrayIcon::tipFor and no real tray icon is involved.
class SilentTray : public TrayBackend
{
public:
    bool add(const QIcon &, const QString &) override { return true; }
    void modify(const QIcon &, const QString &) override {}
    void remove() override {}
};

class StartupLanguageTest : public ::testing::Test
{
protected:
    // The config and the language choice are written before applyEnvironment, and the tray backend
    // and controller hooks are set, all before the first korva::form call creates the controller,
    // so start-up sees them.
    void SetUp() override
    {
        program.writeConfig(false, 0);
        ASSERT_TRUE(program.chooseLanguage(1)); // Traditional Chinese
        program.applyEnvironment();
        TrayIcon::instance().setBackend(std::make_unique<SilentTray>());
        // Resetting the hooks before connectCore keeps one test's language connections from piling
        // up on the next test's.
        Form12::hooks() = ControllerHooks{};
        language::connectCore(Form12::hooks());
    }
    void TearDown() override
    {
        // Forms are reset while SilentTray is still the backend; processEvents then runs whatever
        // the teardown queued before the next test begins.
        korva::forms().reset();
        TrayIcon::instance().setBackend(nullptr);
        Form12::hooks() = ControllerHooks{};
        QApplication::processEvents();
    }

    korva::testing::TestProgram program;
};

TEST_F(StartupLanguageTest, StartUpLoadsTheConfiguredLanguage)
{
    // This first korva::form call is where the controller starts up, in the language chosen in
    // SetUp.
    Form12 &controller = korva::form<Form12>();

    EXPECT_EQ(controller.SHOWPROGRAM->text(), QStringLiteral("顯示 Korva"));
    EXPECT_EQ(controller.ENDPROG->text(), QStringLiteral("結束 Korva"));
    EXPECT_EQ(controller.Caption(), QStringLiteral("Korva 監控"));
    EXPECT_EQ(TrayIcon::instance().tipFor(1), QStringLiteral("Korva(未連線)"));
    // Start-up leaves the language chooser neither loaded nor open.
    EXPECT_FALSE(korva::forms().isLoaded(Form7::Number));
    EXPECT_FALSE(korva::forms().FormOpen(Form7::Number));
}

TEST_F(StartupLanguageTest, ChoosingALanguageRenamesTheTrayMenuAndSavesTheChoice)
{
    korva::form<Form12>();
    Form7 &chooser = korva::form<Form7>();
    chooser.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser, GenerousWaitMs));
    // The click lands at (50, 17) inside picture 2's widget; processEvents then delivers the work
    // the click queued.
    QTest::mouseClick(chooser.Picture1(2)->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 17));
    QApplication::processEvents();

    Form12 &controller = korva::form<Form12>();
    EXPECT_EQ(controller.SHOWPROGRAM->text(), QStringLiteral("显示 Korva"));
    EXPECT_EQ(controller.ENDPROG->text(), QStringLiteral("退出 Korva"));
    // The eleventh config line holds the chosen language's number, the same 2 that the clicked
    // picture carries.
    EXPECT_EQ(program.configLines().value(10), "2");
}

} // namespace
