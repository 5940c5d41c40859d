// The controller window loaded in this process against a temporary program
// folder: the single-instance "Show", the unload guard, the orderly end,
// the tray timer and the tray menu's end while running as the service.

#include "CapturedOutput.h"
#include "TestProgram.h"
#include "WaitFor.h"

#include "core/ConfigJournal.h"
#include "core/Form12.h"
#include "core/ProgramState.h"
#include "core/DataCenterConfig.h"
#include "core/DataCenterDatabase.h"
#include "core/MessageHistory.h"
#include "core/TrayIcon.h"
#include "platform/ErrorList.h"
#include "platform/forms/FormRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using korva::testing::TestProgram;

namespace {

// Stand-ins for the main window and the web-server window.
class StandInMain : public korva::Form
{
public:
    static constexpr int Number = 1;
    StandInMain() : Form(Number) {}
};

class StandInWeb : public korva::Form
{
public:
    static constexpr int Number = 8;
    StandInWeb() : Form(Number) {}

protected:
    void onUnload(bool &cancel) override { cancel = !Program::ProgramEnding; }
};

class FakeTray : public TrayBackend
{
public:
    bool available = false;
    QStringList calls;
    bool add(const QIcon &, const QString &tip) override
    {
        calls << (available ? "add " : "refused ") + tip;
        return available;
    }
    void modify(const QIcon &, const QString &tip) override { calls << "modify " + tip; }
    void remove() override { calls << "remove"; }
};

class Form12Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.writeConfig(false, 0);
        program.applyEnvironment();
        auto tray = std::make_unique<FakeTray>();
        fakeTray = tray.get();
        TrayIcon::instance().setBackend(std::move(tray));
        TrayIcon::instance().TrayID = 0;
        Form12::hooks() = ControllerHooks{};
        Form12::hooks().stateText = [](int n) { return QStringLiteral("state %1").arg(n); };
        Form12::hooks().stopWebServer = [this] { ++webStops; };
        korva::forms().registerForm<StandInMain>();
        korva::forms().registerForm<StandInWeb>();
    }
    void TearDown() override
    {
        // As the orderly end does: no database is left open at exit.
        DataCenter::CloseDatabase();
        korva::forms().reset();
        TrayIcon::instance().setBackend(nullptr);
        Form12::hooks() = ControllerHooks{};
    }
    TestProgram program;
    FakeTray *fakeTray = nullptr;
    int webStops = 0;
};

} // namespace

TEST_F(Form12Test, StartsAndServesShowToLaterStarts)
{
    Form12 &controller = korva::form<Form12>();
    EXPECT_TRUE(korva::forms().FormOpen(12));
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(Program::AppName, "Korva");
    EXPECT_EQ(program.eventTypes(), QList<int>{1});

    // "show" is accepted and does nothing; "Show" shows the main window.
    SingleInstance::sendCommand(SingleInstance::defaultServerPath(), "show");
    letEventsRun(300);
    EXPECT_FALSE(korva::forms().isLoaded(1));
    SingleInstance::sendCommand(SingleInstance::defaultServerPath(), "Show");
    waitFor([] { return korva::forms().isLoaded(1) && korva::forms().form(1).isVisible(); });
    ASSERT_TRUE(korva::forms().isLoaded(1));
    EXPECT_TRUE(korva::forms().form(1).isVisible());
}

TEST_F(Form12Test, SecondProgramStartShowsThisInstance)
{
    korva::form<Form12>();
    for (const char *second : {"Korva", "Quenlo"}) {
        korva::forms().unload(1);
        QProcess process;
        process.setProcessEnvironment(program.environment());
        process.start(TestProgram::programPath(second), {});
        waitFor([&] { return process.state() == QProcess::NotRunning; });
        EXPECT_EQ(process.exitCode(), 0) << second;
        waitFor([] { return korva::forms().isLoaded(1) && korva::forms().form(1).isVisible(); });
        EXPECT_TRUE(korva::forms().isLoaded(1)) << second;
    }
    // Only this instance's start was logged.
    EXPECT_EQ(program.eventTypes(), QList<int>{1});
}

TEST_F(Form12Test, DalvoroIsStartedAndItsAbsenceOnlyLogged)
{
    korva::ErrorList::instance().clear();
    korva::form<Form12>();
    EXPECT_TRUE(korva::forms().FormOpen(12));
    EXPECT_TRUE(korva::ErrorList::instance().lines().join("|").contains("Dalvoro"));
    korva::forms().reset();
    DataCenter::CloseDatabase();

    // Present, it is started without arguments.
    // It writes aside and renames, so its record appears whole.
    program.writeFile("Dalvoro", "#!/bin/sh\ncd \"$(dirname \"$0\")\" && echo \"$#\" > dalvoro.part && mv dalvoro.part dalvoro.ran\n");
    QFile(program.path("Dalvoro")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    korva::ErrorList::instance().clear();
    korva::form<Form12>();
    waitFor([this] { return QFile::exists(program.path("dalvoro.ran")); });
    QFile ran(program.path("dalvoro.ran"));
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll(), "0\n");
    EXPECT_FALSE(korva::ErrorList::instance().lines().join("|").contains("Dalvoro"));
}

