// The remote control: posted text, output voltage, clock and hash against
// the command slot, the countdowns and the answer; the keys of the pages.

#include "WebFixture.h"

#include "core/DataCenterReadings.h"
#include "core/Form10.h"
#include "core/Form11.h"
#include "core/Settings.h"
#include "core/UserCommandSlot.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/forms/FormRegistry.h"
#include "web/ControlKeys.h"
#include "web/Form8.h"
#include "web/LoginThrottle.h"
#include "web/MD5BAS.h"
#include "web/TemplateTags.h"
#include "web/WebSever.h"

#include <QRegularExpression>

using namespace webtest;

namespace {

struct Outcome {
    CommandAnswer answer = CommandAnswer::None;
    QStringList commands;   // what reached the command slot, in order
    QStringList kept;       // shutdowns and cancels waiting for the link
    int upsRestore = -2;    // restore minutes of the UPS countdown; -2: none started
    bool computer = false;  // the computer countdown started
    int errorLines = 0;
};

class WebControlTest : public WebFixture
{
protected:
    // Serves a control page (a fresh key), then runs the command at `time`:
    // `text` with the hash of the page's key added as its last word, or put
    // in the place of "%H" (and the key in the place of "%K").
    Outcome run(const QString &text, float volts, QTime time, bool withHash = true, bool linked = true)
    {
        DataCenter::UPSReadings.LinkOK = DataCenter::Flag(linked);
        DataCenter::UPSReadings.OutputVolt = volts;
        // The record of the UPS's shutdown hears the same reply.
        DataCenter::UpsShutdownClock() = UpsClock();
        if (linked)
            DataCenter::UpsShutdownClock().heard(CommandSlot::UpsWord{false, volts > 0});
        korva::Clock::setNow(QDateTime(QDate(2024, 5, 7), time));
        QString page = QStringLiteral("<%GETCONTROLKEY%>");
        WebSever::ApplyTemplateTags(page);
        QString posted = text;
        if (withHash && text.contains(QLatin1String("%H")))
            posted.replace(QLatin1String("%H"), ControlKeys::hash(page)).replace(QLatin1String("%K"), page);
        else if (withHash)
            posted += QLatin1Char('+') + ControlKeys::hash(page);
        Outcome out;
        {
            eventtest::CommandRecorder recorder;
            ClockDriver driver;
            out.answer = server().AnyControl(posted);
            recorder.take();
            out.commands = recorder.sent;
        }
        for (const CommandSlot::Unsettled &left : DataCenter::UserCommand().unsettled())
            out.kept << left.text;
        if (korva::forms().isLoaded(Form11::Number))
            out.upsRestore = Form11::PendingCommand.contains(QLatin1Char('R')) ? Form11::PendingCommand.mid(4).toInt() : -1;
        out.computer = korva::forms().isLoaded(Form10::Number);
        out.errorLines = int(korva::ErrorList::instance().lines().size());
        korva::forms().unload(Form10::Number);
        korva::forms().unload(Form11::Number);
        Form11::CommandPending = false;
        DataCenter::UserCommand() = CommandSlot();
        korva::ErrorList::instance().clear();
        return out;
    }
};

} // namespace

