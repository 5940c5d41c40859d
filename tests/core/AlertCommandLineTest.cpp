// The command lines of the alert mail and SMS programs, byte for byte, and
// how they are started.

#include "EventsFixture.h"

#include "core/DataCenterConfig.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "platform/Launch.h"
#include "settings/AlertCommandLine.h"
#include "settings/Form5.h"
#include "settings/Form9.h"
#include "web/WebSever.h"

#include <gtest/gtest.h>

using eventtest::Launched;
using eventtest::ProgramFolderFixture;

namespace {

class AlertCommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override { eventtest::resetProgramState(QDateTime(QDate(2024, 12, 15), QTime(9, 0))); }
    ProgramFolderFixture folder;
};

// The alert body links to the web server that serves now: to none while
// none serves (switched off, failed to start), whatever the settings say,
// and to the port it listens on, not one changed in Settings since (that
// one takes effect at the next start). A mail of the orderly end links to
// none: the server stops right after it.
TEST_F(AlertCommandLineTest, MailLineWithAndWithoutTheServerLink)
{
    DataCenter::Settings &s = DataCenter::settings();
    DataCenter::SetLanguage(s, 2);
    s.NetworkOn = true;
    s.WebPort = 1999;
    const struct {
        const char *served;
        bool ending;
        QString body;
    } cases[] = {
        {"", false, "Mains\r\nlost"},
        {"http://10.1.2.3:1888/index.htm", false, "Mains\r\nlost\r\n\r\nhttp://10.1.2.3:1888/index.htm"},
        {"http://10.1.2.3:1888/index.htm", true, "Mains\r\nlost"},
    };
    for (const auto &c : cases) {
        WebSever::ServerURL = QLatin1String(c.served);
        Program::ProgramEnding = c.ending;
        EXPECT_EQ(Form5::MailCommandLine(QStringLiteral(" smtp.x "), QStringLiteral("UPS"), QStringLiteral("a@x"),
                                         QStringLiteral("Ann"), QStringLiteral("b@x"), QStringLiteral("Power failure"),
                                         Form5::AlertBody(QStringLiteral("Mains\r\nlost")), QStringLiteral("F")),
                  QStringLiteral("[ smtp.x ][UPS][a@x][Ann][b@x][Power failure][%1][F][2]").arg(c.body))
            << c.served << c.ending;
    }
    WebSever::ServerURL.clear();
    Program::ProgramEnding = false;
}

// A value stored before the windows refused brackets (a mail or SMS text
// of an old config.kvx) keeps its field: no field carries a bracket, so the
// receiver finds every field where it belongs.
TEST_F(AlertCommandLineTest, NoFieldCarriesABracket)
{
    Form5::mailto(QStringLiteral("h[1]"), QString(), QString(), QString(), QString(), QStringLiteral("S"),
                  QStringLiteral("UPS][room [A]"), {});
    Form9::SendMsg(0, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("1"), QStringLiteral("on ]battery["),
                   QString(), QStringLiteral("F"), QString(), {});
    const QList<Launched> started = folder.launches(2);
    ASSERT_EQ(started.size(), 2);
    const Launched mail = started[0].program == "Sendrel" ? started[0] : started[1];
    const Launched sms = started[0].program == "Sendrel" ? started[1] : started[0];
    EXPECT_EQ(mail.args, QStringList{"[h(1)][][][][][S][UPS)(room (A)][F][0]"});
    EXPECT_EQ(sms.args, QStringList{"[0][u][p][1][on )battery(][][F][0]"});
}

TEST_F(AlertCommandLineTest, SmsLineCarriesTheGatewayAsDigits)
{
    EXPECT_EQ(Form9::SmsCommandLine(0, QStringLiteral("user"), QStringLiteral("pw"), QStringLiteral("0912"),
                                    QStringLiteral("on battery"), QString(), QStringLiteral("F")),
              QStringLiteral("[0][user][pw][0912][on battery][][F][0]"));
    Form9::SendMsg(1, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("1"), QStringLiteral("m"),
                   QStringLiteral("api"), QStringLiteral("T"), QString(), {});
    EXPECT_EQ(folder.launches(1), (QList<Launched>{{"TXTSEND", {QStringLiteral("[1][u][p][1][m][api][T][0]")}}}));
}

// The limit is the system's own: a line of MaxArgumentBytes starts, one
// byte more the system refuses, and the alert says why without trying.
TEST_F(AlertCommandLineTest, ALineLongerThanOneArgumentCarriesIsRefusedBeforeTheStart)
{
    const QString longest(AlertCommandLine::MaxArgumentBytes, QLatin1Char('x'));
    ASSERT_TRUE(AlertCommandLine::fitsOneArgument(longest));
    AlertCommandLine::start(QStringLiteral("\\Sendrel.exe"), longest, {});
    EXPECT_EQ(folder.launches(1), (QList<Launched>{{"Sendrel", {longest}}}));

    const QString tooLong = longest + QLatin1Char('x');
    EXPECT_FALSE(AlertCommandLine::fitsOneArgument(tooLong));
    EXPECT_FALSE(korva::Launch::start(korva::Launch::programPath(QStringLiteral("\\Sendrel.exe")), {tooLong}));
    EXPECT_THROW(AlertCommandLine::start(QStringLiteral("\\Sendrel.exe"), tooLong, {}), AlertCommandLine::StartError);
    EXPECT_FALSE(AlertCommandLine::fitsOneArgument(QString(AlertCommandLine::MaxArgumentBytes / 3 + 1, QChar(0x96FB))));
    EXPECT_EQ(folder.launches().size(), 1);
}

TEST_F(AlertCommandLineTest, MissingProgramRaisesToTheCaller)
{
    folder.removeProgram(QStringLiteral("Sendrel"));
    EXPECT_THROW(Form5::mailto({}, {}, {}, {}, {}, {}, {}, {}), AlertCommandLine::StartError);
    folder.removeProgram(QStringLiteral("TXTSEND"));
    EXPECT_THROW(Form9::SendMsg(0, {}, {}, {}, {}, {}, QStringLiteral("F"), {}, {}), AlertCommandLine::StartError);
}

} // namespace
