/*
 * Drives SmsSender against a FakeGateway on the loopback address. It checks the exact request
 * bytes against golden files, the status line and outcome chosen for each kind of answer, the
 * timeouts counted in timer ticks, the failures that need no connection, and abort. Status texts
 * come from markerTexts, so an expected status such as "S3-K: 7" is StatusText(3), the cause's
 * initial and the code. SendRun records every signal the sender emits; tests wait on its finished
 * count, and several call timerTick themselves to step the timeouts.
 */
#include "FakeGateway.h"
#include "SmsTestSupport.h"
#include "WaitFor.h"

#include "smssender/SmsSender.h"

#include "platform/MsgBox.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using txtsend::SmsOptions;
using txtsend::SmsOutcome;
using txtsend::SmsSender;

namespace {

// Gateway 0 gets one account and no api id; any other gateway gets a second account and an api id.
// Test mode and language keep their defaults.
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
        // The connections are made before any SendMsg call, so a status or finish emitted at once
        // inside SendMsg is still recorded.
        QObject::connect(&sender, &SmsSender::statusChanged, [this](const QString &text) { statuses << text; });
        QObject::connect(&sender, &SmsSender::progressChanged, [this](int percent) { progress << percent; });
        QObject::connect(&sender, &SmsSender::finished, [this](const SmsOutcome &) { ++finishedCount; });
    }
    // True once finished has been emitted, or false when waitFor gives up first.
    bool finish() { return waitFor([this] { return finishedCount > 0; }); }

    SmsSender sender;
    QStringList statuses;
    QList<int> progress;
    // Tests expect exactly 1, which also shows finished is never emitted twice for one send.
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
    // A single piece with the chosen gateway's success answer, so each golden run ends Answered.
    gateway.script({{GetParam().options.gateway == 0 ? QByteArray("0") : QByteArray("ID: 1f2e3d")}});
    SendRun run(gateway.port());
    run.sender.SendMsg(GetParam().options);
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(gateway.received(), smstest::golden(QString::fromLatin1(GetParam().file)));
    // Statuses in the order emitted, ending on ReplyText(0); progress reaches 50 when the request
    // has gone and 100 when the run ends.
    EXPECT_EQ(run.statuses, (QStringList{"S4", "S5", "R0"}));
    EXPECT_EQ(run.progress, (QList<int>{50, 100}));
    EXPECT_EQ(run.sender.outcome().kind, SmsOutcome::Answered);
    // The sender closes its socket after a complete answer, whether or not the gateway keeps the
    // connection open.
    EXPECT_EQ(run.sender.socketState(), QAbstractSocket::UnconnectedState);
}

// A gateway-0 phone starting with neither "+" nor "8", or an empty phone, posts the same
// empty-body request. The Chinese text checks that the declared length counts UTF-8 bytes, not
// characters.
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
    // Each piece is a run of answer bytes; a second number, where given, is its delay in
    // milliseconds after the request.
    QList<FakeGateway::Piece> pieces;
    // StayOpen cases show that a whole answer is recognised from its length or last chunk, without
    // waiting for the gateway to close.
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
// Ends in a single CR LF, so a further "\r\n" (or withLength) is needed to close the headers.
const QByteArray Ok200 = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";

