// A desktop on which no tray takes the monitor's icon (offscreen here, with
// someone taken to be there to see windows): the main window opens at the
// start, a later start brings it to the front, and closing it asks whether
// to end the monitor or keep it running in the background, saying a UPS
// shutdown the UPS holds.

#include "MainWindowButtons.h"
#include "TestProgram.h"
#include "UpsSimProcess.h"
#include "WaitFor.h"

#include "core/CoreTexts.h"
#include "core/DataCenterDatabase.h"
#include "core/DataCenterReadings.h"
#include "core/Form11.h"
#include "core/Form12.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/SingleInstance.h"
#include "core/TrayIcon.h"
#include "mainwindow/CoreLanguage.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Language.h"
#include "mainwindow/LanguageTableSource.h"
#include "mainwindow/MainWindowForms.h"
#include "platform/MsgBox.h"
#include "platform/forms/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;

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

// The monitor linked to the UPS simulator on COM1, in English.
class DesktopWithoutTrayOnAUps : public DesktopWithoutTrayTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        DesktopWithoutTrayTest::SetUp();
        ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
        program.writeConfig(false, 1);
        ASSERT_TRUE(program.chooseLanguage(0));
        program.mapPort(1, sim.devicePath());
    }
    // Bit 1 of the simulator's status reply: the UPS holds a shutdown, as
    // the UPS itself has it (whether it reports it or not).
    bool upsHoldsShutdown()
    {
        const QString state = sim.control(QStringLiteral("state"));
        return state.size() >= 2 && state.at(state.size() - 2) == QLatin1Char('1');
    }

    UpsSimProcess sim;
};

// The main window's UPS shutdown reached the UPS, which holds it; the close
// box's question says, before the user answers it, that the UPS switches
// off and when, and closing the window sends nothing to the UPS. Once the
// shutdown is cancelled at the UPS, the question no longer says it. With a
// UPS that reports status bit 1 and with one that never does.
TEST_P(DesktopWithoutTrayOnAUps, TheCloseQuestionSaysTheShutdownTheUpsHolds)
{
    const bool reportsBit1 = GetParam();
    korva::form<Form12>();
    ASSERT_TRUE(waitFor(mainWindowInFront));
    ASSERT_TRUE(waitFor([] { return DataCenter::GetLinkOK() && !DataCenter::GetUPSVersion().isEmpty(); }));
    ASSERT_EQ(sim.control(reportsBit1 ? QStringLiteral("shutdownbit on") : QStringLiteral("shutdownbit off")), QStringLiteral("ok"));
    DataCenter::settings().UPSShuntDownDelay = 2;
    Form1 &main = korva::form<Form1>();
    press(main, 6);
    ASSERT_TRUE(waitFor([&] { return Form11::CommandSent && upsHoldsShutdown(); })) << "the UPS does not hold the shutdown";
    QDateTime given;
    for (const korva::testing::LoggedCommand &command : sim.commandLog())
        if (command.text == QLatin1String("S02R9999"))
            given = command.at;
    ASSERT_TRUE(given.isValid()) << sim.loggedCommands().join(u',').toStdString();
    const qsizetype before = sim.loggedCommands().size();

    korva::MsgBoxRecorder boxes(korva::vbCancel);
    main.close();
    ASSERT_EQ(boxes.entries().size(), 1);
    const QString question = boxes.entries().first().prompt;
    static const QRegularExpression held(
        QStringLiteral("The UPS holds the UPS shutdown command S02R9999: it switches off at about (\\d\\d:\\d\\d:\\d\\d)\\."));
    const QRegularExpressionMatch said = held.match(question);
    EXPECT_TRUE(said.hasMatch()) << question.toStdString();
    if (said.hasMatch()) {
        const QTime at = QTime::fromString(said.captured(1), QStringLiteral("HH:mm:ss"));
        const int apart = qAbs(at.secsTo(given.addSecs(120).time()));
        EXPECT_LE(qMin(apart, 24 * 3600 - apart), 2) << "switches off at about " << said.captured(1).toStdString()
                                                     << ", given at " << given.toString().toStdString();
    }
    EXPECT_TRUE(question.startsWith(language::LangText[279])) << question.toStdString();
    EXPECT_TRUE(main.isVisible()) << "Cancel keeps the window";
    EXPECT_TRUE(upsHoldsShutdown());
    EXPECT_FALSE(sim.loggedCommands().mid(before).contains(QStringLiteral("C")));

    // Cancelled at the UPS: the question is the plain one again.
    press(main, 8);
    ASSERT_TRUE(waitFor([&] { return !upsHoldsShutdown() && !korva::forms().isLoaded(Form11::Number); }))
        << "the cancel did not reach the UPS";
    boxes.clear();
    main.close();
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_EQ(boxes.entries().first().prompt, language::LangText[279]);
}

