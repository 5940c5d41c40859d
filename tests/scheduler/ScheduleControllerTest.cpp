// Scheduled actions through the whole chain to the UPS simulator, with the
// controller loaded in this process: the clock set, its schedule timer
// fired by hand. Also the scheduler tried as a new user would: the main
// window shown, the scheduler opened from its toolbar icon, an R action
// entered for the 15th with the mouse and the keyboard, then a self-test
// for the next minute that the controller's minute tick sends to the UPS.
// A screenshot of the window goes to <build>/screenshots/form4-walk.png
// (under Xvfb with QT_QPA_PLATFORM=xcb it shows what a person sees).

#include "../core/EventsFixture.h"
#include "SchedulerWindowFixture.h"
#include "TestProgram.h"
#include "UpsSimProcess.h"
#include "WaitFor.h"

#include "core/DataCenterDatabase.h"
#include "core/DataCenterReadings.h"
#include "core/Form10.h"
#include "core/Form11.h"
#include "core/Form12.h"
#include "core/TrayIcon.h"
#include "mainwindow/CoreLanguage.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Language.h"
#include "mainwindow/MainWindowForms.h"
#include "scheduler/ScheduleStore.h"
#include "scheduler/SchedulerStart.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;
using Hand = SchedulerWindowFixture;

namespace {

constexpr int Port = 5;

class SilentTray : public TrayBackend
{
public:
    bool add(const QIcon &, const QString &) override { return true; }
    void modify(const QIcon &, const QString &) override {}
    void remove() override {}
};

// The schedule table of a database file as the program reads it,
// "munber|date|time|event|rept|note", dates as "2024/3/15".
QStringList scheduleRows(const QString &file)
{
    korva::Database db = korva::Database::open(file);
    std::unique_ptr<korva::Recordset> rs =
        db.openRecordset(QStringLiteral("SELECT munber, date, time, event, rept, note FROM schedule ORDER BY rowid"));
    QStringList rows;
    for (int r = 0; rs && r < rs->recordCount(); ++r) {
        QStringList fields;
        for (int f = 0; f < rs->fieldCount(); ++f)
            fields << rs->textAt(r, f);
        rows << fields.join(u'|');
    }
    return rows;
}

class ScheduleControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
        program.mapPort(Port, sim.devicePath());
        program.writeConfig(false, Port);   // the computer's delay 5 minutes
        QStringList lines = program.configLines();
        lines[3] = QStringLiteral("2");      // the UPS's delay
        program.writeFile(QStringLiteral("config.kvx"), (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
        store.setDatabaseName(program.path(QStringLiteral("database/Event.db")));
    }

    void TearDown() override
    {
        korva::forms().reset();
        DataCenter::CloseDatabase();
        TrayIcon::instance().setBackend(nullptr);
        Form12::hooks() = ControllerHooks{};
        korva::Clock::useSystem();
        sim.stop();
    }

    void add(const QString &date, const QString &time, const QString &event, const QString &note = QString())
    {
        QString error;
        ASSERT_TRUE(store.add({0, date, time, event, QStringLiteral("Null"), note}, &error)) << error.toStdString();
    }

    // The controller loaded in this process with the scheduler joined to
    // it, the clock at the time given on 15 March 2024.
    Form12 &startController(const QTime &time)
    {
        program.applyEnvironment();
        TrayIcon::instance().setBackend(std::make_unique<SilentTray>());
        Form12::hooks() = ControllerHooks{};
        scheduler::connectCore(Form12::hooks());
        scheduler::registerForms();
        korva::Clock::setNow(QDateTime(QDate(2024, 3, 15), time));
        return korva::form<Form12>();
    }

    // The commands upssim received from the n-th on.
    QStringList commandsFrom(qsizetype n) const { return sim.loggedCommands().mid(n); }

    UpsSimProcess sim;
    TestProgram program;
    schedule::ScheduleStore store;
};

TEST_F(ScheduleControllerTest, TickOfTheControllerSendsTheScheduledCommands)
{
    add(QStringLiteral("2024/3/15"), QStringLiteral("08:00"), QStringLiteral("T"));
    add(QStringLiteral("2024/3/15"), QStringLiteral("08:01"), QStringLiteral("B0120"), QStringLiteral("010:03"));
    Form12 &controller = startController(QTime(7, 59, 30));
    ASSERT_TRUE(waitFor([] { return DataCenter::GetOutputVolt() > 0; })) << "no link to upssim";

    qsizetype before = sim.loggedCommands().size();
    korva::Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(8, 0, 30)));
    controller.ScheduleTimer->fire();
    ASSERT_TRUE(waitFor([&] { return commandsFrom(before).contains("T"); }))
        << commandsFrom(before).join(u',').toStdString();

    before = sim.loggedCommands().size();
    korva::Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(8, 1, 30)));
    {
        ClockDriver driver;
        korva::form<Form12>().ScheduleTimer->fire();
    }
    ASSERT_TRUE(waitFor([&] { return commandsFrom(before).contains("S02R0120"); }))
        << commandsFrom(before).join(u',').toStdString();
    const QStringList sent = commandsFrom(before);
    EXPECT_LT(sent.indexOf("C"), sent.indexOf("S02R0120")) << sent.join(u',').toStdString();
    EXPECT_FALSE(sent.contains("T"));
    // The computer countdown of 300 s counts real seconds meanwhile.
    ASSERT_TRUE(korva::forms().isLoaded(Form10::Number));
    EXPECT_LE(korva::form<Form10>().ShuntDown, 300);
    EXPECT_GT(korva::form<Form10>().ShuntDown, 240);
}

