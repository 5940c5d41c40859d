// A scheduled action added from a browser runs at its minute: the node test
// files of tests/web/browser-slow against a Korva on the UPS simulator.
// Waits for real minutes.

#include "BrowserRunner.h"

#include <gtest/gtest.h>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;
using namespace webtest;

TEST(WebBrowserSlow, AnActionAddedInTheBrowserReachesTheUps)
{
    if (!browserAvailable())
        FAIL() << "node and /usr/bin/chromium are needed: run scripts/setup.sh --tests";
    UpsSimProcess ups;
    ASSERT_TRUE(ups.start()) << ups.errorText().toStdString();
    TestProgram program;
    const BrowserRun run = runBrowserTests(0, browserTestFiles(QStringLiteral(KORVA_SOURCE_DIR "/tests/web/browser-slow")), ups,
                                           program, 280000);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(ups.loggedCommands().contains(QStringLiteral("T")));
}