TEST_F(Form12Test, TrayIsAddedOnceATrayExists)
{
    Form12 &controller = korva::form<Form12>();
    controller.Timer1->fire();
    controller.Timer1->fire();
    EXPECT_EQ(TrayIcon::instance().TrayID, 0);
    fakeTray->available = true;
    controller.Timer1->fire();
    EXPECT_EQ(TrayIcon::instance().TrayID, 1);
    EXPECT_EQ(fakeTray->calls, (QStringList{"refused Korva(state 1)", "refused Korva(state 1)",
                                            "add Korva(state 1)"}));
    controller.Timer1->fire();
    EXPECT_FALSE(controller.Timer1->isRunning());
    EXPECT_EQ(fakeTray->calls.size(), 3);
}

TEST_F(Form12Test, UnloadRequestClosesWindowsButKeepsTheController)
{
    fakeTray->available = true;
    Form12 &controller = korva::form<Form12>();
    controller.Timer1->fire();
    controller.Timer1->fire();
    ASSERT_FALSE(controller.Timer1->isRunning());
    korva::forms().form(1).Show();
    korva::forms().form(8);

    EXPECT_FALSE(korva::forms().unload(Form12::Number));
    EXPECT_TRUE(korva::forms().isLoaded(Form12::Number));
    EXPECT_FALSE(korva::forms().isLoaded(1));
    EXPECT_TRUE(korva::forms().isLoaded(8)); // the web server goes on
    EXPECT_EQ(TrayIcon::instance().TrayID, 0);
    EXPECT_TRUE(controller.Timer1->isRunning());
    EXPECT_EQ(controller.Timer1->Interval(), 1000);
    EXPECT_FALSE(Program::ProgramEnding);
}

TEST_F(Form12Test, OrderlyEndRunsEveryStep)
{
    fakeTray->available = true;
    Form12 &controller = korva::form<Form12>();
    controller.Timer1->fire();
    korva::forms().form(1).Show();
    korva::forms().form(8);

    controller.EndUPSEE();
    EXPECT_TRUE(Program::ProgramEnding);
    EXPECT_TRUE(controller.Closeing);
    EXPECT_FALSE(controller.AddDataTimer->isRunning());
    EXPECT_FALSE(controller.ScheduleTimer->isRunning());
    EXPECT_EQ(webStops, 1);
    EXPECT_EQ(TrayIcon::instance().TrayID, 0);
    EXPECT_EQ(fakeTray->calls.last(), "remove");
    EXPECT_FALSE(korva::forms().isLoaded(8));
    EXPECT_FALSE(korva::forms().isLoaded(1));
    EXPECT_EQ(program.eventTypes(), (QList<int>{1, 2}));
    // Once ending, the controller lets itself be unloaded.
    EXPECT_TRUE(korva::forms().unload(Form12::Number));
    Program::ProgramEnding = false;
}

TEST_F(Form12Test, OrderlyEndGoesOnPastAFailingStep)
{
    // A web server that fails to stop: the steps after it still run.
    Form12::hooks().stopWebServer = [] { throw std::runtime_error("the web server was never started"); };
    fakeTray->available = true;
    Form12 &controller = korva::form<Form12>();
    controller.Timer1->fire();
    korva::forms().form(1).Show();
    korva::forms().form(8);

    controller.EndUPSEE();
    EXPECT_EQ(fakeTray->calls.last(), "remove");
    EXPECT_EQ(TrayIcon::instance().TrayID, 0);
    EXPECT_FALSE(korva::forms().isLoaded(8));
    EXPECT_FALSE(korva::forms().isLoaded(1));
    EXPECT_ANY_THROW(DataCenter::AddEventRow(1)) << "the databases must be closed";
    EXPECT_EQ(program.eventTypes(), (QList<int>{1, 2}));
    Program::ProgramEnding = false;
}

TEST_F(Form12Test, TrayEndWhileServiceStopsTheUnitInstead)
{
    qputenv("KORVA_SERVICE", "1");
    Form12 &controller = korva::form<Form12>();
    controller.ENDPROG->trigger();
    waitFor([this] { return !program.systemctlCalls().isEmpty(); });
    qunsetenv("KORVA_SERVICE");
    EXPECT_EQ(program.systemctlCalls(), QStringList{"stop korvaservice.service"});
    EXPECT_FALSE(Program::ProgramEnding);
    EXPECT_TRUE(korva::forms().isLoaded(Form12::Number));
}