TEST_F(ScheduleControllerTest, CommandsOfMinutesCaughtUpInOneTickReachTheUpsInOrder)
{
    add(QStringLiteral("2024/3/15"), QStringLiteral("08:01"), QStringLiteral("T"));
    add(QStringLiteral("2024/3/15"), QStringLiteral("08:02"), QStringLiteral("L"));
    Form12 &controller = startController(QTime(8, 0, 30));
    ASSERT_TRUE(waitFor([] { return DataCenter::GetOutputVolt() > 0; })) << "no link to upssim";
    controller.ScheduleTimer->fire();
    const qsizetype before = sim.loggedCommands().size();
    // The next tick comes late: 08:01 and 08:02 run in it.
    korva::Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(8, 2, 30)));
    controller.ScheduleTimer->fire();
    ASSERT_TRUE(waitFor([&] { return commandsFrom(before).contains("TL"); }))
        << commandsFrom(before).join(u',').toStdString();
    QStringList tests = commandsFrom(before);
    tests.removeIf([](const QString &command) { return command != "T" && command != "TL"; });
    EXPECT_EQ(tests, QStringList({"T", "TL"})) << commandsFrom(before).join(u',').toStdString();
}

// The UPS falls silent before the minute of a computer-and-UPS shutdown, a
// UPS shutdown and a self-test: the computer countdown starts, nothing goes
// to the UPS, each action for it is said with its minute, and nothing of
// them reaches the UPS when it answers again.
TEST_F(ScheduleControllerTest, ActionsForASilentUpsAreSaidAndNeverSentLater)
{
    for (const char *code : {"A", "S", "T"})
        add(QStringLiteral("2024/3/15"), QStringLiteral("08:00"), QLatin1String(code));
    Form12 &controller = startController(QTime(7, 59, 30));
    ASSERT_TRUE(waitFor([] { return DataCenter::GetOutputVolt() > 0; })) << "no link to upssim";
    ASSERT_EQ(sim.control(QStringLiteral("silent on")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([] { return DataCenter::GetLinkOK() == DataCenter::False; })) << "no link loss";
    const qsizetype before = sim.loggedCommands().size();

    korva::Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(8, 0, 30)));
    {
        ClockDriver driver;
        controller.ScheduleTimer->fire();
    }
    EXPECT_TRUE(korva::forms().isLoaded(Form10::Number)) << "the computer's part of A";
    EXPECT_FALSE(korva::forms().isLoaded(Form11::Number));
    const QStringList errors = korva::ErrorList::instance().lines();
    for (const char *code : {"A", "S", "T"})
        EXPECT_EQ(errors.filter(QStringLiteral("scheduled action %1 of 2024/3/15 08:00 was not sent").arg(QLatin1String(code))).size(), 1)
            << code << "\n" << errors.join(u'\n').toStdString();

    ASSERT_EQ(sim.control(QStringLiteral("silent off")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([] { return DataCenter::GetLinkOK() == DataCenter::True; }));
    // A command left for the link would go out before the rating query.
    ASSERT_TRUE(waitFor([&] { return commandsFrom(before).contains("F"); }));
    QStringList sent = commandsFrom(before);
    sent.removeIf([](const QString &command) { return command == "Q1" || command == "F" || command == "I"; });
    EXPECT_EQ(sent, QStringList()) << "sent to the UPS";
}