TEST_F(WebControlTest, CommandTable)
{
    const QTime noon(12, 0);
    using A = CommandAnswer;
    struct Case {
        const char *text;
        float volts;
        QTime time;
        bool hash;
        QStringList commands;
        int upsRestore;
        bool computer;
        int errorLines;   // said: failures, and the UPS's shutdown taken
        CommandAnswer answer;
    };
    const Case cases[] = {
        {"T", 0, noon, false, {"T"}, -2, false, 0, A::Sent},
        {"L", 230, noon, false, {"TL"}, -2, false, 0, A::Sent},
        {"D10", 230, noon, false, {"T10"}, -2, false, 0, A::Sent},
        {"D5", 230, noon, false, {"T05"}, -2, false, 0, A::Sent},                 // two digits
        {"D10&x=1", 230, noon, false, {"T10"}, -2, false, 0, A::Sent},
        {"D5\rS01R0001", 230, noon, false, {}, -2, false, 0, A::BadTestMinutes},
        {"D99", 230, noon, false, {"T99"}, -2, false, 0, A::Sent},
        {"D0", 230, noon, false, {}, -2, false, 0, A::BadTestMinutes},
        {"D00", 230, noon, false, {}, -2, false, 0, A::BadTestMinutes},
        {"D123", 230, noon, false, {}, -2, false, 0, A::BadTestMinutes},
        {"D", 230, noon, false, {}, -2, false, 0, A::BadTestMinutes},
        {"P", 230, noon, false, {"CT"}, -2, false, 0, A::Sent},
        {"Q", 230, noon, false, {"Q"}, -2, false, 0, A::Sent},
        {"C", 0, noon, false, {}, -2, false, 1, A::CancelledNotSent},     // cancels, no "C" without output, said
        {"C", 230, noon, false, {"C"}, -2, false, 0, A::Cancelled},
        {"S", 230, noon, true, {"C", "S01R0001"}, 1, false, 1, A::UPSShutdown},
        {"S", 230, noon, false, {}, -2, false, 0, A::WrongPassword},           // no hash
        {"S", 0, noon, true, {}, -2, false, 0, A::NoOutput},              // no output voltage
        {"s", 230, noon, true, {}, -2, false, 0, A::UnknownCommand},            // lower case
        {"M", 0, noon, true, {}, -2, true, 0, A::SysShutdown},
        {"A", 230, noon, true, {"C", "S01R0001"}, 1, true, 1, A::BothShutdown},
        {"R0+13+30", 230, noon, true, {"C", "S01R0089"}, 89, false, 1, A::UPSShutdown},
        {"B1+08+00", 0, QTime(22, 30), true, {}, -2, true, 0, A::SysShutdownUPSNoOutput},  // the UPS part needs output
        {"B1+08+00", 230, QTime(22, 30), true, {"C", "S01R0569"}, 569, true, 1, A::BothShutdown},
        {"R0+13+30", 230, QTime(14, 0), true, {}, -2, false, 1, A::BadRestart},     // the past
        {"R0+12+01", 230, QTime(12, 0), true, {}, -2, false, 1, A::BadRestart},     // N = 0
        {"R0+12+00", 230, QTime(12, 0, 30), true, {}, -2, false, 1, A::BadRestart}, // the current minute: N = -1
        {"R0+24+00", 230, noon, true, {}, -2, false, 1, A::BadRestart},
        {"R0+13+60", 230, noon, true, {}, -2, false, 1, A::BadRestart},
        {"R0+999+00", 230, noon, true, {}, -2, false, 1, A::BadRestart},
        {"R9+23+59", 230, noon, true, {}, -2, false, 1, A::BadRestart},             // beyond 9999 minutes
        {"R0+13", 230, noon, true, {}, -2, false, 1, A::BadRestart},
        {"X", 230, noon, true, {}, -2, false, 0, A::UnknownCommand},
    };
    for (const Case &c : cases) {
        const Outcome o = run(QString::fromLatin1(c.text), c.volts, c.time, c.hash);
        const std::string at = std::string(c.text) + " at " + c.time.toString().toStdString();
        EXPECT_EQ(o.commands, c.commands) << at;
        EXPECT_EQ(o.upsRestore, c.upsRestore) << at;
        EXPECT_EQ(o.computer, c.computer) << at;
        EXPECT_EQ(o.errorLines, c.errorLines) << at;
        EXPECT_EQ(answerCode(o.answer), answerCode(c.answer)) << at;
    }
}