TEST_F(Form12Test, FirstRunWithoutUpsSavesUsb)
{
    program.writeConfig(true, 3);
    // The search shows its progress on the main window's panel.
    QStringList captions;
    QList<int> percents;
    Form12::hooks().searchPanel.setCaption = [&](const QString &caption) { captions << caption; };
    Form12::hooks().searchPanel.draw = [&](int percent) { percents << percent; };
    Form12 &controller = korva::form<Form12>();
    EXPECT_TRUE(korva::forms().FormOpen(12));
    EXPECT_TRUE(captions.contains("USB"));
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_GE(percents.last(), 90);
    EXPECT_EQ(controller.ConnectPort, 800);
    EXPECT_EQ(controller.ConnectType, PollCycle::UsbLinkType);
    EXPECT_FALSE(DataCenter::settings().FirstRun);
    EXPECT_EQ(program.configLines().mid(0, 2), (QStringList{"F", "800"}));
}

// config.kvx is a folder (or cannot be replaced): the start goes on, and
// the failed save of the port found is said on the message line and
// standard error with the file and the reason, since every start would
// otherwise search again without a word.
TEST_F(Form12Test, AFirstRunSaveThatFailsIsSaidWhereItIsSeen)
{
    QFile::remove(program.path(QStringLiteral("config.kvx")));
    ASSERT_TRUE(QDir().mkpath(program.path(QStringLiteral("config.kvx"))));
    captureStandardError();
    korva::form<Form12>();
    const QString errors = QString::fromStdString(capturedStandardError());
    EXPECT_TRUE(korva::forms().FormOpen(12));
    const QString said = QStringLiteral("the port found was not saved");
    const QStringList said_on_stderr = errors.split(u'\n').filter(said);
    ASSERT_EQ(said_on_stderr.size(), 1) << errors.toStdString();
    EXPECT_TRUE(said_on_stderr.first().contains(program.path(QStringLiteral("config.kvx"))));
    EXPECT_TRUE(said_on_stderr.first().contains(QStringLiteral("Is a directory")));
    EXPECT_TRUE(MessageHistory::instance().lines().join(u'\n').contains(said));
}

// A save that rewrote config.kvx in place was stopped after keeping its
// journal, before it wrote the file. The start reads the new settings from
// the journal and finishes the save; where the file was edited since (the
// web port and the network switch), it reads the file, starts the web
// server it asks for, and keeps it as it stands.
TEST_F(Form12Test, TheStartFinishesAStoppedSaveOrKeepsLinesEditedSince)
{
    const auto text = [](const QStringList &lines) { return (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8(); };
    QStringList lines = program.configLines();
    lines[6] = QStringLiteral("F");
    const QByteArray old = text(lines);
    lines[12] = QStringLiteral("mail.example.net");
    const QByteArray saved = text(lines);
    QStringList edited = program.configLines();
    edited[5] = QStringLiteral("8123");
    edited[6] = QStringLiteral("T");
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "edited" : "as the save left it");
        const QByteArray above = edit ? text(edited) : old;
        program.writeFile(QStringLiteral("config.kvx"), above);
        program.writeFile(QStringLiteral("database/config.kvx.journal"),
                          DataCenter::ConfigJournal::encode(
                              {QFileInfo(program.path(QStringLiteral("config.kvx"))).canonicalFilePath(), old, saved}));
        int webStarts = 0;
        Form12::hooks().startWebServer = [&webStarts] { ++webStarts; };
        korva::form<Form12>();
        EXPECT_TRUE(korva::forms().FormOpen(12));
        EXPECT_EQ(webStarts, edit ? 1 : 0);
        EXPECT_EQ(DataCenter::settings().WebPort, edit ? 8123 : 1888);
        EXPECT_EQ(DataCenter::settings().MailHost, edit ? QString() : QStringLiteral("mail.example.net"));
        QFile file(program.path(QStringLiteral("config.kvx")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), edit ? above : saved);
        EXPECT_FALSE(QFile::exists(program.path(QStringLiteral("database/config.kvx.journal"))));
        korva::forms().reset();
        DataCenter::CloseDatabase();
    }
}

TEST_F(Form12Test, FirstRunSaveFailureIsLoggedNotFatal)
{
    program.writeConfig(true, 0);
    // A text that cannot be saved on its line.
    Form12::hooks().loadLanguage = [](qint16) { DataCenter::settings().MailText[0] = "two\nlines"; };
    korva::ErrorList::instance().clear();
    korva::form<Form12>();
    EXPECT_TRUE(korva::forms().FormOpen(12));
    EXPECT_EQ(program.configLines().value(0), "T");
    ASSERT_FALSE(korva::ErrorList::instance().lines().isEmpty());
    EXPECT_TRUE(korva::ErrorList::instance().lines().join("|").contains("line break"));
}
