/*
 * Tests the toolbar dock's magnification. hover gives the hovered icon a target of 100, its
 * neighbours 70 and 50 and every other icon 32, unless the pointer is in the lowest tenth of the
 * icon. Each step moves every size part of the way toward its target, and the rounding stops two
 * pixels short. step also lays the row out, centred on half the window's width taken from twips,
 * and returns true only when the row has settled.
 */
#include "mainwindow/ToolbarDock.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// 1366 pixels at 15 twips per pixel; step takes the window's outer width in twips.
constexpr double Width1366 = 1366 * 15.0;   // outer width in twips

// Entry k is the icon's size after k + 1 steps.
std::vector<int> sizesWhileRunning(ToolbarDock &dock, int icon, int steps)
{
    std::vector<int> sizes;
    for (int k = 0; k < steps; ++k) {
        dock.step(Width1366);
        sizes.push_back(dock.size(icon));
    }
    return sizes;
}

} // namespace

TEST(ToolbarDock, HoveredIconGrowsToNinetyEightAndStaysThere)
{
    ToolbarDock dock;
    dock.reset();
    dock.hover(4, 10, 32);
    // The gains match about a fifth of the remaining gap: 32 + 68/5 rounds to 46, and 46 + 54/5
    // rounds to 57. At 98 a fifth of 2 is 0.4, which rounds to no gain at all.
    const std::vector<int> expected{46, 57, 66, 73, 78, 82, 86, 89, 91, 93, 94, 95, 96, 97, 98, 98, 98};
    EXPECT_EQ(sizesWhileRunning(dock, 4, 17), expected);
    // The neighbours stop two short of their targets in the same way: 68 instead of 70, and 48
    // instead of 50.
    EXPECT_EQ(dock.size(3), 68);
    EXPECT_EQ(dock.size(5), 68);
    EXPECT_EQ(dock.size(2), 48);
    EXPECT_EQ(dock.size(6), 48);
    EXPECT_EQ(dock.size(0), 32);
    // Never at its target again: the step rounds to nothing two pixels short.
    EXPECT_FALSE(dock.step(Width1366));
}

TEST(ToolbarDock, LeavingTheRowSettlesAtThirtyFour)
{
    ToolbarDock dock;
    dock.reset();
    dock.hover(4, 10, 32);
    sizesWhileRunning(dock, 4, 40);
    // After rest, icons 2 to 6, which grew, end at 34, while icon 0, which never grew, stays at
    // 32.
    dock.rest();
    sizesWhileRunning(dock, 4, 40);
    for (int i : {2, 3, 4, 5, 6})
        EXPECT_EQ(dock.size(i), 34) << "icon " << i;
    EXPECT_EQ(dock.size(0), 32);
    EXPECT_FALSE(dock.step(Width1366));
}

TEST(ToolbarDock, FreshRowIsSettledAtOnce)
{
    ToolbarDock dock;
    dock.reset();
    // A fresh row already sits at its targets, so the first step reports it settled.
    EXPECT_TRUE(dock.step(Width1366));
    // Half the window (683) minus half of nine icons of 32 (144).
    EXPECT_EQ(dock.left(0), 539);
    EXPECT_EQ(dock.left(8), 539 + 8 * 32);
    // Icon 9 starts just past the right edge of the nine centred icons: 539 + 288.
    EXPECT_EQ(dock.left(9), 539 + 9 * 32);
    EXPECT_EQ(dock.rowWidth(), 288);
}

TEST(ToolbarDock, NeighbourTargetsLeaveTheLastIconAlone)
{
    struct Case {
        int hovered;
        std::array<int, 10> targets;
    };
    const Case cases[] = {
        {0, {100, 70, 50, 32, 32, 32, 32, 32, 32, 32}},
        {7, {32, 32, 32, 32, 32, 50, 70, 100, 70, 32}},
        {8, {32, 32, 32, 32, 32, 32, 50, 70, 100, 32}},
        {9, {32, 32, 32, 32, 32, 32, 32, 50, 70, 100}},
    };
    for (const Case &c : cases) {
        ToolbarDock dock;
        dock.reset();
        // A height of 5 in an icon of 32 is well above the lowest tenth.
        dock.hover(c.hovered, 5, 32);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(dock.target(i), c.targets[i]) << "hovering " << c.hovered << ", icon " << i;
    }
}

TEST(ToolbarDock, LowestTenthOfAnIconShrinksTheRow)
{
    ToolbarDock dock;
    dock.reset();
    // 0.9 × 32 = 28.8 still counts as inside; 28.9 counts as leaving, and every target falls back
    // to 32.
    dock.hover(3, 28.8f, 32);   // exactly 0.9 of 32: still inside
    EXPECT_EQ(dock.target(3), 100);
    dock.hover(3, 28.9f, 32);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(dock.target(i), 32);
}

TEST(ToolbarDock, RowCentresOnTheFirstNineIcons)
{
    ToolbarDock dock;
    dock.reset();
    // Hovering icon 9 grows icons 7 and 8, which count in the row width, but icon 9's own size
    // does not.
    dock.hover(9, 5, 32);
    for (int k = 0; k < 40; ++k)
        dock.step(1000 * 15.0);
    // Icons 0-6 at 32, 7 at 48, 8 at 68: row width 340, centre 500.
    EXPECT_EQ(dock.rowWidth(), 7 * 32 + 48 + 68);
    EXPECT_EQ(dock.left(0), 500 - 170);
    EXPECT_EQ(dock.left(9), 500 + 170);
    // The window's half width is the outer width in twips integer-divided
    // by 30: an odd width loses its half pixel.
    ToolbarDock odd;
    odd.reset();
    // 15015 / 30 is 500.5, truncated to 500, so left(0) = 500 − 144 = 356.
    odd.step(1001 * 15.0);   // 15015 \ 30 = 500
    EXPECT_EQ(odd.left(0), 356);
}