// A whole answer whose length is declared.
QByteArray withLength(const QByteArray &headers, const QByteArray &body)
{
    // For example, body "-100" gives the headers, then "Content-Length: 4", a blank line and
    // "-100".
    return headers + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// R and E numbers are table positions: "-100" is 6, "-203" 10, "-201" 8, "-5" 4, "106" 10, "301"
// 24, "302" 25. In the chunked case, "ERR:" is 4 bytes and " 302, No Credit" is 15 (f). A body
// with both "ID:" and "ERR:" counts as Answered. A gateway-0 body with no code is Failed, but a
// gateway-1 body with no code ("OK") is Unrecognised; a code outside the tables is named after "K:
// ".
INSTANTIATE_TEST_SUITE_P(
    Replies, GatewayAnswer,
    ::testing::Values(
        // Gateway 0: the code at the end of the body.
        ReplyCase{"gw0_code_by_length_connection_kept", 0, {{withLength(Ok200, "-100")}}, Ending::StayOpen,
                  "R6", SmsOutcome::Refused},
        ReplyCase{"gw0_header_and_body_in_two_pieces", 0, {{Ok200 + "\r\n"}, {"-203", 200}}, Ending::Close,
                  "R10", SmsOutcome::Refused},
        ReplyCase{"gw0_body_split_inside_the_code", 0, {{Ok200 + "Content-Length: 4\r\n\r\n-2"}, {"01", 150}}, Ending::StayOpen,
                  "R8", SmsOutcome::Refused},
        ReplyCase{"gw0_raw_code_with_line_end", 0, {{"-5\r\n"}}, Ending::Close, "R4", SmsOutcome::Refused},
        ReplyCase{"gw0_zero_is_success", 0, {{withLength(Ok200, "0")}}, Ending::Close, "R0", SmsOutcome::Answered},
        // An answer without a code of the table names that as its cause.
        ReplyCase{"gw0_html_error_page_is_a_failure", 0,
                  {{"HTTP/1.1 500 Internal Server Error\r\n\r\n<html><body>Error</body></html>"}}, Ending::Close,
                  "S3-K", SmsOutcome::Failed},
        ReplyCase{"gw0_headers_only_is_a_failure", 0, {{Ok200 + "\r\n"}}, Ending::Close, "S3-K", SmsOutcome::Failed},
        ReplyCase{"gw0_code_not_in_table_is_named", 0, {{"7"}}, Ending::Close, "S3-K: 7", SmsOutcome::Unrecognised},
        // Gateway 1: "ID:" or "ERR: nnn" in the body.
        ReplyCase{"gw1_id", 1, {{withLength(Ok200, "ID: 1f2e3d")}}, Ending::StayOpen, "R0", SmsOutcome::Answered},
        ReplyCase{"gw1_id_before_err", 1, {{"ERR: 001, x\r\nID: 5"}}, Ending::Close, "R0", SmsOutcome::Answered},
        ReplyCase{"gw1_id_in_a_header_does_not_count", 1,
                  {{withLength(Ok200 + "X-Request-ID: 77\r\n", "ERR: 106, Invalid Sender\r\n")}}, Ending::StayOpen,
                  "E10", SmsOutcome::Refused},
        ReplyCase{"gw1_err_without_cr_reads_to_the_end", 1, {{Ok200 + "\r\nERR: 301"}}, Ending::Close, "E24", SmsOutcome::Refused},
        ReplyCase{"gw1_chunked_body", 1,
                  {{Ok200 + "Transfer-Encoding: chunked\r\n\r\n4\r\nERR:\r\n"}, {"f\r\n 302, No Credit\r\n0\r\n\r\n", 150}},
                  Ending::StayOpen, "E25", SmsOutcome::Refused},
        ReplyCase{"gw1_two_characters_carry_no_code", 1, {{"OK"}}, Ending::Close, "S3-K", SmsOutcome::Unrecognised},
        ReplyCase{"gw1_unknown_error_code_is_named", 1, {{"ERR: 999, ?"}}, Ending::Close, "S3-K: 999", SmsOutcome::Unrecognised},
        // No answer at all.
        ReplyCase{"closed_without_data", 0, {}, Ending::Close, "S3-A", SmsOutcome::Failed}),
    [](const ::testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

// Every error value of gateway 0 and every error code of gateway 1 is a
// refusal: a send that failed, with its own exit status, the gateway's text
// from the reply tables as the status line, and on standard error the
// gateway's word in English, whatever the status line's language. The SMS
// taken is said the same way.
TEST(SmsSender, EachRefusalOfBothGatewaysIsAFailureWithTheGatewaysText)
{
    // The English tables differ from the marker status texts by their prefix, so the detail shows
    // that its words come from the English tables, not from the status line.
    txtsend::SmsTexts english = smstest::markerTexts();
    for (QStringList *table : {&english.ReplyText, &english.ErrorText}) {
        for (QString &text : *table)
            text.prepend(QStringLiteral("English "));
    }
    struct Answer {
        qint16 gateway;
        QByteArray answer;
        QString code;
        QString status;
        int exitStatus;
    };
    // Each success answer shows as ReplyText(0), whichever gateway sent it.
    QList<Answer> answers{{0, "0", "0", "R0", txtsend::ExitAnswered}, {1, "ID: 1f2e3d", "ID", "R0", txtsend::ExitAnswered}};
    const QStringList gateway0{"-1", "-2", "-3", "-5", "-7", "-100", "-101", "-201", "-202", "-203"};
    for (int i = 0; i < gateway0.size(); ++i)
        answers.append({0, gateway0[i].toUtf8(), gateway0[i], QStringLiteral("R%1").arg(i + 1), txtsend::ExitRefused});
    const QStringList gateway1{"001", "002", "003", "004", "005", "101", "102", "103", "104", "105", "106", "107", "108",
                               "109", "110", "111", "112", "113", "114", "115", "116", "120", "201", "202", "301", "302"};
    for (int i = 0; i < gateway1.size(); ++i)
        answers.append({1, "ERR: " + gateway1[i].toUtf8() + ", refused\r\n", gateway1[i], QStringLiteral("E%1").arg(i),
                        txtsend::ExitRefused});
    // All at once, each with its own gateway.
    std::vector<std::unique_ptr<FakeGateway>> gateways;
    // The sends run at the same time, each with its own gateway and sender kept alive in these
    // vectors until the checks end; a single counter, captured by reference, counts the finishes.
    std::vector<std::unique_ptr<SmsSender>> senders;
    int finished = 0;
    for (const Answer &a : answers) {
        gateways.push_back(std::make_unique<FakeGateway>());
        gateways.back()->script({{a.answer}});
        senders.push_back(std::make_unique<SmsSender>(smstest::markerTexts(),
                                                      smstest::localSettings(gateways.back()->port()), false, english));
        QObject::connect(senders.back().get(), &SmsSender::finished, [&] { ++finished; });
        senders.back()->SendMsg(message(a.gateway, "+886912345678", "Power fail"));
    }
    ASSERT_TRUE(waitFor([&] { return finished == int(answers.size()); })) << finished;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const Answer &a = answers[i];
        const SmsSender &sender = *senders[size_t(i)];
        SCOPED_TRACE(a.answer.constData());
        EXPECT_EQ(sender.status(), a.status);
        EXPECT_EQ(sender.outcome().exitStatus(), a.exitStatus);
        // For example, gateway 0 answering "-100" must give the detail "gateway 0: refused:
        // answered -100 (English R6)"; success answers carry no "refused: ".
        const QString answered = QStringLiteral("answered %1 (English %2)").arg(a.code, a.status);
        EXPECT_EQ(sender.outcome().detail, QStringLiteral("gateway %1: ").arg(a.gateway)
                                               + (a.exitStatus == txtsend::ExitRefused ? QStringLiteral("refused: ") : QString())
                                               + answered);
    }
}

TEST(SmsSender, SilentGatewayFailsAfterTheBoundedWait)
{
    FakeGateway gateway;
    gateway.script({}, Ending::StayOpen);
    SendRun run(gateway.port());
    run.sender.SendMsg(message(0, "+886912345678", "Power fail"));
    // From the moment the request is sent (progress 50) the test gives every
    // tick itself, so a loaded machine's late real ticks cannot add to them.
    ASSERT_TRUE(waitFor([&] { return run.progress.contains(50); }));
    // After ReplyTickLimit - 1 ticks the send is still waiting; by ReplyTickLimit + 1 it has
    // ended, and only once.
    for (int tick = 1; tick < SmsSender::ReplyTickLimit; ++tick)
        run.sender.timerTick();
    EXPECT_EQ(run.finishedCount, 0);
    run.sender.timerTick();
    run.sender.timerTick();
    ASSERT_EQ(run.finishedCount, 1);
    EXPECT_EQ(run.sender.status(), "S3-A");
    EXPECT_EQ(run.sender.outcome().kind, SmsOutcome::Failed);
    EXPECT_EQ(run.sender.socketState(), QAbstractSocket::UnconnectedState);
}

TEST(SmsSender, NoConnectionFailsOnTheThirtyFirstTick)
{
    // The connection attempt neither succeeds nor fails, so only the connect tick count can end
    // the send.
    SendRun run(smstest::unansweredPort());
    run.sender.SendMsg(message(1, "+886912345678", "Power fail"));
    for (int tick = 0; tick < SmsSender::ConnectTickLimit; ++tick)
        run.sender.timerTick();
    EXPECT_EQ(run.finishedCount, 0);
    run.sender.timerTick();
    ASSERT_EQ(run.finishedCount, 1);
    // StatusText(6) is shown while the sender connects; the failure line is StatusText(3) with
    // that same text after "-".
    EXPECT_EQ(run.statuses, (QStringList{"S6", "S3-S6"}));
    EXPECT_EQ(run.sender.outcome().kind, SmsOutcome::Failed);
}

// A gateway that refuses the connection fails the send at once (long
// before the connect ticks run out), naming its address and port; the
// gateway's answer and the progress bar never come.
TEST(SmsSender, ARefusedConnectionFailsAtOnceNamingTheGateway)
{
    SendRun run(smstest::closedPort());
    run.sender.SendMsg(message(1, "+886912345678", "Power fail"));
    ASSERT_TRUE(run.finish());
    const QString gateway = QStringLiteral("127.0.0.1:%1").arg(smstest::closedPort());
    // The only status shown is the failure, with the address and port; the connecting status never
    // appears.
    EXPECT_EQ(run.statuses, QStringList{"S3-F " + gateway});
    EXPECT_EQ(run.sender.outcome().kind, SmsOutcome::Failed);
    EXPECT_EQ(run.sender.outcome().detail,
              QStringLiteral("gateway 1: failed: the gateway %1 refused the connection").arg(gateway));
    EXPECT_TRUE(run.progress.isEmpty());
}

// The status line names the cause: the settings file for a gateway it
// leaves without an address, a gateway that does not exist (none chosen
// is -1).
TEST(SmsSender, AGatewayWithoutAnAddressFailsAtOnce)
{
    // This gateway only supplies a port and shows, at the end, that no case connected to it.
    FakeGateway gateway;
    struct {
        qint16 gateway;
        txtsend::GatewaySettings settings;
        const char *status;
    } cases[] = {
        {0, txtsend::GatewaySettings(), "S3-N"},
        {1, txtsend::GatewaySettings(), "S3-N"},
        {2, smstest::localSettings(gateway.port()), "S3-G"},
        {-1, smstest::localSettings(gateway.port()), "S3-G"},
    };
    for (const auto &c : cases) {
        SmsSender sender(smstest::markerTexts(), c.settings, false);
        int finished = 0;
        QObject::connect(&sender, &SmsSender::finished, [&] { ++finished; });
        sender.SendMsg(message(c.gateway, "+886912345678", "Power fail"));
        // finished is counted straight after SendMsg without any waiting, so these failures are
        // reported inside the call itself.
        EXPECT_EQ(finished, 1) << c.gateway;
        EXPECT_EQ(sender.status(), c.status) << c.gateway;
        EXPECT_EQ(sender.outcome().exitStatus(), txtsend::ExitFailed);
    }
    EXPECT_EQ(gateway.connectionsSoFar(), 0);
}

TEST(SmsSender, PhoneStartingWithZeroInAnAlertShowsNoBoxAndSendsNothing)
{
    FakeGateway gateway;
    // boxes records the message boxes shown while it exists; an alert must show none.
    korva::MsgBoxRecorder boxes;
    SendRun run(gateway.port(), false);
    run.sender.SendMsg(message(0, "0912345678", "Power fail"));
    EXPECT_EQ(run.finishedCount, 1);
    EXPECT_EQ(run.sender.outcome().kind, SmsOutcome::Failed);
    // The send ends inside SendMsg with StatusText(3) and the zero-phone cause, before any
    // connection.
    EXPECT_EQ(run.sender.status(), "S3-Z");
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
    // In test mode the zero phone shows one OK-only box with StatusText(0) as prompt and
    // StatusText(1) as title, and the send then goes on.
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_EQ(boxes.entries()[0].prompt, "S0");
    EXPECT_EQ(boxes.entries()[0].title, "S1");
    EXPECT_EQ(boxes.entries()[0].buttons, korva::vbOKOnly);
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(gateway.received(), smstest::golden("gw0_empty_body.req"));
}

// Stopped while it waits for the answer (the test window closed), after
// the whole request reached the gateway: whether the SMS went out is not
// known, and the send says so; the socket is closed, and nothing later ends
// it again.
TEST(SmsSender, AbortAfterTheWholeRequestReachedTheGatewayLeavesTheOutcomeUnknown)
{
    FakeGateway gateway;
    gateway.script({{"0", 300}});
    SendRun run(gateway.port());
    run.sender.SendMsg(message(0, "+886912345678", "Power fail"));
    // The abort must come only after the gateway holds the whole request, which is what makes the
    // outcome unknown rather than failed.
    ASSERT_TRUE(waitFor([&] { return gateway.requestComplete(); }));
    run.sender.abort();
    EXPECT_EQ(run.sender.socketState(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(run.finishedCount, 1);
    // The status is the unknown-outcome text alone, without StatusText(3) before it.
    EXPECT_EQ(run.sender.status(), "U");
    EXPECT_EQ(run.sender.outcome().kind, SmsOutcome::Unknown);
    EXPECT_EQ(run.sender.outcome().exitStatus(), txtsend::ExitUnknown);
    EXPECT_EQ(run.sender.outcome().detail, "gateway 0: not known whether it went out: closed after the whole request "
                                           "reached the gateway, before its answer");
    // Closed for the gateway too: its answer, due 300 ms after the request,
    // can reach nobody.
    ASSERT_TRUE(waitFor([&] { return gateway.peerGone(); }));
    // A later tick and a second abort must neither emit finished again nor change the outcome.
    run.sender.timerTick();
    run.sender.abort();
    EXPECT_EQ(run.finishedCount, 1);
    EXPECT_EQ(run.sender.outcome().kind, SmsOutcome::Unknown);
}

} // namespace
