// A desktop on which no tray takes the monitor's icon (offscreen here, with
// someone taken to be there to see windows): the main window opens at the
// start, a later start brings it to the front, and closing it asks whether
// to end the monitor or keep it running in the background.

#include "TestProgram.h"
#include "WaitFor.h"

#include "core/DataCenterDatabase.h"
#include "core/Form12.h"
#include "core/ProgramState.h"
#include "core/SingleInstance.h"
#include "core/TrayIcon.h"
#include "mainwindow/CoreLanguage.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Language.h"
#include "mainwindow/MainWindowForms.h"
#include "platform/MsgBox.h"
#include "platform/forms/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <gtest/gtest.h>

using korva::testing::TestProgram;

namespace {

class Tray : public TrayBackend
{
public:
    bool exists = false;
    bool add(const QIcon &, const QString &) override { return exists; }
    void modify(const QIcon &, const QString &) override {}
    void remove() override {}
    bool trayExists() const override { return exists; }
};

class DesktopWithoutTrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.writeConfig(false, 0);
        ASSERT_TRUE(program.chooseLanguage(1)); // Traditional Chinese
        program.applyEnvironment();
        // Someone is there to see windows.
        qputenv("KORVA_HEADLESS", "0");
        auto backend = std::make_unique<Tray>();
        tray = backend.get();
        TrayIcon::instance().setBackend(std::move(backend));
        TrayIcon::instance().TrayID = 0;
        Form12::hooks() = ControllerHooks{};
        language::connectCore(Form12::hooks());
        mainwindow::registerForms();
    }
    void TearDown() override
    {
        stop();
        TrayIcon::instance().setBackend(nullptr);
        TrayIcon::instance().TrayID = 0;
        Form12::hooks() = ControllerHooks{};
        qputenv("KORVA_HEADLESS", "1");
        QApplication::processEvents();
    }
    // The controller and its windows gone, as between two runs.
    void stop()
    {
        korva::forms().reset();
        DataCenter::CloseDatabase();
    }
    static bool mainWindowInFront()
    {
        if (!korva::forms().isLoaded(Form1::Number))
            return false;
        const korva::Form &main = korva::forms().form(Form1::Number);
        return main.isVisible() && !main.isMinimized() && main.isActiveWindow();
    }

    TestProgram program;
    Tray *tray = nullptr;
};

TEST_F(DesktopWithoutTrayTest, TheMainWindowOpensAtStartOnlyOnADesktopWithoutATray)
{
    const struct {
        const char *run;
        const char *headless;
        bool trayExists;
        bool opens;
    } cases[] = {
        {"a desktop without a tray", "0", false, true},
        {"a desktop with a tray", "0", true, false},
        {"the service (nobody to see windows)", "1", false, false},
    };
    for (const auto &c : cases) {
        qputenv("KORVA_HEADLESS", c.headless);
        tray->exists = c.trayExists;
        korva::form<Form12>();
        if (c.opens)
            EXPECT_TRUE(waitFor(mainWindowInFront)) << c.run;
        else
            EXPECT_FALSE(korva::forms().isLoaded(Form1::Number)) << c.run;
        stop();
    }
}

TEST_F(DesktopWithoutTrayTest, ClosingTheMainWindowWithoutATrayIconAsksWhatToDo)
{
    korva::form<Form12>();
    ASSERT_TRUE(waitFor(mainWindowInFront));
    korva::MsgBoxRecorder boxes(korva::vbCancel);

    // Cancel keeps the window.
    korva::forms().form(Form1::Number).close();
    ASSERT_EQ(boxes.entries().size(), 1);
    const korva::MsgBoxRecorder::Entry question = boxes.entries().first();
    EXPECT_EQ(question.prompt, language::LangText[279]);
    EXPECT_TRUE(question.prompt.startsWith(QStringLiteral("此桌面無法顯示"))) << question.prompt.toStdString();
    EXPECT_EQ(question.buttons & 7, korva::vbYesNoCancel);
    EXPECT_EQ(korva::defaultAnswer(question.buttons), korva::vbNo);
    EXPECT_EQ(question.title, Program::AppName);
    EXPECT_TRUE(korva::forms().isLoaded(Form1::Number) && korva::forms().form(Form1::Number).isVisible());

    // No closes the window; the monitor goes on, and a later start shows it again.
    boxes.setAnswer(korva::vbNo);
    korva::forms().form(Form1::Number).close();
    EXPECT_EQ(boxes.entries().size(), 2);
    EXPECT_FALSE(korva::forms().isLoaded(Form1::Number));
    EXPECT_TRUE(korva::forms().isLoaded(Form12::Number));
    EXPECT_FALSE(Program::ProgramEnding);
    SingleInstance::sendCommand(SingleInstance::defaultServerPath(), QStringLiteral("Show"));
    EXPECT_TRUE(waitFor(mainWindowInFront));

    // Yes is the tray menu's end entry: the orderly end, or under the
    // service (here, so that this process goes on) the service's stop.
    qputenv("KORVA_SERVICE", "1");
    boxes.setAnswer(korva::vbYes);
    korva::forms().form(Form1::Number).close();
    qunsetenv("KORVA_SERVICE");
    EXPECT_EQ(boxes.entries().size(), 3);
    waitFor([this] { return !program.systemctlCalls().isEmpty(); });
    EXPECT_EQ(program.systemctlCalls(), QStringList{"stop korvaservice.service"});

    // With the icon in a tray, closing only closes.
    TrayIcon::instance().TrayID = 1;
    korva::forms().form(Form1::Number).close();
    EXPECT_EQ(boxes.entries().size(), 3);
    EXPECT_FALSE(korva::forms().isLoaded(Form1::Number));
}

// A plain later start (no switch) on a desktop: the running monitor's main
// window comes out of the task bar and to the front, ahead of its other
// windows.
TEST_F(DesktopWithoutTrayTest, ALaterStartBringsTheMainWindowToTheFront)
{
    korva::form<Form12>();
    ASSERT_TRUE(waitFor(mainWindowInFront));
    korva::Form &main = korva::forms().form(Form1::Number);
    main.setWindowState(main.windowState() | Qt::WindowMinimized);
    korva::forms().form(16).Show(); // About
    ASSERT_TRUE(waitFor([] { return korva::forms().form(16).isActiveWindow(); }));
    ASSERT_TRUE(main.isMinimized());

    QProcess later;
    program.launch(later, QStringLiteral("Korva"));
    EXPECT_TRUE(waitFor([&] { return later.state() == QProcess::NotRunning; }));
    EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    EXPECT_TRUE(waitFor(mainWindowInFront));
}

} // namespace
