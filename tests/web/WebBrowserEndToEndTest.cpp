// The web pages in headless Chromium against the real monitor and the UPS
// simulator: the node test files of tests/web/browser run against a Korva
// started here, once per language; then the event database and the
// simulator's log are checked.

#include "BrowserRunner.h"

#include <gtest/gtest.h>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;
using namespace webtest;

namespace {

const QString BrowserTests = QStringLiteral(KORVA_SOURCE_DIR "/tests/web/browser");
// Every file in one run takes minutes on a loaded machine; the limit only
// guards against a hang.
constexpr int AllFilesMs = 400000;

} // namespace

TEST(WebBrowser, PagesInChromiumAgainstTheMonitor)
{
    if (!browserAvailable())
        FAIL() << "node and /usr/bin/chromium are needed: run scripts/setup.sh --tests";
    UpsSimProcess ups;
    ASSERT_TRUE(ups.start()) << ups.errorText().toStdString();
    TestProgram program;
    const BrowserRun run = runBrowserTests(0, browserTestFiles(BrowserTests), ups, program, AllFilesMs);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();

    // One login per test file, and one from a second address (the failed
    // one left no row); the self-test and the shutdown reached the UPS, in
    // that order, and the schedule pages sent it nothing.
    EXPECT_EQ(queryColumn(program.path(QStringLiteral("database/Event.db")), "SELECT loginIP FROM HTTPLOG ORDER BY rowid"),
              (QStringList{"127.0.0.1", "127.0.0.2", "127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.1"}));
    const QStringList commands = ups.loggedCommands();
    const qsizetype test = commands.indexOf(QStringLiteral("T"));
    EXPECT_GE(test, 0);
    EXPECT_GT(commands.indexOf(QStringLiteral("S01R0001")), test);
    EXPECT_EQ(commands.count(QStringLiteral("T")), 1);
}

TEST(WebBrowser, PagesOfTheOtherLanguages)
{
    for (int language : {1, 2}) {
        UpsSimProcess ups;
        ASSERT_TRUE(ups.start()) << ups.errorText().toStdString();
        TestProgram program;
        const BrowserRun run = runBrowserTests(
            language, {BrowserTests + QStringLiteral("/30-screenshots.test.mjs"), BrowserTests + QStringLiteral("/35-language.test.mjs")},
            ups, program);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    }
}
