#include "FakeGateway.h"
#include "SmsTestSupport.h"
#include "WaitFor.h"

#include "smssender/SmsSender.h"

#include "platform/MsgBox.h"

#include <gtest/gtest.h>

using txtsend::SmsOptions;
using txtsend::SmsOutcome;
using txtsend::SmsSender;

namespace {

SmsOptions message(qint16 gateway, const QString &phone, const QString &text)
{
    SmsOptions options;
    options.gateway = gateway;
    options.account = gateway == 0 ? QStringLiteral("acct01") : QStringLiteral("user1");
    options.password = gateway == 0 ? QStringLiteral("pw01") : QStringLiteral("pw1");
    options.phone = phone;
    options.message = text;
    options.apiId = gateway == 0 ? QString() : QStringLiteral("3456789");
    return options;
}

// One sender against the fake gateway, with a record of what it showed.
struct SendRun {
    explicit SendRun(quint16 port, bool testMode = false)
        : sender(smstest::markerTexts(), smstest::localSettings(port), testMode)
    {
        QObject::connect(&sender, &SmsSender::statusChanged, [this](const QString &text) { statuses << text; });
        QObject::connect(&sender, &SmsSender::progressChanged, [this](int percent) { progress << percent; });
        QObject::connect(&sender, &SmsSender::finished, [this](const SmsOutcome &) { ++finishedCount; });
    }
    bool finish() { return waitFor([this] { return finishedCount > 0; }); }

    SmsSender sender;
    QStringList statuses;
    QList<int> progress;
    int finishedCount = 0;
};

struct GoldenCase {
    const char *name;
    SmsOptions options;
    const char *file;
};

void PrintTo(const GoldenCase &c, std::ostream *os)
{
    *os << c.name;
}

class GoldenRequest : public ::testing::TestWithParam<GoldenCase> {};

// Every request goes out byte for byte, then the run ends on the answer.
TEST_P(GoldenRequest, SendsTheExactBytes)
{
    FakeGateway gateway;
    gateway.script({{GetParam().options.gateway == 0 ? QByteArray("0") : QByteArray("ID: 1f2e3d")}});
    SendRun run(gateway.port());
    run.sender.SendMsg(GetParam().options);
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(gateway.received(), smstest::golden(QString::fromLatin1(GetParam().file)));
    EXPECT_EQ(run.statuses, (QStringList{"S4", "S5", "R0"}));
    EXPECT_EQ(run.progress, (QList<int>{50, 100}));
    EXPECT_EQ(run.sender.outcome().kind, SmsOutcome::Answered);
    EXPECT_EQ(run.sender.socketState(), QAbstractSocket::UnconnectedState);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, GoldenRequest,
    ::testing::Values(
        GoldenCase{"gw0_plus", message(0, "+886912345678", "Power fail 50% (UPS)"), "gw0_plus.req"},
        GoldenCase{"gw0_eight", message(0, "8613800000000", "Battery low!"), "gw0_eight.req"},
        GoldenCase{"gw0_other_first_digit", message(0, "912345678", "Power fail"), "gw0_empty_body.req"},
        GoldenCase{"gw0_empty_phone", message(0, "", "Power fail"), "gw0_empty_body.req"},
        GoldenCase{"gw0_empty_text", message(0, "+886912345678", ""), "gw0_empty_text.req"},
        GoldenCase{"gw0_chinese_counts_utf8_bytes", message(0, "+886912345678", "市電中斷 UPS"), "gw0_chinese.req"},
        GoldenCase{"gw1_api", message(1, "+886912345678", "Battery low & bad \"now\": [check]"), "gw1_api.req"},
        GoldenCase{"gw1_empty_text", message(1, "+886912345678", ""), "gw1_empty_text.req"}),
    [](const ::testing::TestParamInfo<GoldenCase> &info) { return std::string(info.param.name); });

struct ReplyCase {
    const char *name;
    qint16 gateway;
    QList<FakeGateway::Piece> pieces;
    FakeGateway::Ending ending;
    QString status;       // the status line at the end
    SmsOutcome::Kind kind;
};

void PrintTo(const ReplyCase &c, std::ostream *os)
{
    *os << c.name;
}

class GatewayAnswer : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(GatewayAnswer, IsJudgedWhole)
{
    const ReplyCase &c = GetParam();
    FakeGateway gateway;
    gateway.script(c.pieces, c.ending);
    SendRun run(gateway.port());
    run.sender.SendMsg(message(c.gateway, "+886912345678", "Power fail"));
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.sender.status(), c.status);
    EXPECT_EQ(run.sender.outcome().kind, c.kind);
    EXPECT_EQ(run.sender.socketState(), QAbstractSocket::UnconnectedState);
}

