// The error-list window shows the error lines newest first and keeps only
// the newest thousand.

#include "core/ErrorLine.h"
#include "core/Form13.h"
#include "platform/ErrorList.h"
#include "platform/forms/FormRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(Form13Test, ShowsErrorLinesNewestFirstWithTheirExactTexts)
{
    // Both the shared error list and the forms are cleared, so the port failure added before the
    // window exists is the only earlier line.
    korva::ErrorList::instance().clear();
    korva::forms().reset();
    ErrorLine::addPortFailure(QStringLiteral("COM9 (/dev/ttyS8)"), QStringLiteral("cannot open"),
                              QStringLiteral("No such file or directory"), ErrorLine::InvalidPort);

    // The window is created here, hidden, and must still show the line added before it.
    Form13 &window = korva::forms().get<Form13>();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.Caption(), QStringLiteral("錯誤一覽表"));
    ErrorLine::add(QStringLiteral("網路曲線圖畫圖時"), 8018, ErrorLine::ErrorTail);

    // One line from before the window and one added while it is open.
    ASSERT_EQ(window.List1->ListCount(), 2);
    const QString time = ErrorLine::timeText();
    EXPECT_FALSE(time.isEmpty());
    EXPECT_FALSE(time.contains(QLatin1String("UTC")));
    // The newest line is at index 0, with time, context text and number joined without separators.
    EXPECT_EQ(window.List1->List(0), time + QStringLiteral("網路曲線圖畫圖時8018錯誤"));
    EXPECT_TRUE(window.List1->List(1).endsWith(
        QStringLiteral("COM9 (/dev/ttyS8): cannot open: No such file or directory (error 8002)")));
    // The window's top row is the same as the shared list's first line.
    EXPECT_EQ(window.List1->List(0), korva::ErrorList::instance().lines().first());
    korva::forms().reset();
}

TEST(Form13Test, KeepsOnlyTheNewestThousandLines)
{
    korva::ErrorList::instance().clear();
    korva::forms().reset();
    Form13 &window = korva::forms().get<Form13>();
    // Writes MaxLines + 200 lines, numbered 0 to 1199 when MaxLines is 1000.
    for (int i = 0; i < korva::ErrorList::MaxLines + 200; ++i)
        ErrorLine::add(QStringLiteral("line "), i);
    EXPECT_EQ(window.List1->ListCount(), korva::ErrorList::MaxLines);
    EXPECT_EQ(korva::ErrorList::instance().lines().size(), korva::ErrorList::MaxLines);
    EXPECT_TRUE(window.List1->List(0).endsWith(QStringLiteral("line 1199")));
    EXPECT_TRUE(window.List1->List(999).endsWith(QStringLiteral("line 200")));
    korva::forms().reset();
}

} // namespace