// The same monitor in Simplified Chinese.
class DesktopWithoutTrayOnAUpsInChinese : public DesktopWithoutTrayOnAUps
{
protected:
    static constexpr int SimplifiedChinese = 2;

    void SetUp() override
    {
        DesktopWithoutTrayOnAUps::SetUp();
        ASSERT_TRUE(program.chooseLanguage(SimplifiedChinese));
    }
    // The table's texts of the language: the source of the installed table.
    static QStringList tableTexts()
    {
        QList<QStringList> rows;
        QFile source(QStringLiteral(":/lang/LangData.tsv"));
        QString error;
        EXPECT_TRUE(source.open(QIODevice::ReadOnly) && LanguageTableSource::parse(source.readAll(), rows, &error))
            << error.toStdString();
        QStringList texts;
        for (const QStringList &row : rows)
            texts.append(row.value(SimplifiedChinese));
        return texts;
    }
    // The row of the table whose text `shown` is, its places (%1, %2, ...)
    // filled with anything; -1 when it is no row's text.
    static int rowShown(const QStringList &texts, const QString &shown)
    {
        static const QRegularExpression place(QStringLiteral("%[1-9]"));
        for (int row = 0; row < texts.size(); ++row) {
            const QStringList fixed = texts[row].split(place);
            QStringList escaped;
            for (const QString &part : fixed)
                escaped.append(QRegularExpression::escape(part));
            const QRegularExpression text(QRegularExpression::anchoredPattern(escaped.join(QStringLiteral(".+"))));
            if (!texts[row].trimmed().isEmpty() && text.match(shown).hasMatch())
                return row;
        }
        return -1;
    }
};

// The texts of the UPS shutdown at the table's end reach the screen in the
// language chosen: the sentence the close question adds for a shutdown the
// UPS holds, and the message line's "no cancel was sent" of a UPS whose
// output is off.
TEST_F(DesktopWithoutTrayOnAUpsInChinese, TheUpsShutdownsLastRowsAreShownInTheLanguage)
{
    const QStringList texts = tableTexts();
    ASSERT_GT(texts.size(), DataCenter::CancelNotSentNoCountdownRow);
    korva::form<Form12>();
    ASSERT_TRUE(waitFor(mainWindowInFront));
    ASSERT_TRUE(waitFor([] { return DataCenter::GetLinkOK() && !DataCenter::GetUPSVersion().isEmpty(); }));
    ASSERT_EQ(language::LangText[279], texts[279]);
    DataCenter::settings().UPSShuntDownDelay = 2;
    Form1 &main = korva::form<Form1>();
    press(main, 6);
    ASSERT_TRUE(waitFor([&] { return Form11::CommandSent && upsHoldsShutdown(); })) << "the UPS does not hold the shutdown";

    korva::MsgBoxRecorder boxes(korva::vbCancel);
    main.close();
    ASSERT_EQ(boxes.entries().size(), 1);
    const QString question = boxes.entries().first().prompt;
    const QString start = texts[279] + QStringLiteral("\n\n");
    ASSERT_TRUE(question.startsWith(start)) << question.toStdString();
    const QString sentence = question.mid(start.size());
    EXPECT_TRUE(sentence.contains(QStringLiteral("S02R9999"))) << sentence.toStdString();
    EXPECT_GE(rowShown(texts, sentence), 0) << "not a text of the language: " << sentence.toStdString();

    press(main, 8);
    ASSERT_TRUE(waitFor([&] { return !upsHoldsShutdown() && !korva::forms().isLoaded(Form11::Number); }))
        << "the cancel did not reach the UPS";
    ASSERT_EQ(sim.control(QStringLiteral("set output 0")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([] { return DataCenter::GetLinkOK() && DataCenter::GetOutputVolt() <= 0; }));
    press(main, 8);
    const QString line = main.Combo1->Text();
    EXPECT_TRUE(line.endsWith(QStringLiteral("  ") + texts[DataCenter::CancelNotSentNoCountdownRow])) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Bit1, DesktopWithoutTrayOnAUps, ::testing::Bool(), [](const ::testing::TestParamInfo<bool> &info) {
    return std::string(info.param ? "ups_reports_bit_1" : "ups_never_reports_bit_1");
});

} // namespace
