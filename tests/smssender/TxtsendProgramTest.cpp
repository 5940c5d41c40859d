#include "CapturedOutput.h"
#include "EnvVar.h"
#include "FakeGateway.h"
#include "SmsTestSupport.h"
#include "TempProgramFolder.h"
#include "WaitFor.h"

#include "smssender/Form1.h"
#include "smssender/SmsOutcome.h"
#include "smssender/TxtsendPictures.h"
#include "smssender/TxtsendProgram.h"

#include "platform/MsgBox.h"
#include "platform/Wait.h"
#include "platform/forms/Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using txtsend::SmsOptions;
using txtsend::TxtsendProgram;

namespace {

// A program folder with the language table and the settings file.
class TxtsendProgramTest : public ::testing::Test
{
protected:
    void SetUp() override { smstest::writeLangData(folder.path()); }

    static SmsOptions options(bool testMode)
    {
        SmsOptions o;
        o.account = QStringLiteral("acct01");
        o.password = QStringLiteral("pw01");
        o.phone = QStringLiteral("+886912345678");
        o.message = QStringLiteral("Send Test OK");
        o.testMode = testMode;
        o.language = 1;
        return o;
    }

    void start(TxtsendProgram &program, quint16 port)
    {
        smstest::writeSettingsFile(folder.path(), port);
        QObject::connect(&program, &TxtsendProgram::ended, [this](int status) { endings << status; });
        program.start();
    }

