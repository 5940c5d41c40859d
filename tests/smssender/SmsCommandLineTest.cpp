/*
 * Tests SmsCommandLine::AnsyStr, which reads a line of eight bracketed fields into SmsOptions, and
 * fromArguments, which builds that line from command-line words or from an input device. It also
 * tests about, which picks an event name out of the words. The parameterised cases each give a
 * line with the gateway, five texts, test mode and language expected from it.
 */
#include "smssender/SmsCommandLine.h"

#include <QBuffer>

#include <gtest/gtest.h>

using txtsend::SmsCommandLine;
using txtsend::SmsOptions;

namespace {

struct ParseCase {
    const char *name;
    QString line;
    qint16 gateway;
    QStringList texts;  // account, password, phone, message, api_id
    bool testMode;
    qint16 language;
};

// Google Test calls this so that a failing case is reported by its name instead of a dump of the
// struct's bytes.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class AnsyStrCase : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AnsyStrCase, ReadsTheEightFields)
{
    const ParseCase &c = GetParam();
    SmsOptions options;
    // ASSERT stops the case here, so the checks below never read options that a failed parse left
    // unset.
    ASSERT_TRUE(SmsCommandLine::AnsyStr(c.line, options));
    EXPECT_EQ(options.gateway, c.gateway);
    // The five texts are compared as one list in the order given beside ParseCase::texts, so a
    // value shifted into the wrong field shows as a single mismatch.
    EXPECT_EQ((QStringList{options.account, options.password, options.phone, options.message, options.apiId}), c.texts);
    EXPECT_EQ(options.testMode, c.testMode);
    EXPECT_EQ(options.language, c.language);
}

// The sixth field of these lines is "[]", so apiId is expected empty.
const QStringList Plain{QStringLiteral("acct"), QStringLiteral("pw"), QStringLiteral("+886912345678"),
                        QStringLiteral("Power fail"), QString()};

// Rules the cases pin down: only a single capital "T" selects test mode. Non-numeric gateway text
// reads 0. The first character is skipped unchecked, so "x1]" gives gateway 1. Blanks stay in
// texts but not in numbers. Halves round to even, so 0.5 gives 0 and 2.5 gives 2. A language of 7
// or -1 reads 0. Gateway 70000 clamps to 32767. A stray "]" right after a field makes the next
// field empty and moves the others one field on.
INSTANTIATE_TEST_SUITE_P(
    Lines, AnsyStrCase,
    ::testing::Values(
        ParseCase{"alert", QStringLiteral("[0][acct][pw][+886912345678][Power fail][][F][1]"), 0, Plain, false, 1},
        ParseCase{"capital_t_is_test", QStringLiteral("[0][acct][pw][+886912345678][Power fail][][T][0]"), 0, Plain, true, 0},
        ParseCase{"lower_t_is_alert", QStringLiteral("[0][acct][pw][+886912345678][Power fail][][t][0]"), 0, Plain, false, 0},
        ParseCase{"tt_is_alert", QStringLiteral("[0][acct][pw][+886912345678][Power fail][][TT][0]"), 0, Plain, false, 0},
        ParseCase{"empty_mode_and_language", QStringLiteral("[0][acct][pw][+886912345678][Power fail][][][]"), 0, Plain, false, 0},
        ParseCase{"letters_gateway", QStringLiteral("[abc][acct][pw][+886912345678][Power fail][][F][2]"), 0, Plain, false, 2},
        ParseCase{"gateway_one_with_api_id", QStringLiteral("[1][u][p][8613][t e x t][42][F][0]"), 1,
                  {QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("8613"), QStringLiteral("t e x t"), QStringLiteral("42")},
                  false, 0},
        ParseCase{"ninth_field_ignored", QStringLiteral("[0][acct][pw][+886912345678][Power fail][][F][1][junk]"), 0, Plain, false, 1},
        ParseCase{"first_character_skipped_unseen", QStringLiteral("x1][acct][pw][+886912345678][Power fail][][F][0]"), 1, Plain, false, 0},
        ParseCase{"blanks_kept", QStringLiteral("[ 0 ][ acct ][pw][+886912345678][Power fail][][F][ 1]"), 0,
                  {QStringLiteral(" acct "), QStringLiteral("pw"), QStringLiteral("+886912345678"), QStringLiteral("Power fail"), QString()},
                  false, 1},
        ParseCase{"half_rounds_to_even", QStringLiteral("[0.5][acct][pw][+886912345678][Power fail][][F][2.5]"), 0, Plain, false, 2},
        ParseCase{"language_out_of_range_reads_zero", QStringLiteral("[0][acct][pw][+886912345678][Power fail][][F][7]"), 0, Plain, false, 0},
        ParseCase{"negative_language_reads_zero", QStringLiteral("[0][acct][pw][+886912345678][Power fail][][F][-1]"), 0, Plain, false, 0},
        ParseCase{"huge_gateway_clamped_not_wrapped", QStringLiteral("[70000][acct][pw][+886912345678][Power fail][][F][0]"), 32767, Plain, false, 0},
        ParseCase{"chinese_text", QStringLiteral("[0][acct][pw][+886912345678][市電中斷][][F][1]"), 0,
                  {QStringLiteral("acct"), QStringLiteral("pw"), QStringLiteral("+886912345678"), QStringLiteral("市電中斷"), QString()},
                  false, 1},
        // A value ending in "]" leaves no room for the next field: it is empty.
        ParseCase{"value_ending_in_bracket", QStringLiteral("[0][acct]][pw][+886912345678][Power fail][][F][0]"), 0,
                  {QStringLiteral("acct"), QString(), QStringLiteral("pw"), QStringLiteral("+886912345678"), QStringLiteral("Power fail")},
                  false, 0},
        ParseCase{"value_ending_in_two_brackets", QStringLiteral("[0][acct]]][pw][+886912345678][Power fail][][F]"), 0,
                  {QStringLiteral("acct"), QString(), QString(), QStringLiteral("pw"), QStringLiteral("+886912345678")},
                  false, 0},
        ParseCase{"first_character_is_bracket", QStringLiteral("]][acct][pw][+886912345678][Power fail][][F][0]"), 0,
                  {QString(), QStringLiteral("acct"), QStringLiteral("pw"), QStringLiteral("+886912345678"), QStringLiteral("Power fail")},
                  false, 0}),
    [](const ::testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

// Each line here has fewer than eight closing brackets; the last has seven, and "]" alone counts
// as only the skipped first character.
TEST(AnsyStr, FailsWithoutTheEighthBracket)
{
    for (const QString &line : {QStringLiteral("[0][acct][pw][+886912345678][Power fail][][F][0"), QStringLiteral(""),
                                QStringLiteral("]"), QStringLiteral("[0][a][b][c][d][e][F")}) {
        SmsOptions options;
        EXPECT_FALSE(SmsCommandLine::AnsyStr(line, options)) << line.toStdString();
    }
}

TEST(AnsyStr, TrailingBracketsNeverReadOutsideTheText)
{
    // Eight "]" at the very end: every field past the first is empty.
    SmsOptions options;
    ASSERT_TRUE(SmsCommandLine::AnsyStr(QStringLiteral("[1]]]]]]]]"), options));
    EXPECT_EQ(options.gateway, 1);
    EXPECT_TRUE(options.account.isEmpty());
    EXPECT_TRUE(options.apiId.isEmpty());
    EXPECT_FALSE(options.testMode);
}

TEST(AnsyStr, TheLineComesFromTheArgumentsOrFromTheInput)
{
    // The piped line's message differs from the argument line's, "Power fail", so the message
    // shows which source was read. The "+" in the password checks that it survives either way.
    const QByteArray piped = QStringLiteral("[0][acct][pa+ss][+886912345678][\u96fb fail][][F][1]\n").toUtf8();
    const struct {
        QStringList arguments;
        QString message;
        QString about;
    } cases[] = {
        // Split by a shell: joined again with blanks; the input is not read.
        {{QStringLiteral("[0][acct][pa+ss][+886912345678][Power"), QStringLiteral("fail][][F][1]")},
         QStringLiteral("Power fail"), QString()},
        {{QStringLiteral("-")}, QStringLiteral("\u96fb fail"), QString()},
        // Korva's alert: the event after the "-".
        {{QStringLiteral("-"), QStringLiteral("Power failure")}, QStringLiteral("\u96fb fail"),
         QStringLiteral("Power failure")},
        // The line itself after a "-": a second word with the fields' "]"
        // is no event name; the words are the line, the input is not read.
        {{QStringLiteral("-"), QStringLiteral("[0][acct][pa+ss][+886912345678][Power fail][][F][1]")},
         QStringLiteral("Power fail"), QString()},
    };
    for (const auto &c : cases) {
        // about is empty unless a word after "-" has no "]", in which case that word is the event
        // name.
        EXPECT_EQ(SmsCommandLine::about(c.arguments), c.about);
        QBuffer input;
        // Each case gets a fresh buffer holding the piped line, so a case that reads the input
        // cannot leave it empty for the next.
        input.setData(piped);
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        SmsOptions options;
        ASSERT_TRUE(SmsCommandLine::AnsyStr(SmsCommandLine::fromArguments(c.arguments, input), options));
        EXPECT_EQ(options.password, QStringLiteral("pa+ss"));
        EXPECT_EQ(options.message, c.message);
        // Every source carries language 1 in its eighth field.
        EXPECT_EQ(options.language, 1);
    }
}

} // namespace