using Ending = FakeGateway::Ending;
const QByteArray Ok200 = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";

// A whole answer whose length is declared.
QByteArray withLength(const QByteArray &headers, const QByteArray &body)
{
    return headers + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, GatewayAnswer,
    ::testing::Values(
        // Gateway 0: the code at the end of the body.
        ReplyCase{"gw0_code_by_length_connection_kept", 0, {{withLength(Ok200, "-100")}}, Ending::StayOpen,
                  "R6", SmsOutcome::Answered},
        ReplyCase{"gw0_header_and_body_in_two_pieces", 0, {{Ok200 + "\r\n"}, {"-203", 200}}, Ending::Close,
                  "R10", SmsOutcome::Answered},
        ReplyCase{"gw0_body_split_inside_the_code", 0, {{Ok200 + "Content-Length: 4\r\n\r\n-2"}, {"01", 150}}, Ending::StayOpen,
                  "R8", SmsOutcome::Answered},
        ReplyCase{"gw0_raw_code_with_line_end", 0, {{"-5\r\n"}}, Ending::Close, "R4", SmsOutcome::Answered},
        ReplyCase{"gw0_zero_is_success", 0, {{withLength(Ok200, "0")}}, Ending::Close, "R0", SmsOutcome::Answered},
        ReplyCase{"gw0_html_error_page_is_a_failure", 0,
                  {{"HTTP/1.1 500 Internal Server Error\r\n\r\n<html><body>Error</body></html>"}}, Ending::Close,
                  "S3-S5", SmsOutcome::Failed},
        ReplyCase{"gw0_headers_only_is_a_failure", 0, {{Ok200 + "\r\n"}}, Ending::Close, "S3-S5", SmsOutcome::Failed},
        ReplyCase{"gw0_code_not_in_table_keeps_status", 0, {{"7"}}, Ending::Close, "S5", SmsOutcome::Unrecognised},
        // Gateway 1: "ID:" or "ERR: nnn" in the body.
        ReplyCase{"gw1_id", 1, {{withLength(Ok200, "ID: 1f2e3d")}}, Ending::StayOpen, "R0", SmsOutcome::Answered},
        ReplyCase{"gw1_id_before_err", 1, {{"ERR: 001, x\r\nID: 5"}}, Ending::Close, "R0", SmsOutcome::Answered},
        ReplyCase{"gw1_id_in_a_header_does_not_count", 1,
                  {{withLength(Ok200 + "X-Request-ID: 77\r\n", "ERR: 106, Invalid Sender\r\n")}}, Ending::StayOpen,
                  "E10", SmsOutcome::Answered},
        ReplyCase{"gw1_err_without_cr_reads_to_the_end", 1, {{Ok200 + "\r\nERR: 301"}}, Ending::Close, "E24", SmsOutcome::Answered},
        ReplyCase{"gw1_chunked_body", 1,
                  {{Ok200 + "Transfer-Encoding: chunked\r\n\r\n4\r\nERR:\r\n"}, {"f\r\n 302, No Credit\r\n0\r\n\r\n", 150}},
                  Ending::StayOpen, "E25", SmsOutcome::Answered},
        ReplyCase{"gw1_two_characters_change_nothing", 1, {{"OK"}}, Ending::Close, "S5", SmsOutcome::Unrecognised},
        ReplyCase{"gw1_unknown_error_code_keeps_status", 1, {{"ERR: 999, ?"}}, Ending::Close, "S5", SmsOutcome::Unrecognised},
        // No answer at all.
        ReplyCase{"closed_without_data", 0, {}, Ending::Close, "S3-S6", SmsOutcome::Failed}),
    [](const ::testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

TEST(SmsSender, SilentGatewayFailsAfterTheBoundedWait)
{
    FakeGateway gateway;
    gateway.script({}, Ending::StayOpen);
    SendRun run(gateway.port());
    run.sender.SendMsg(message(0, "+886912345678", "Power fail"));
    // From the moment the request is sent (progress 50) the test gives every
    // tick itself, so a loaded machine's late real ticks cannot add to them.
    ASSERT_TRUE(waitFor([&] { return run.progress.contains(50); }));
    for (int tick = 1; tick < SmsSender::ReplyTickLimit; ++tick)
        run.sender.timerTick();
    EXPECT_EQ(run.finishedCount, 0);
    run.sender.timerTick();
    run.sender.timerTick();
    ASSERT_EQ(run.finishedCount, 1);
    EXPECT_EQ(run.sender.status(), "S3-S6");
    EXPECT_EQ(run.sender.outcome().kind, SmsOutcome::Failed);
    EXPECT_EQ(run.sender.socketState(), QAbstractSocket::UnconnectedState);
}

TEST(SmsSender, NoConnectionFailsOnTheThirtyFirstTick)
{
    SendRun run(smstest::closedPort());
    run.sender.SendMsg(message(1, "+886912345678", "Power fail"));
    for (int tick = 0; tick < SmsSender::ConnectTickLimit; ++tick)
        run.sender.timerTick();
    EXPECT_EQ(run.finishedCount, 0);
    run.sender.timerTick();
    ASSERT_EQ(run.finishedCount, 1);
    EXPECT_EQ(run.statuses, (QStringList{"S6", "S3-S6"}));
    EXPECT_EQ(run.sender.outcome().kind, SmsOutcome::Failed);
}

// The status line names the cause: the settings file for a gateway it
// leaves without an address.
TEST(SmsSender, AGatewayWithoutAnAddressFailsAtOnce)
{
    FakeGateway gateway;
    struct {
        qint16 gateway;
        txtsend::GatewaySettings settings;
        const char *status;
    } cases[] = {
        {0, txtsend::GatewaySettings(), "S3-N"},
        {1, txtsend::GatewaySettings(), "S3-N"},
        {2, smstest::localSettings(gateway.port()), "S3-start"},
        {-1, smstest::localSettings(gateway.port()), "S3-start"},
    };
    for (const auto &c : cases) {
        SmsSender sender(smstest::markerTexts(), c.settings, false);
        int finished = 0;
        QObject::connect(&sender, &SmsSender::finished, [&] { ++finished; });
        sender.SendMsg(message(c.gateway, "+886912345678", "Power fail"));
        EXPECT_EQ(finished, 1) << c.gateway;
        EXPECT_EQ(sender.status(), c.status) << c.gateway;
        EXPECT_EQ(sender.outcome().exitStatus(), txtsend::ExitFailed);
    }
    EXPECT_EQ(gateway.connectionsSoFar(), 0);
}

TEST(SmsSender, PhoneStartingWithZeroInAnAlertShowsNoBoxAndSendsNothing)
{
    FakeGateway gateway;
    korva::MsgBoxRecorder boxes;
    SendRun run(gateway.port(), false);
    run.sender.SendMsg(message(0, "0912345678", "Power fail"));
    EXPECT_EQ(run.finishedCount, 1);
    EXPECT_EQ(run.sender.outcome().kind, SmsOutcome::Failed);
    EXPECT_TRUE(boxes.entries().isEmpty());
    EXPECT_EQ(gateway.connectionsSoFar(), 0);
}

TEST(SmsSender, PhoneStartingWithZeroInATestShowsTheBoxAndPostsAnEmptyForm)
{
    FakeGateway gateway;
    gateway.script({{"0"}});
    korva::MsgBoxRecorder boxes;
    SendRun run(gateway.port(), true);
    run.sender.SendMsg(message(0, "0912345678", "Power fail"));
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_EQ(boxes.entries()[0].prompt, "S0");
    EXPECT_EQ(boxes.entries()[0].title, "S1");
    EXPECT_EQ(boxes.entries()[0].buttons, korva::vbOKOnly);
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(gateway.received(), smstest::golden("gw0_empty_body.req"));
}

TEST(SmsSender, AbortClosesTheSocketAndStaysQuiet)
{
    FakeGateway gateway;
    gateway.script({{"0", 300}});
    SendRun run(gateway.port());
    run.sender.SendMsg(message(0, "+886912345678", "Power fail"));
    ASSERT_TRUE(waitFor([&] { return gateway.requestComplete(); }));
    run.sender.abort();
    EXPECT_EQ(run.sender.socketState(), QAbstractSocket::UnconnectedState);
    // Closed for the gateway too: its answer, due 300 ms after the request,
    // can reach nobody.
    ASSERT_TRUE(waitFor([&] { return gateway.peerGone(); }));
    run.sender.timerTick();
    EXPECT_EQ(run.finishedCount, 0);
    EXPECT_EQ(run.sender.outcome().kind, SmsOutcome::Pending);
}

} // namespace