TEST_F(ScheduleControllerTest, TriedAsANewUserFromTheToolbarToTheUps)
{
    korva::Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 3, 30)));
    QStringList lines = program.configLines();
    lines[3] = QStringLiteral("1");   // the UPS's delay, minutes
    program.writeFile(QStringLiteral("config.kvx"), (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
    const QDir painted(QStringLiteral(KORVA_PROGRAM_DIR "/Image"));
    for (const QString &name : painted.entryList(QDir::Files))
        QFile::copy(painted.filePath(name), program.path(QStringLiteral("Image/") + name));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_PROGRAM_DIR "/database/LangData.db"),
                            program.path(QStringLiteral("database/LangData.db"))));
    program.applyEnvironment();
    korva::MsgBoxRecorder boxes;
    TrayIcon::instance().setBackend(std::make_unique<SilentTray>());
    // Joined as the program's main joins them.
    Form12::hooks() = ControllerHooks{};
    language::connectCore(Form12::hooks());
    mainwindow::registerForms();
    scheduler::connectCore(Form12::hooks());
    scheduler::registerForms();

    korva::form<Form12>();
    ASSERT_FALSE(language::ActionText[4].isEmpty()) << "no language texts";
    ASSERT_TRUE(waitFor([] { return DataCenter::GetOutputVolt() > 0; })) << "no link to upssim";

    // 1. The scheduler from the main window's toolbar icon 2.
    Form1 &main = korva::form<Form1>();
    main.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, GenerousWaitMs));
    main.Timer1->fire();
    ASSERT_FALSE(korva::forms().isLoaded(Form4::Number));
    korva::PictureBox *icon = main.Picture1(2);
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, icon->mapTo(&main, icon->rect().center()));
    ASSERT_TRUE(korva::forms().isLoaded(Form4::Number));
    Form4 &window = korva::form<Form4>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, GenerousWaitMs));
    QApplication::processEvents();

    // 2. The 15th, New, 23:00, R, the next day at 00:30, OK. The day panel
    // covers the 15th: its close box first.
    Hand::clickOn(window.Picture4(0));
    Hand::click(window, Hand::cellOf(window, 15));
    Hand::clickOn(window.Day.Command3);
    Hand::typeTime(window.Edit.Text1, QStringLiteral("2300"));
    Hand::choose(window.Edit.Combo7, 4);
    Hand::choose(window.Edit.Combo4, 1);
    Hand::typeTime(window.Edit.Text2, QStringLiteral("0030"));
    Hand::clickOn(window.Edit.Command1);

    // 3. The R icon on the 15th, the row in the grid and in the file.
    EXPECT_EQ(Hand::iconsShown(window, Hand::cellOf(window, 15)), QList<int>{4});
    EXPECT_EQ(Hand::listedRows(window).value(0).section(u'|', 0, 2), "1|23:00|" + language::ActionText[4]);
    EXPECT_EQ(scheduleRows(program.path(QStringLiteral("database/Event.db"))), QStringList{"1|2024/3/15|23:00|R0089|Null|100:30"});

    // 4. A self-test at 10:05, the next minute, reaches the UPS at its minute.
    Hand::clickOn(window.Day.Command3);
    Hand::typeTime(window.Edit.Text1, QStringLiteral("1005"));
    Hand::choose(window.Edit.Combo7, 0);
    Hand::clickOn(window.Edit.Command1);
    EXPECT_EQ(scheduleRows(program.path(QStringLiteral("database/Event.db"))).value(1), "2|2024/3/15|10:05|T|Null|");
    // The day panel closed, the pointer over the 15th's new icon.
    Hand::clickOn(window.Picture4(0));
    const int s = window.Month.IconSize;
    Hand::hover(window, Hand::cellOf(window, 15), QPoint(int(window.Month.Picture1(0)->ScaleWidth()) - 3 * s + 3, 3));
    EXPECT_TRUE(window.Tip.Picture8->isVisible());
    EXPECT_EQ(window.Tip.Label6->Caption(), language::ActionText[0]);
    QDir().mkpath(QStringLiteral(KORVA_BINARY_DIR "/screenshots"));
    window.grab().save(QStringLiteral(KORVA_BINARY_DIR "/screenshots/form4-walk.png"));
    const qsizetype before = sim.loggedCommands().size();
    korva::Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 5, 30)));
    korva::form<Form12>().ScheduleTimer->fire();
    EXPECT_TRUE(waitFor([&] { return sim.loggedCommands().mid(before).contains("T"); }))
        << sim.loggedCommands().mid(before).join(u',').toStdString();
    EXPECT_TRUE(boxes.entries().isEmpty());
}

} // namespace