    static void click(QWidget *widget, QEvent::Type type)
    {
        QMouseEvent event(type, QPointF(10, 10), widget->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    TempProgramFolder folder;
    QList<int> endings;
};

// The window shows the outcome until OK. Its bar fills only when the
// gateway took the SMS: a refusal, or an answer without a code it is known
// to give, empties what the request had filled.
TEST_F(TxtsendProgramTest, TestRunShowsTheOutcomeAndStaysUntilOk)
{
    const struct {
        const char *answer;
        const char *status;
        bool fullBar;
        int exitStatus;
    } cases[] = {
        {"0", "tw190", true, txtsend::ExitAnswered},      // ReplyText(0)
        {"-100", "tw196", false, txtsend::ExitRefused},   // ReplyText(6)
        {"OK", "tw186-tw346", false, txtsend::ExitFailed},         // no code it is known to give
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        endings.clear();
        FakeGateway gateway;
        gateway.script({{c.answer}});
        TxtsendProgram program(options(true), false);
        start(program, gateway.port());

        txtsend::Form1 *window = program.window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(window->size(), QSize(482, 67));
        EXPECT_EQ(window->Label2->Caption(), "tw185");
        EXPECT_EQ(window->Label5->Caption(), "tw82");
        const QImage bar = txtsend::TxtsendPictures::bar();
        const auto barAt = [&](int x) { return window->Picture6->Image().pixel(27 + x, 27 + 10) == bar.pixel(1 + x, 1 + 10); };
        EXPECT_FALSE(barAt(300));

        ASSERT_TRUE(waitFor([&] { return program.sender()->outcome().kind != txtsend::SmsOutcome::Pending; }));
        EXPECT_EQ(window->Label2->Caption(), c.status);
        // The bar copied from its pixel (1, 1): the whole of it once the
        // gateway took the SMS, none of it for any other outcome.
        EXPECT_EQ(barAt(100), c.fullBar);
        EXPECT_EQ(barAt(300), c.fullBar);
        // Also once the gateway's close has come through: only OK ends it.
        ASSERT_TRUE(waitFor([&] { return program.sender()->socketState() == QAbstractSocket::UnconnectedState; }));
        EXPECT_TRUE(endings.isEmpty());
        EXPECT_TRUE(window->isVisible());

        click(window->Label5, QEvent::MouseButtonPress);
        EXPECT_EQ(window->Picture7->Picture(), window->Picture9->Picture());
        EXPECT_TRUE(endings.isEmpty());
        click(window->Label5, QEvent::MouseButtonRelease);
        EXPECT_EQ(window->Picture7->Picture(), window->Picture8->Picture());
        EXPECT_EQ(endings, QList<int>{c.exitStatus});
    }
}

// Gateway 0 takes no phone number that starts with 0: a test run warns in
// a box first, with its OK in the chosen language (both Chinese ones), and
// the window that says it is connecting opens once the box is answered.
TEST_F(TxtsendProgramTest, ThePhoneNumberWarningComesBeforeTheWindowWithOkInTheChosenLanguage)
{
    const EnvVar boxesShown("KORVA_HEADLESS", "0");
    for (const auto &[language, texts] : {std::pair{1, "tw"}, std::pair{2, "cn"}}) {
        SCOPED_TRACE(language);
        SmsOptions o = options(true);
        o.language = qint16(language);
        o.phone = QStringLiteral("0912345678");
        TxtsendProgram program(o, false);
        QString boxOk;
        bool windowShownWithTheBox = true;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            boxOk = box->button(QMessageBox::Ok)->text();
            windowShownWithTheBox = program.window() && program.window()->isVisible();
            box->button(QMessageBox::Ok)->click();
        });
        start(program, smstest::unansweredPort());
        EXPECT_EQ(boxOk, QString::fromLatin1(texts) + "82");
        EXPECT_FALSE(windowShownWithTheBox);
        ASSERT_NE(program.window(), nullptr);
        EXPECT_TRUE(program.window()->isVisible());
        EXPECT_EQ(program.window()->Label2->Caption(), QString::fromLatin1(texts) + "185");
    }
    korva::setButtonText(korva::vbOK, QString());
    korva::preferSimplifiedChinese(false);
}

TEST_F(TxtsendProgramTest, TestRunNamesAMissingGatewayAddressInItsWindow)
{
    TxtsendProgram program(options(true), false);
    QObject::connect(&program, &TxtsendProgram::ended, [this](int status) { endings << status; });
    program.start();   // no txtsend.ini: no gateway address
    ASSERT_NE(program.window(), nullptr);
    EXPECT_EQ(program.window()->Label2->Caption(), "tw186-tw286");
    EXPECT_EQ(program.sender()->outcome().kind, txtsend::SmsOutcome::Failed);
    EXPECT_TRUE(endings.isEmpty());   // the window stays until OK
}

// OK while connecting ends the run at once as a send that failed, and says
// why: in the status line given to the program that started it, in the
// line's language, and on standard error.
TEST_F(TxtsendProgramTest, OkWhileConnectingEndsAtOnceAndLateEventsAreQuiet)
{
    TxtsendProgram program(options(true), false);
    start(program, smstest::unansweredPort());
    captureStandardOutput();
    captureStandardError();
    click(program.window()->Picture7, QEvent::MouseButtonPress);
    click(program.window()->Picture7, QEvent::MouseButtonRelease);
    const std::string output = capturedStandardOutput();
    const std::string errors = capturedStandardError();
    EXPECT_EQ(endings, QList<int>{txtsend::ExitFailed});
    EXPECT_EQ(output, "tw186-tw347\n");
    EXPECT_EQ(errors, "TXTSEND: gateway 0: failed: closed before the gateway answered\n");
    EXPECT_EQ(program.sender()->socketState(), QAbstractSocket::UnconnectedState);
    // The sender's ticks, past the connection's time limit, and whatever
    // else is pending end nothing more.
    for (int tick = 0; tick < 40; ++tick)
        program.sender()->timerTick();
    korva::doEvents();
    EXPECT_EQ(endings.size(), 1);
    EXPECT_EQ(program.sender()->status(), "tw186-tw347");
}

// Closed once the whole request has reached the gateway, the run ends
// without knowing whether the SMS went out, and says that, in the line's
// language, to the program that started it.
TEST_F(TxtsendProgramTest, ClosingTheWindowEndsTheRun)
{
    FakeGateway gateway;
    gateway.script({}, FakeGateway::Ending::StayOpen);
    TxtsendProgram program(options(true), false);
    start(program, gateway.port());
    ASSERT_TRUE(waitFor([&] { return gateway.requestComplete(); }));
    captureStandardOutput();
    program.window()->close();
    EXPECT_EQ(capturedStandardOutput(), "tw364\n");
    EXPECT_EQ(endings, QList<int>{txtsend::ExitUnknown});
    EXPECT_EQ(program.sender()->status(), "tw364");
    EXPECT_EQ(program.sender()->socketState(), QAbstractSocket::UnconnectedState);
}

// An alert run shows no window; its status line, in the language of its
// line, goes to standard output, where Korva reads what to show.
TEST_F(TxtsendProgramTest, AlertRunHasNoWindowAndEndsByItself)
{
    FakeGateway gateway;
    gateway.script({{"-1"}});
    TxtsendProgram program(options(false), false);
    captureStandardOutput();
    start(program, gateway.port());
    EXPECT_EQ(program.window(), nullptr);
    const bool ended = waitFor([&] { return !endings.isEmpty(); });
    const std::string output = capturedStandardOutput();
    ASSERT_TRUE(ended);
    EXPECT_EQ(endings, QList<int>{txtsend::ExitRefused});
    EXPECT_EQ(program.sender()->status(), "tw191");  // ReplyText(1)
    EXPECT_EQ(output, "tw191\n");
    EXPECT_EQ(program.sender()->outcome().detail, "gateway 0: refused: answered -1 (en191)");
}

TEST_F(TxtsendProgramTest, TestRunWithNobodyWatchingEndsByItself)
{
    FakeGateway gateway;
    gateway.script({{"ERR: 105, x"}});
    SmsOptions o = options(true);
    o.gateway = 1;
    TxtsendProgram program(o, true);
    start(program, gateway.port());
    ASSERT_TRUE(waitFor([&] { return !endings.isEmpty(); }));
    EXPECT_EQ(endings, QList<int>{txtsend::ExitRefused});
    EXPECT_EQ(program.sender()->status(), "tw227");  // ErrorText(9)
}

} // namespace