// Every shutdown posted as the control page's formats put it: the hash
// straight after the letter of S, M and A, after the restore time of R and
// B, or as a word of its own; with or without the page's key after it.
// Nothing else holds the hash's place.
TEST_F(WebControlTest, EveryShutdownTakesItsPostFormats)
{
    const QTime noon(12, 0);
    const QTime evening(22, 30);
    const QStringList ups{"C", "S01R0001"};
    struct Case {
        const char *text;   // %H the hash of the page's key %K
        QTime time;
        QStringList commands;
        bool computer;
        const char *answer;
    };
    const Case cases[] = {
        {"S%H", noon, ups, false, "ups-shutdown"},
        {"S%H+%K", noon, ups, false, "ups-shutdown"},
        {"S+%H", noon, ups, false, "ups-shutdown"},
        {"S+%H+%K", noon, ups, false, "ups-shutdown"},
        {"R0+13+30+%H", noon, {"C", "S01R0089"}, false, "ups-shutdown"},
        {"R0+13+30+%H+%K", noon, {"C", "S01R0089"}, false, "ups-shutdown"},
        {"M%H", noon, {}, true, "pc-shutdown"},
        {"M%H+%K", noon, {}, true, "pc-shutdown"},
        {"M+%H+%K", noon, {}, true, "pc-shutdown"},
        {"A%H", noon, ups, true, "both-shutdown"},
        {"A%H+%K", noon, ups, true, "both-shutdown"},
        {"A+%H+%K", noon, ups, true, "both-shutdown"},
        {"B1+08+00+%H", evening, {"C", "S01R0569"}, true, "both-shutdown"},
        {"B1+08+00+%H+%K", evening, {"C", "S01R0569"}, true, "both-shutdown"},
        // Not the hash's place.
        {"SS%H", noon, {}, false, "wrong-password"},
        {"S%H%H", noon, {}, false, "wrong-password"},
        {"S%Hx+%K", noon, {}, false, "wrong-password"},
        {"M%H+x", noon, {}, false, "wrong-password"},
        {"R%H", noon, {}, false, "wrong-password"},
        {"R0+13+30%H", noon, {}, false, "wrong-password"},   // the restore time ends in "+"
        {"B%H+%K", evening, {}, false, "wrong-password"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome o = run(QString::fromLatin1(c.text), 230, c.time);
        EXPECT_EQ(o.commands, c.commands);
        EXPECT_EQ(o.computer, c.computer);
        EXPECT_EQ(answerCode(o.answer).toStdString(), c.answer);
    }
}

// With the UPS not connected (its readings cleared), no command but a
// cancel is kept for the link's return: the answer says so, and a line goes
// to the error list (standard error). What needs no UPS still happens, and
// the answer says both parts.
TEST_F(WebControlTest, CommandsWhileTheUpsIsNotConnected)
{
    using A = CommandAnswer;
    const struct {
        const char *text;
        bool hash;
        bool computer;
        int errorLines;
        CommandAnswer answer;
        QStringList kept;
    } cases[] = {
        {"T", false, false, 1, A::NotLinked, {}},
        {"L", false, false, 1, A::NotLinked, {}},
        {"D5", false, false, 1, A::NotLinked, {}},
        {"P", false, false, 1, A::NotLinked, {}},
        {"Q", false, false, 1, A::NotLinked, {}},
        {"D0", false, false, 0, A::BadTestMinutes, {}},
        {"S", true, false, 1, A::NotLinked, {}},
        {"R0+13+30", true, false, 1, A::NotLinked, {}},
        {"S", false, false, 0, A::WrongPassword, {}},
        {"M", true, true, 0, A::SysShutdown, {}},
        {"A", true, true, 1, A::SysShutdownUPSNotLinked, {}},  // the UPS part is said not sent
        {"C", false, false, 1, A::CancelWaiting, {"C"}},       // kept for the link, and said
    };
    for (const auto &c : cases) {
        const Outcome o = run(QString::fromLatin1(c.text), 0, QTime(12, 0), c.hash, false);
        EXPECT_TRUE(o.commands.isEmpty()) << c.text;
        EXPECT_EQ(o.kept, c.kept) << c.text;
        EXPECT_EQ(o.upsRestore, -2) << c.text;
        EXPECT_EQ(o.computer, c.computer) << c.text;
        EXPECT_EQ(o.errorLines, c.errorLines) << c.text;
        EXPECT_EQ(answerCode(o.answer), answerCode(c.answer)) << c.text;
    }
    EXPECT_TRUE(DataCenter::UserCommand().isEmpty());
}

// Commands posted faster than the link sends them: each takes the place of
// the one before it, and the answer says so; only the last reaches the UPS.
TEST_F(WebControlTest, ACommandThatReplacesOneNotYetSentSaysSo)
{
    DataCenter::UPSReadings.LinkOK = DataCenter::True;
    QStringList answers;
    for (const char *text : {"D5", "D7", "D9"})
        answers << answerCode(server().AnyControl(QString::fromLatin1(text)));
    EXPECT_EQ(answers, QStringList({"sent", "replaced", "replaced"}));
    EXPECT_EQ(DataCenter::UserCommand(), QStringLiteral("T09"));
    DataCenter::UserCommand().clear();
    EXPECT_EQ(answerCode(server().AnyControl(QStringLiteral("Q"))), QStringLiteral("sent"));
}

TEST_F(WebControlTest, PagesOpenSideBySideKeepTheirKeysForOneCommandAndTenMinutes)
{
    DataCenter::UPSReadings.OutputVolt = 0;
    const auto computerShutdown = [&](const QString &key, const QString &password = ControlPassword) {
        const CommandAnswer answer = server().AnyControl(QStringLiteral("M+") + MD5BAS::MD5Hex(MD5BAS::MD5Hex(password) + key));
        korva::forms().unload(Form10::Number);
        return answerCode(answer);
    };
    const auto served = [] {
        QString page = QStringLiteral("<%GETCONTROLKEY%>");
        WebSever::ApplyTemplateTags(page);
        return page;
    };
    // Before any page was served no key holds.
    EXPECT_TRUE(ControlKeys::last().isEmpty());
    EXPECT_EQ(computerShutdown(QString()), QStringLiteral("wrong-password"));

    // A control page, then a schedule day page: both keys hold, once each.
    const QString control = served();
    const QString schedule = served();
    EXPECT_NE(control, schedule);
    EXPECT_EQ(ControlKeys::last(), schedule);
    EXPECT_EQ(computerShutdown(control, QStringLiteral("not it")), QStringLiteral("wrong-password"));
    EXPECT_EQ(computerShutdown(control), QStringLiteral("pc-shutdown"));
    EXPECT_EQ(computerShutdown(control), QStringLiteral("stale-page"));
    EXPECT_EQ(computerShutdown(schedule), QStringLiteral("pc-shutdown"));

    // A page served more than ten minutes ago is stale; of the pages
    // served, the sixteen newest hold.
    const QString old = served();
    korva::Clock::advance(ControlKeys::LifeMs);
    const QString tenMinutesLater = served();
    korva::Clock::advance(1);
    EXPECT_EQ(computerShutdown(old), QStringLiteral("stale-page"));
    EXPECT_EQ(computerShutdown(tenMinutesLater), QStringLiteral("pc-shutdown"));
    const QString sixteenth = served();
    for (int i = 1; i < ControlKeys::ValidKeys; ++i)
        served();
    EXPECT_EQ(computerShutdown(sixteenth), QStringLiteral("pc-shutdown"));
    const QString seventeenth = served();
    for (int i = 0; i < ControlKeys::ValidKeys; ++i)
        served();
    EXPECT_EQ(computerShutdown(seventeenth), QStringLiteral("stale-page"));

    // Without a usable control password no key helps.
    DataCenter::settings().ControlPassword.clear();
    EXPECT_EQ(computerShutdown(served()), QStringLiteral("no-control-password"));
    EXPECT_FALSE(korva::forms().isLoaded(Form10::Number));
}

TEST_F(WebControlTest, APageFromBeforeARestartIsStaleNeverAGuess)
{
    DataCenter::UPSReadings.OutputVolt = 0;
    const auto controlKey = [&](const QString &cookie) {
        static const QRegularExpression key(QStringLiteral("id=\"control-key\" value=\"([A-Za-z0-9]{31})\""));
        return key.match(QString::fromUtf8(get(QStringLiteral("/controlmain.htm"), cookie).bytes)).captured(1);
    };
    // What the page posts for a computer shutdown: the hash, then its key.
    const auto shutdown = [&](const QString &cookie, const QString &hashKey, const QString &namedKey,
                              const QString &password = ControlPassword) {
        const QString hash = MD5BAS::MD5Hex(MD5BAS::MD5Hex(password) + hashKey);
        const Reply r = post(QStringLiteral("/controlmain.htm"), "T1=M+" + hash.toUtf8() + "+" + namedKey.toUtf8(), cookie);
        korva::forms().unload(Form10::Number);
        static const QRegularExpression answer(QStringLiteral("data-answer=\"([a-z-]*)\""));
        return answer.match(QString::fromUtf8(r.bytes)).captured(1);
    };
    const QString before = controlKey(logIn());
    ASSERT_EQ(before.size(), 31);

    WebSever::StopWebServer();
    WebSever::StartWebServer();
    ASSERT_TRUE(server().isListening());
    const QString cookie = logIn();
    // The old page, sent again and again with the right password: a page to
    // show again, and no guess at the password.
    for (int n = 0; n <= LoginThrottle::FreeFailures; ++n)
        EXPECT_EQ(shutdown(cookie, before, before), QStringLiteral("stale-page")) << "post " << n;
    EXPECT_EQ(server().answersWaiting(), 0);
    const QString errors = korva::ErrorList::instance().lines().join(u'\n');
    EXPECT_FALSE(errors.contains(QStringLiteral("web passwords"))) << errors.toStdString();

    // A key of this run: a wrong password is one, the right one holds. A
    // key of no run named beside the hash of one of this run proves nothing.
    const QString now = controlKey(cookie);
    EXPECT_EQ(shutdown(cookie, now, now, QStringLiteral("not it")), QStringLiteral("wrong-password"));
    EXPECT_EQ(shutdown(cookie, now, WebSever::MakeRandomKey()), QStringLiteral("stale-page"));
    EXPECT_EQ(shutdown(cookie, now, now), QStringLiteral("pc-shutdown"));
}

// A post proves the control password with one hash, in its place: the
// last word of its field, or the word before the page's key. Anything else
// there, a run of candidate hashes among them, is a wrong password.
TEST_F(WebControlTest, AControlHashIsOneWordInItsPlaceComparedWhole)
{
    DataCenter::UPSReadings.LinkOK = DataCenter::True;
    DataCenter::UPSReadings.OutputVolt = 0;
    QString madeUp;
    for (int n = 1; n <= 240; ++n)
        madeUp += MD5BAS::MD5Hex(QString::number(n));
    struct Case {
        const char *path;
        const char *body;   // %H the hash with the page's key %K; %W 240 made-up hashes
        const char *answer;
    };
    const Case cases[] = {
        {"/controlmain.htm", "T1=M+%H+%K", "pc-shutdown"},                 // as the page posts it
        {"/controlmain.htm", "T1=M+%H", "pc-shutdown"},
        {"/controlmain.htm", "T1=M%H", "pc-shutdown"},                     // straight after the letter
        {"/controlmain.htm", "T1=M%H+%K", "pc-shutdown"},
        {"/controlmain.htm", "T1=MM%H+%K", "wrong-password"},
        {"/controlmain.htm", "T1=M+%H+%K&x=1", "pc-shutdown"},
        {"/controlmain.htm", "T1=M%W%H+%K", "wrong-password"},             // candidates run together
        {"/controlmain.htm", "T1=M+%W%H+%K", "wrong-password"},
        {"/controlmain.htm", "T1=M+%H%H+%K", "wrong-password"},
        {"/controlmain.htm", "T1=M+%H+%W+%K", "wrong-password"},           // the right one before its place
        {"/controlmain.htm", "T1=M+%H+0123456789abcdef0123456789abcdef", "wrong-password"},
        {"/controlmain.htm", "T1=M+x%H+%K", "wrong-password"},
        {"/controlmain.htm", "T1=M+%H0+%K", "wrong-password"},
        {"/controlmain.htm", "T1=M+%K", "wrong-password"},
        {"/scheduleevent.htm", "T2=2024+5+7+13+27+S+N+0+0+0&K=%H+%K", "added"},
        {"/scheduleevent.htm", "T2=2024+5+7+13+27+S+N+0+0+0&K=%H", "added"},
        {"/scheduleevent.htm", "T2=2024+5+7+13+27+S+N+0+0+0&K=%W%H+%K", "wrong-password"},
        {"/scheduleevent.htm", "T2=2024+5+7+13+27+S+N+0+0+0&K=%H%H+%K", "wrong-password"},
        {"/scheduleevent.htm", "T2=2024+5+7+13+27+S+N+0+0+%H&K=", "wrong-password"},   // outside K
        {"/scheduleevent.htm", "T2=2024+5+7+13+27+S+N+0+0+0&K=+%K&x=%H", "wrong-password"},
    };
    static const QRegularExpression keyOf(QStringLiteral("id=\"control-key\" value=\"([A-Za-z0-9]{31})\""));
    static const QRegularExpression answerOf(QStringLiteral("data-answer=\"([a-z-]*)\""));
    int address = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body);
        // Each from an address of its own: no answer waits for the wrong
        // passwords of the cases before.
        const QString from = QStringLiteral("127.0.2.%1").arg(++address);
        const QString cookie = logIn(from);
        const QString key = keyOf.match(QString::fromUtf8(get(QLatin1String(c.path), cookie, from).bytes)).captured(1);
        ASSERT_EQ(key.size(), 31);
        const QString body = QString::fromLatin1(c.body)
                                 .replace(QLatin1String("%W"), madeUp)
                                 .replace(QLatin1String("%H"), ControlKeys::hash(key))
                                 .replace(QLatin1String("%K"), key);
        const Reply r = post(QLatin1String(c.path), body.toUtf8(), cookie, from);
        EXPECT_EQ(answerOf.match(QString::fromUtf8(r.bytes)).captured(1), QLatin1String(c.answer));
        EXPECT_EQ(korva::forms().isLoaded(Form10::Number), QByteArray(c.answer) == "pc-shutdown");
        korva::forms().unload(Form10::Number);
    }
}

