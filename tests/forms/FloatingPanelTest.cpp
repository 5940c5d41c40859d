// The floating-panel rules: snapping to panels and to the window's edges,
// the drag with its dock flags, and the clamping and docking of ReWindow,
// for windows in pixels (D = 10) and in twips (D = 150).
#include "FormsTestSupport.h"

#include "platform/forms/FloatingPanels.h"
#include "platform/forms/Frame.h"

using namespace korva;
using namespace korva::PanelSnap;
using korva::test::FormsTest;
using korva::test::TestForm;

namespace {

// A Rules value holds the snap distance D first. 10 and 150 match snapDistance for pixels and
// twips, 15 twips to the pixel.
const Rules Pixels{10, true};    // the other panel's visibility tested by the snap functions
const Rules Twips{150, false};   // tested by the drag only

// Builds dock flags from any letters among L, T, R and B, so "" means no flags and "RB" means
// right and bottom.
Docks docks(const char *flags)
{
    const QString f = QString::fromLatin1(flags);
    return {f.contains(QLatin1Char('L')), f.contains(QLatin1Char('T')), f.contains(QLatin1Char('R')),
            f.contains(QLatin1Char('B'))};
}

QString flagsOf(const Docks &d)
{
    // Always writes the flags in the order L, T, R, B, so the expected strings must use that order
    // ("RB", never "BR").
    return QString::fromLatin1(d.Left ? "L" : "") + (d.Top ? "T" : "") + (d.Right ? "R" : "") + (d.Bottom ? "B" : "");
}

Box hidden(Box b)
{
    b.Visible = false;
    return b;
}

} // namespace

// grabAt rounds halves to the even neighbour: 12.5 becomes 12 and -7.5 becomes -8.
TEST(FloatingPanelTest, SnapDistanceIsTenPixelsInTheWindowsUnit)
{
    EXPECT_DOUBLE_EQ(snapDistance(ScaleMode::Pixels), 10);
    EXPECT_DOUBLE_EQ(snapDistance(ScaleMode::Twips), 150);
    const Grab g = grabAt(12.5, -7.5);   // halves to even
    EXPECT_EQ(g.X, 12);
    EXPECT_EQ(g.Y, -8);
}

