/*
 * Checks how ReplyJudge sorts a raw gateway body into a ReplyVerdict of kind, table and index for
 * each gateway. It also checks how GatewayReply collects the bytes of an HTTP answer and tells
 * when the answer is whole. The expected index is the code's position in the list each test
 * builds, so each list must keep the order of its reply or error table.
 */
#include "smssender/GatewayReply.h"
#include "smssender/ReplyJudge.h"

#include <QStringList>

#include <gtest/gtest.h>

using txtsend::GatewayReply;
using txtsend::ReplyJudge;
using txtsend::ReplyVerdict;

namespace {

// 0 is the SMS taken; every other value of the table is the gateway's
// refusal.
TEST(ReplyJudge, GatewayZeroCodesMapToTheReplyTable)
{
    // The order is the table's order: "0" at index 0 is the only Answered code, and "-100" at
    // index 6 must give index 6.
    const QStringList codes{"0", "-1", "-2", "-3", "-5", "-7", "-100", "-101", "-201", "-202", "-203"};
    for (int i = 0; i < codes.size(); ++i) {
        // The CR LF pairs around the code show that line ends on either side do not stop the code
        // being read.
        const ReplyVerdict v = ReplyJudge::gateway0("\r\n" + codes[i] + "\r\n");
        EXPECT_EQ(v.kind, i == 0 ? ReplyVerdict::Answered : ReplyVerdict::Refused) << codes[i].toStdString();
        EXPECT_EQ(v.table, ReplyVerdict::ReplyTable);
        EXPECT_EQ(v.index, i) << codes[i].toStdString();
    }
}

TEST(ReplyJudge, GatewayZeroWithoutANumberIsNoCode)
{
    // None of these holds a digit; "abc-" has a minus sign with no number after it, which still
    // reads as NoCode.
    for (const QString body : {"<html>Error</html>", "", "\r\n\r\n", "OK", "abc-"}) {
        EXPECT_EQ(ReplyJudge::gateway0(body).kind, ReplyVerdict::NoCode) << body.toStdString();
    }
    // A number that is present but not in the table, such as "-4" after other text or "1000",
    // gives Unrecognised rather than NoCode.
    EXPECT_EQ(ReplyJudge::gateway0("xx  -4").kind, ReplyVerdict::Unrecognised);
    EXPECT_EQ(ReplyJudge::gateway0("1000").kind, ReplyVerdict::Unrecognised);
}

// Every error code of gateway 1 is a refusal; "ID:" the SMS taken.
TEST(ReplyJudge, GatewayOneErrorCodesMapToTheErrorTable)
{
    const QStringList codes{"001", "002", "003", "004", "005", "101", "102", "103", "104", "105", "106", "107", "108",
                            "109", "110", "111", "112", "113", "114", "115", "116", "120", "201", "202", "301", "302"};
    for (int i = 0; i < codes.size(); ++i) {
        // The comma, the text and the second line after the code show that only the digits right
        // after "ERR: " are matched against the error table.
        const ReplyVerdict v = ReplyJudge::gateway1("ERR: " + codes[i] + ", text\r\nmore");
        EXPECT_EQ(v.kind, ReplyVerdict::Refused) << codes[i].toStdString();
        EXPECT_EQ(v.table, ReplyVerdict::ErrorTable);
        EXPECT_EQ(v.index, i) << codes[i].toStdString();
    }
    EXPECT_EQ(ReplyJudge::gateway1("ID: 5").kind, ReplyVerdict::Answered);
    // Two digits, nothing after the colon, and a lower-case "id:" each fail both patterns, so each
    // reads as Unrecognised.
    EXPECT_EQ(ReplyJudge::gateway1("ERR: 10").kind, ReplyVerdict::Unrecognised);
    EXPECT_EQ(ReplyJudge::gateway1("ERR:").kind, ReplyVerdict::Unrecognised);
    EXPECT_EQ(ReplyJudge::gateway1("id: 5").kind, ReplyVerdict::Unrecognised);
}

TEST(GatewayReply, KnowsWhenAnHttpAnswerIsWhole)
{
    // Cases: a declared length that is longer than the body keeps the answer incomplete; a shorter
    // one cuts the body, so length 2 of "-100" gives "-1". Without a length or a closing zero
    // chunk the answer never completes. Chunks are joined without their size lines, so "ID:" and "
    // 7" give "ID: 7". Bytes with no status line are all body.
    const struct {
        QByteArray raw;
        bool complete;
        QString body;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n-100", true, "-100"},
        {"HTTP/1.1 200 OK\r\ncontent-length: 6\r\n\r\n-100", false, "-100"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n-100", true, "-1"},
        {"HTTP/1.1 200 OK\r\n\r\nID: 5", false, "ID: 5"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n", false, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nID:\r\n2\r\n 7\r\n0\r\n\r\n", true, "ID: 7"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nID:\r\n2\r\n", false, "ID:"},
        {"-100", false, "-100"},
    };
    for (const auto &c : cases) {
        GatewayReply reply;
        // Each answer arrives in two pieces split at byte 10, inside the status line, so the
        // headers must be found across appends.
        reply.append(c.raw.left(10));
        reply.append(c.raw.mid(10));
        EXPECT_EQ(reply.isComplete(), c.complete) << c.raw.constData();
        EXPECT_EQ(reply.body(), c.body) << c.raw.constData();
    }
}

} // namespace