TEST_F(WebControlTest, AShutdownSentShowsAsPendingUntilItIsCancelled)
{
    const QString cookie = logIn();
    DataCenter::UPSReadings.LinkOK = DataCenter::True;
    DataCenter::UPSReadings.OutputVolt = 230;
    // The line of a pending shutdown on the status page: its time left, or
    // nothing while it is only in a comment.
    const auto pending = [&](const char *id) -> QString {
        const QString page = QString::fromUtf8(get(QStringLiteral("/index.htm"), cookie).bytes);
        const QRegularExpression line(QStringLiteral("(<!--)?<p class=\"warn\" id=\"%1-shutdown-pending\">.*?<span[^>]*>([^<]*)</span>")
                                          .arg(QLatin1String(id)));
        const QRegularExpressionMatch m = line.match(page);
        EXPECT_TRUE(m.hasMatch()) << page.toStdString();
        return m.captured(1).isEmpty() ? m.captured(2) : QString();
    };
    const auto command = [&](const char *letter) {
        eventtest::CommandRecorder recorder;
        ClockDriver driver;
        QString key = QStringLiteral("<%GETCONTROLKEY%>");
        WebSever::ApplyTemplateTags(key);
        return answerCode(server().AnyControl(QLatin1String(letter) + QStringLiteral("+") + ControlKeys::hash(key)));
    };
    EXPECT_EQ(pending("pc"), QString());
    EXPECT_EQ(pending("ups"), QString());

    ASSERT_EQ(command("M"), QStringLiteral("pc-shutdown"));
    EXPECT_EQ(pending("pc"), QStringLiteral("02:00"));
    EXPECT_EQ(pending("ups"), QString());
    ASSERT_EQ(command("S"), QStringLiteral("ups-shutdown"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A0[01]:[0-5][0-9]\\z")).match(pending("ups")).hasMatch());

    ASSERT_EQ(command("C"), QStringLiteral("cancelled"));
    EXPECT_EQ(pending("pc"), QString());
    EXPECT_EQ(pending("ups"), QString());
}
