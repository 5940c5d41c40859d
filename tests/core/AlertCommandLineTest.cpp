// The command lines of the alert mail and SMS programs, byte for byte, and
// how they are started.

#include "EventsFixture.h"

#include "core/DataCenterConfig.h"
#include "core/Settings.h"
#include "platform/Launch.h"
#include "platform/LocalAddress.h"
#include "settings/AlertCommandLine.h"
#include "settings/Form5.h"
#include "settings/Form9.h"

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

TEST_F(AlertCommandLineTest, MailLineWithAndWithoutTheServerLink)
{
    DataCenter::Settings &s = DataCenter::settings();
    DataCenter::SetLanguage(s, 2);
    s.NetworkOn = false;
    EXPECT_EQ(Form5::MailCommandLine(QStringLiteral(" smtp.x "), QStringLiteral("UPS"), QStringLiteral("a@x"),
                                     QStringLiteral("Ann"), QStringLiteral("b@x"), QStringLiteral("Power failure"),
                                     Form5::AlertBody(QStringLiteral("Mains\r\nlost")), QStringLiteral("F")),
              QStringLiteral("[ smtp.x ][UPS][a@x][Ann][b@x][Power failure][Mains\r\nlost][F][2]"));
    s.NetworkOn = true;
    s.WebPort = 1888;
    EXPECT_EQ(Form5::AlertBody(QString()),
              QStringLiteral("\r\n\r\n http://") + korva::localIPv4() + QStringLiteral(":1888/index.htm"));

    Form5::mailto(QStringLiteral("h"), QString(), QString(), QString(), QString(), QStringLiteral("S"),
                  QStringLiteral("body]x"), {});
    EXPECT_EQ(folder.launches(1),
              (QList<Launched>{{"Sendrel",
                                {QStringLiteral("[h][][][][][S][body]x\r\n\r\n http://") + korva::localIPv4()
                                 + QStringLiteral(":1888/index.htm][F][2]")}}}));
}

TEST_F(AlertCommandLineTest, SmsLineCarriesTheGatewayAsDigits)
{
    EXPECT_EQ(Form9::SmsCommandLine(0, QStringLiteral("user"), QStringLiteral("pw"), QStringLiteral("0912"),
                                    QStringLiteral("on battery"), QString(), QStringLiteral("F")),
              QStringLiteral("[0][user][pw][0912][on battery][][F][0]"));
    Form9::SendMsg(1, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("1"), QStringLiteral("m"),
                   QStringLiteral("api"), QStringLiteral("T"), {});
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
    EXPECT_THROW(Form9::SendMsg(0, {}, {}, {}, {}, {}, QStringLiteral("F"), {}), AlertCommandLine::StartError);
}

} // namespace
