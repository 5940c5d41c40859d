// The UPS's own clock runs on through a link loss: a web shutdown whose
// answer was lost (and a cancel given into the silence) while the UPS
// switches off at its time and back on by its restore time, all before the
// link returns. Real Korva against upssim, through the whole real minutes.

#include "WebControlClient.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace webtest;

namespace {

class ShutdownPastItsTimeUnseen : public WebControlProcess, public ::testing::WithParamInterface<bool>
{
};

// Waits up to `seconds` for `reached`.
bool waitSeconds(int seconds, const std::function<bool()> &reached)
{
    return waitFor(reached, seconds * 1000);
}

} // namespace

// Korva says that the UPS may have switched off and back on, with the times
// it knows, and logs event 9 at the switch-off time; it neither sends the
// shutdown again nor says that it never reached the UPS or that the cancel
// was not needed. Judged by what upssim received and did.
TEST_P(ShutdownPastItsTimeUnseen, IsSaidAsWhatTheUpsMayHaveDone)
{
    const bool cancel = GetParam();
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    WebClient &web = *m.web;
    const qsizetype start = m.ups.loggedCommands().size();
    // Noise after the shutdown; a UPS that hears the cancel falls silent
    // instead, and so never takes it.
    m.control(cancel ? "after S01R0001 silent" : "after S01R0001 garbage");
    EXPECT_EQ(answerOf(web.shutdown(QStringLiteral("S"))).code.toStdString(), "ups-shutdown");
    ASSERT_TRUE(waitFor([&] { return m.receivedSince(start).contains(QStringLiteral("S01R0001")); }));
    if (cancel) {
        EXPECT_EQ(answerOf(web.command(QStringLiteral("C"))).code.toStdString(), "cancel-waiting");
    }
    ASSERT_TRUE(waitFor([&] { return m.count(4) == 1; })) << "no link loss";

    // The UPS's minute passes, it switches off, and its restore minute.
    ASSERT_TRUE(waitSeconds(90, [&] { return !m.upsOutputOn(); })) << "the UPS never switched off";
    const QDateTime off = QDateTime::currentDateTime();
    ASSERT_TRUE(waitSeconds(90, [&] { return m.upsOutputOn(); })) << "the UPS never came back on";
    const qsizetype back = m.ups.loggedCommands().size();
    m.control(cancel ? "silent off" : "garbage off");
    ASSERT_TRUE(waitFor([&] { return linkedAgainSince(m, back, 2); })) << m.receivedSince(back).join(u',').toStdString();
    EXPECT_FALSE(m.receivedSince(back).contains(QStringLiteral("S01R0001"))) << m.receivedSince(back).join(u',').toStdString();
    EXPECT_TRUE(m.upsOutputOn());
    EXPECT_FALSE(m.upsShuttingDown());

    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    const QByteArray errors = m.process.readAllStandardError();
    EXPECT_TRUE(errors.contains("the UPS may have switched its output off at about ")) << errors.toStdString();
    EXPECT_TRUE(errors.contains(" and back on at about ")) << errors.toStdString();
    for (const char *never : {"never reached", "was not needed", "is cancelled", "was not told"})
        EXPECT_FALSE(errors.contains(never)) << never << "\n" << errors.toStdString();
    const QStringList stamps = m.program.eventTimes(9);
    ASSERT_EQ(stamps.size(), 1) << "event 9 once";
    const QDateTime logged = QDateTime::fromString(stamps.first(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_LE(qAbs(logged.secsTo(off)), 5) << "stamped at the switch-off, not at the link's return: "
                                            << stamps.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutACancel, ShutdownPastItsTimeUnseen, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "a_cancel_into_the_silence" : "the_shutdown_alone");
                         });
