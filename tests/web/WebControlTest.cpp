// The remote control: posted text, output voltage, clock and hash against
// the command slot and the countdowns.

#include "WebFixture.h"

#include "core/DataCenterReadings.h"
#include "core/Form10.h"
#include "core/Form11.h"
#include "core/UserCommandSlot.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/forms/FormRegistry.h"
#include "web/Form8.h"
#include "web/MD5BAS.h"
#include "web/TemplateTags.h"
#include "web/WebLogin.h"
#include "web/WebSever.h"

using namespace webtest;

namespace {

struct Outcome {
    QStringList commands;   // what reached the command slot, in order
    int upsRestore = -2;    // restore minutes of the UPS countdown; -2: none started
    bool computer = false;  // the computer countdown started
    int errorLines = 0;
};

class WebControlTest : public WebFixture
{
protected:
    // Serves a control page (a fresh key), then runs the command at `time`.
    Outcome run(const QString &text, float volts, QTime time, bool withHash = true)
    {
        DataCenter::UPSReadings.OutputVolt = volts;
        korva::Clock::setNow(QDateTime(QDate(2024, 5, 7), time));
        QString page = QStringLiteral("<%GETCONTROLKEY%>");
        WebSever::ApplyTemplateTags(page);
        Outcome out;
        {
            eventtest::CommandRecorder recorder;
            ClockDriver driver;
            server().AnyControl(withHash ? text + QLatin1Char('+') + WebLogin::ControlHash() : text);
            recorder.take();
            out.commands = recorder.sent;
        }
        if (korva::forms().isLoaded(Form11::Number) && Form11::CommandPending)
            out.upsRestore = Form11::PendingCommand.contains(QLatin1Char('R')) ? Form11::PendingCommand.mid(4).toInt() : -1;
        out.computer = korva::forms().isLoaded(Form10::Number);
        out.errorLines = int(korva::ErrorList::instance().lines().size());
        korva::forms().unload(Form10::Number);
        korva::forms().unload(Form11::Number);
        Form11::CommandPending = false;
        DataCenter::UserCommand().clear();
        korva::ErrorList::instance().clear();
        return out;
    }
};

} // namespace

TEST_F(WebControlTest, CommandTable)
{
    const QTime noon(12, 0);
    struct Case {
        const char *text;
        float volts;
        QTime time;
        bool hash;
        QStringList commands;
        int upsRestore;
        bool computer;
        int errorLines;
    };
    const Case cases[] = {
        {"T", 0, noon, false, {"T"}, -2, false, 0},
        {"L", 230, noon, false, {"TL"}, -2, false, 0},
        {"D10", 230, noon, false, {"T10"}, -2, false, 0},
        {"D10&x=1", 230, noon, false, {"T10"}, -2, false, 0},
        {"D5\rS01R0001", 230, noon, false, {}, -2, false, 0},
        {"D123", 230, noon, false, {}, -2, false, 0},
        {"D", 230, noon, false, {}, -2, false, 0},
        {"P", 230, noon, false, {"CT"}, -2, false, 0},
        {"Q", 230, noon, false, {"Q"}, -2, false, 0},
        {"C", 0, noon, false, {}, -2, false, 0},            // cancels, no "C" without output
        {"C", 230, noon, false, {"C"}, -2, false, 0},
        {"S", 230, noon, true, {"C"}, 1, false, 0},
        {"S", 230, noon, false, {}, -2, false, 0},           // no hash
        {"S", 0, noon, true, {}, -2, false, 0},              // no output voltage
        {"s", 230, noon, true, {}, -2, false, 0},            // lower case
        {"M", 0, noon, true, {}, -2, true, 0},
        {"A", 230, noon, true, {"C"}, 1, true, 0},
        {"R0+13+30", 230, noon, true, {"C"}, 89, false, 0},
        {"B1+08+00", 0, QTime(22, 30), true, {}, -2, true, 0},      // the UPS part needs output
        {"B1+08+00", 230, QTime(22, 30), true, {"C"}, 569, true, 0},
        {"R0+13+30", 230, QTime(14, 0), true, {}, -2, false, 1},     // the past
        {"R0+12+01", 230, QTime(12, 0), true, {}, -2, false, 1},     // N = 0
        {"R0+12+00", 230, QTime(12, 0, 30), true, {}, -2, false, 1}, // the current minute: N = -1
        {"R0+24+00", 230, noon, true, {}, -2, false, 1},
        {"R0+13+60", 230, noon, true, {}, -2, false, 1},
        {"R0+999+00", 230, noon, true, {}, -2, false, 1},
        {"R9+23+59", 230, noon, true, {}, -2, false, 1},             // beyond 9999 minutes
        {"R0+13", 230, noon, true, {}, -2, false, 1},
        {"X", 230, noon, true, {}, -2, false, 0},
    };
    for (const Case &c : cases) {
        const Outcome o = run(QString::fromLatin1(c.text), c.volts, c.time, c.hash);
        const std::string at = std::string(c.text) + " at " + c.time.toString().toStdString();
        EXPECT_EQ(o.commands, c.commands) << at;
        EXPECT_EQ(o.upsRestore, c.upsRestore) << at;
        EXPECT_EQ(o.computer, c.computer) << at;
        EXPECT_EQ(o.errorLines, c.errorLines) << at;
    }
}

TEST_F(WebControlTest, TheHashHoldsOnlyUntilTheNextControlPage)
{
    DataCenter::UPSReadings.OutputVolt = 0;
    // Before any control page there is no key, and no hash is taken.
    EXPECT_TRUE(WebSever::ControlKey.isEmpty());
    EXPECT_TRUE(WebLogin::ControlHash().isEmpty());
    server().AnyControl(QStringLiteral("M+") + MD5BAS::MD5Hex(MD5BAS::MD5Hex(ControlPassword)));
    EXPECT_FALSE(korva::forms().isLoaded(Form10::Number));

    QString page = QStringLiteral("<%GETCONTROLKEY%>");
    WebSever::ApplyTemplateTags(page);
    const QString old = WebLogin::ControlHash();
    page = QStringLiteral("<%GETCONTROLKEY%>");
    WebSever::ApplyTemplateTags(page);
    server().AnyControl(QStringLiteral("M+") + old);
    EXPECT_FALSE(korva::forms().isLoaded(Form10::Number));
    server().AnyControl(QStringLiteral("M+") + WebLogin::ControlHash());
    EXPECT_TRUE(korva::forms().isLoaded(Form10::Number));
}