TEST(FloatingPanelTest, SnapToAnotherPanel)
{
    struct Case {
        const char *name;
        Rules rules;
        Box panel, other;
        // The pointer's move, added to the panel's place before snapping. vertical chooses
        // MakeYPoint and the top instead of the left.
        double pointer;
        bool vertical;
        float expected;
    };
    const Box p{100, 0, 50, 50};
    // A snap needs a gap of less than D; a gap of exactly D is no snap. Take p moved by 1: its
    // right side is at 151, 9 short of 160, so left becomes 160 - 50 = 110. In twips, the gap from
    // 2250 to 2385 is 135, so left becomes 2385 - 750 = 1635. In "right side tried before left
    // side", the right side (105 against 103) gives 98, even though the left side is also within
    // reach. Edges that only touch still count as overlapping.
    const Case cases[] = {
        {"right side 9 px from the other's left", Pixels, p, {160, 20, 40, 40}, 1, false, 110},
        {"10 px away: no snap", Pixels, p, {160, 20, 40, 40}, 0, false, NoSnap},
        {"left side 9 px from the other's right", Pixels, p, {0, 0, 40, 40}, -51, false, 40},
        {"right side tried before left side", Pixels, {100, 0, 5, 50}, {103, 0, 4, 50}, 0, false, 98},
        {"no vertical overlap", Pixels, p, {160, 51, 40, 40}, 1, false, NoSnap},
        {"edges touching overlap", Pixels, p, {160, 50, 40, 40}, 1, false, 110},
        {"hidden other, snap tests visibility", Pixels, p, hidden({160, 20, 40, 40}), 1, false, NoSnap},
        {"hidden other, drag tests visibility", Twips, {1500, 0, 750, 750}, hidden({2385, 0, 600, 600}), 0, false, 1635},
        {"twips: 135 away snaps", Twips, {1500, 0, 750, 750}, {2385, 0, 600, 600}, 0, false, 1635},
        {"twips: 150 away does not", Twips, {1500, 0, 750, 750}, {2400, 0, 600, 600}, 0, false, NoSnap},
        {"bottom against top", Pixels, {0, 100, 50, 50}, {10, 159, 50, 50}, 0, true, 109},
        {"top against bottom", Pixels, {0, 100, 50, 50}, {10, 0, 50, 91}, 0, true, 91},
        {"vertical needs horizontal overlap", Pixels, {0, 100, 50, 50}, {51, 159, 50, 50}, 0, true, NoSnap},
    };
    for (const Case &c : cases) {
        const float got = c.vertical ? MakeYPoint(c.panel, c.other, c.pointer, {}, c.rules)
                                     : MakeXPoint(c.panel, c.other, c.pointer, {}, c.rules);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(FloatingPanelTest, SnapToTheWindowsEdges)
{
    struct Case {
        const char *name;
        Box panel;
        double pointer;
        Grab grab;
        bool vertical;
        float expected;
        const char *flags;
    };
    // The window is 400 by 300 with D = 10, and d collects the flag of each edge reached. With
    // right side 391 and the edge at 400, the gap is 9 and left becomes 350. In the wide case, the
    // right side (398) is tried before the left side (3), giving 400 - 395 = 5. In the "-1" case
    // the snapped place works out to 400 - 401 = -1, and there the flag R is set while NoSnap
    // comes back.
    const Case cases[] = {
        {"right edge within 9 px", {341, 0, 50, 50}, 0, {}, false, 350, "R"},
        {"right edge 10 px away", {340, 0, 50, 50}, 0, {}, false, NoSnap, ""},
        {"left edge", {20, 0, 50, 50}, 5, {16, 0}, false, 0, "L"},
        {"wide panel: right edge first", {3, 0, 395, 50}, 0, {}, false, 5, "R"},
        {"-1 is the snapped place: flag set, no snap", {-3, 0, 401, 50}, 2, {}, false, NoSnap, "R"},
        {"bottom edge", {0, 245, 50, 50}, 0, {}, true, 250, "B"},
        {"top edge", {0, 9, 50, 50}, 0, {}, true, 0, "T"},
    };
    for (const Case &c : cases) {
        Docks d;
        const float got = c.vertical ? MakeYPointForm(c.panel, c.pointer, c.grab, 300, 10, d)
                                     : MakeXPointForm(c.panel, c.pointer, c.grab, 400, 10, d);
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(flagsOf(d), QString::fromLatin1(c.flags)) << c.name;
    }
}

TEST(FloatingPanelTest, DragPlacesThePanelAndKeepsTheDockFlags)
{
    struct Case {
        const char *name;
        Rules rules;
        Box panel;
        const char *before;
        QList<Box> others;
        double x, y;
        QSizeF inner;
        double left, top;
        const char *after;
    };
    // 400 by 300 pixels and 6000 by 4500 twips are the same window at 15 twips to the pixel.
    const QSizeF px(400, 300);
    const QSizeF tw(6000, 4500);
    // Other panels are tried in list order before the window's edges, and a snap to a panel sets
    // no flag. In "a panel wins", 391 against 392 gives left 342, not the edge's 350. A hidden
    // neighbour is skipped under the Twips rules, but under Pixels it still blocks, so the edge is
    // reached. The vertical snap is worked out from the new left 60, which overlaps 100..150. In
    // the corner case, 5220 + 750 falls 30 short of 6000 and 3720 + 750 falls 30 short of 4500, so
    // both axes dock.
    const Case cases[] = {
        {"free move", Pixels, {100, 100, 50, 50}, "", {}, 30, -20, px, 130, 80, ""},
        {"a panel wins over the edge", Pixels, {341, 100, 50, 50}, "", {{392, 90, 8, 80}}, 0, 0, px, 342, 100, "R"},
        {"first panel in the order wins", Pixels, {100, 100, 50, 50}, "", {{155, 100, 20, 20}, {40, 100, 55, 20}}, 0, 0,
         px, 105, 100, ""},
        {"hidden neighbour: free move", Twips, {1500, 1500, 750, 750}, "", {hidden({2385, 1500, 600, 600})}, 0, 0, tw,
         1500, 1500, ""},
        {"hidden neighbour: the edge", Pixels, {341, 100, 50, 50}, "", {hidden({392, 90, 8, 80})}, 0, 0, px, 350, 100,
         "R"},
        {"vertical snap uses the new left", Pixels, {0, 100, 50, 50}, "", {{100, 159, 50, 50}}, 60, 0, px, 60, 109, ""},
        {"corner: both axes dock", Twips, {5190, 3690, 750, 750}, "", {}, 30, 30, tw, 5250, 3750, "RB"},
        // The flags are tried once more from the new place with the same step:
        // a step of at least D that reached the edge finds no edge there.
        {"big step to the edge loses the flag", Twips, {4200, 1500, 1500, 750}, "", {}, 180, 0, tw, 4500, 1500, ""},
        // ... and a small step sets it one step before the edge is reached.
        {"flag set one step early", Twips, {4200, 1500, 1500, 750}, "", {}, 100, 0, tw, 4300, 1500, "R"},
        {"dragged away: that axis' flags clear", Twips, {4500, 3750, 1500, 750}, "RB", {}, -600, 0, tw, 3900, 3750,
         "B"},
        {"setting one side's flag keeps the other's", Pixels, {341, 100, 50, 50}, "L", {}, 0, 0, px, 350, 100, "LR"},
    };
    for (const Case &c : cases) {
        Box b = c.panel;
        Docks d = docks(c.before);
        drag(b, d, c.others, c.x, c.y, {}, c.inner, c.rules);
        EXPECT_EQ(b.Left, c.left) << c.name;
        EXPECT_EQ(b.Top, c.top) << c.name;
        EXPECT_EQ(flagsOf(d), QString::fromLatin1(c.after)) << c.name;
    }
}

// keepInside first clamps the box into clampArea, then docks it to the flagged edges of inner.
// Past the right: 6000 - 3615 = 2385 and 4500 - 2565 = 1935. A docked box may end up at a negative
// place: 6000 - 7000 = -1000. Outer clamp, inner dock: left 5000 is clamped to 6300 - 1500 = 4800,
// and then B puts the top at 4500 - 1500 = 3000. Rounding: 2601 - 2500.5 = 100.5 gives 100, and
// 2601 - 2499.5 = 101.5 gives 102.
TEST(FloatingPanelTest, KeepInsideClampsThenDocks)
{
    struct Case {
        const char *name;
        Box panel;
        const char *flags;
        QSizeF clampArea, inner;
        double left, top;
    };
    const QSizeF area(6000, 4500);
    const Case cases[] = {
        {"inside: unchanged", {1200, 1560, 3615, 2565}, "", area, area, 1200, 1560},
        {"past the right and bottom", {4000, 3000, 3615, 2565}, "", area, area, 2385, 1935},
        {"negative place", {-300, -45, 3615, 2565}, "", area, area, 0, 0},
        {"larger than the window", {100, 100, 7000, 5000}, "", area, area, 0, 0},
        {"docked right follows a wider window", {2385, 0, 3615, 2565}, "R", {9000, 4500}, {9000, 4500}, 5385, 0},
        {"docked right, larger than the window", {0, 0, 7000, 500}, "R", area, area, -1000, 0},
        {"both flags of an axis: left wins", {900, 900, 1000, 1000}, "LR", area, area, 0, 900},
        {"both flags of an axis: top wins", {900, 900, 1000, 1000}, "TB", area, area, 900, 0},
        {"outer clamp, inner dock", {5000, 2000, 1500, 1500}, "B", {6300, 4800}, area, 4800, 3000},
        {"half a unit rounds to even (down)", {200, 0, 2500.5, 10}, "", {2601, 4500}, area, 100, 0},
        {"half a unit rounds to even (up)", {200, 0, 2499.5, 10}, "", {2601, 4500}, area, 102, 0},
    };
    for (const Case &c : cases) {
        Box b = c.panel;
        keepInside(b, docks(c.flags), c.clampArea, c.inner);
        EXPECT_EQ(b.Left, c.left) << c.name;
        EXPECT_EQ(b.Top, c.top) << c.name;
    }
}

TEST_F(FormsTest, FloatingPanelsMoveTheirControlsOnlyWithTheLeftButtonAlone)
{
    TestForm f;   // 6000 x 4500 twips
    auto *first = new Frame(&f, QStringLiteral("Frame2"));
    first->Move(1200, 1200, 1500, 1500);
    auto *second = new Frame(&f, QStringLiteral("Picture8"));
    second->Move(3000, 1200, 1500, 1500);
    FloatingPanels panels({snapDistance(ScaleMode::Twips), false});
    panels.add(first);
    panels.add(second);
    const QSizeF inner(f.ScaleWidth(), f.ScaleHeight());

    // Drags are measured from the pressed point, so a drag to (265, 100) after a press at (100,
    // 100) moves the panel by 165.
    panels.press(100, 100);
    // The right button alone, or with the left, leaves the panel where it is.
    for (int button : {int(vbRightButton), vbLeftButton | vbRightButton})
        panels.drag(0, button, 400, 100, inner);
    EXPECT_EQ(first->Left(), 1200);

    // Right side 135 twips from the other panel's left: a snap only while
    // the other panel shows.
    second->setVisible(false);
    // The right side 1365 + 1500 = 2865 is 135 from the second panel's left of 3000, but the
    // hidden panel is skipped. Once it shows, the left snaps to 3000 - 1500 = 1500.
    panels.drag(0, vbLeftButton, 265, 100, inner);
    EXPECT_EQ(first->Left(), 1365);
    first->setLeft(1200);
    second->setVisible(true);
    panels.drag(0, vbLeftButton, 265, 100, inner);
    EXPECT_EQ(first->Left(), 1500);

    second->setLeft(4395);
    panels.press(0, 0);
    // 4395 + 100 + 1500 = 5995 is 5 short of 6000, so the panel docks right at 4500.
    panels.drag(1, vbLeftButton, 100, 0, inner);   // within reach of the right edge
    EXPECT_EQ(second->Left(), 4500);
    EXPECT_EQ(flagsOf(panels.dock(1)), QStringLiteral("R"));
    second->setVisible(false);
    f.setClientSize(7500, 4500);
    // The window grows to 7500, so the right-docked panel follows to 7500 - 1500 = 6000 even while
    // hidden. The undocked first panel stays at 1500.
    panels.ReWindow(QSizeF(f.ScaleWidth(), f.ScaleHeight()), QSizeF(f.ScaleWidth(), f.ScaleHeight()));
    EXPECT_EQ(second->Left(), 6000);   // hidden panels are docked too
    EXPECT_EQ(first->Left(), 1500);

    // A body move follows the pointer freely and leaves the docks alone.
    panels.press(100, 100);
    panels.moveBody(1, vbLeftButton | vbRightButton, 400, 400);
    EXPECT_EQ(second->Left(), 6000);
    // From the press at (100, 100), the move is (-60, +30): 6000 - 60 = 5940 and 1200 + 30 = 1230,
    // with no snapping and R kept.
    panels.moveBody(1, vbLeftButton, 40, 130);
    EXPECT_EQ(second->Left(), 5940);
    EXPECT_EQ(second->Top(), 1230);
    EXPECT_EQ(flagsOf(panels.dock(1)), QStringLiteral("R"));
}
