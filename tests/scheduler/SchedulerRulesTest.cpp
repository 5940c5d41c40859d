// The scheduler window's pure rules: the overwrite time boxes, the restart
// minutes and codes, the editor's lists, the cells' places and the icon
// block (edge, places, the place under the pointer).
#include "scheduler/EditorRules.h"
#include "scheduler/MonthCells.h"
#include "scheduler/MonthGrid.h"
#include "scheduler/ScheduleCodes.h"
#include "scheduler/TimeBox.h"

#include <gtest/gtest.h>

namespace {

using TimeBox::State;

// "12:|34" is the caret at 3, "12:[3]4" the selection of the character 3.
State state(const char *marked)
{
    QString text = QString::fromLatin1(marked);
    const int open = int(text.indexOf(u'['));
    if (open >= 0) {
        text.remove(open, 1);
        text.remove(open + 1, 1);
        return {text, open, 1};
    }
    const int caret = int(text.indexOf(u'|'));
    text.remove(caret, 1);
    return {text, caret, 0};
}

std::string shown(const State &s)
{
    QString text = s.text;
    if (s.selLength > 0)
        text.insert(s.selStart + s.selLength, u']').insert(s.selStart, u'[');
    else
        text.insert(s.selStart, u'|');
    return text.toStdString();
}

} // namespace

TEST(TimeBoxRules, KeysOverwriteByCaretPosition)
{
    const struct {
        const char *before;
        char key;
        const char *after;
    } cases[] = {
        {"|09:30", '1', "[0]9:30"},   // c1 is 9: every digit dropped, c0 selected
        {"|09:30", '0', "[0]9:30"},
        {"|13:30", '3', "[1]3:30"},   // above 2
        {"|13:30", '2', "2|3:30"},
        {"2|0:30", '4', "2[0]:30"},   // c0 is 2: 4-9 dropped
        {"2|0:30", '3', "23|:30"},
        {"1|0:30", '9', "19|:30"},
        {"12|:30", '4', "12:4|0"},    // at the colon: the minutes' tens
        {"12|:30", '6', "12:[3]0"},
        {"12:|30", '5', "12:5|0"},
        {"12:3|0", '9', "12:39|"},
        {"12:30|", '1', "12:30|"},    // at the end: dropped
        {"12:30|", 'a', "12:30|"},
        {"12:[3]0", ':', "12:[3]0"},  // no digit: dropped, nothing else
        {"12:34|", '\b', "12:3|0"},   // Backspace writes 0 before the caret
        {"12:3|4", '\b', "12:|04"},
        {"12:|34", '\b', "12|:34"},   // over the colon it only steps back
        {"12|:34", '\b', "1|0:34"},
        {"1|2:34", '\b', "|02:34"},
        {"|12:34", '\b', "|12:34"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shown(TimeBox::keyPress(state(c.before), c.key)), c.after) << c.before << " + " << int(c.key);
}

TEST(TimeBoxRules, APressAtTheColonMovesOnAndSelectsOneCharacter)
{
    const struct {
        const char *before;
        const char *after;
    } cases[] = {{"12|:34", "12:[3]4"}, {"|12:34", "[1]2:34"}, {"12:3|4", "12:3[4]"}, {"12:34|", "12:34|"}};
    for (const auto &c : cases)
        EXPECT_EQ(shown(TimeBox::mouseDown(state(c.before))), c.after) << c.before;
}

TEST(RestartRules, MinutesCodesAndNotes)
{
    // 23:00 to 00:30 the next day, UPS delay 1: -23 x 60 + 1440 + 30 - 1.
    EXPECT_EQ(schedule::restartMinutes("23:00", "00:30", 1, 1), 89);
    EXPECT_EQ(schedule::restartMinutes("23:00", "00:30", 0, 1), -1351);
    EXPECT_EQ(schedule::restartMinutes("22:00", "06:00", 1, 1), 479);
    EXPECT_EQ(schedule::restartMinutes("00:00", "10:00", 6, 0), 9240);
    EXPECT_EQ(schedule::restartCode(u'R', 89), "R0089");
    EXPECT_EQ(schedule::restartCode(u'B', 5), "B0005");
    EXPECT_EQ(schedule::restartCode(u'R', 1234), "R1234");
    EXPECT_EQ(schedule::nextStartNote(1, "00:30"), "100:30");
    const std::optional<schedule::NextStart> next = schedule::nextStartOf("106:00");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->dayOffset, 1);
    EXPECT_EQ(next->time, "06:00");
    for (const char *bad : {"", "706:00", "1 6:00", "10600", "106:00 "})
        EXPECT_FALSE(schedule::nextStartOf(bad)) << bad;
}

TEST(EditorLists, ItemsOfTheCodesAndCodesOfTheItems)
{
    const struct {
        const char *event;
        int item;
    } actions[] = {{"T", 0}, {"L", 1}, {"C", 2}, {"S", 3}, {"R0089", 4}, {"A", 5}, {"B1234", 6}, {"M", 7},
                   {"D12", -1}, {"TX", -1}, {"", -1}, {"x", -1}};
    for (const auto &a : actions)
        EXPECT_EQ(schedule::actionItemOf(a.event), a.item) << a.event;
    EXPECT_EQ(schedule::actionCodeOf(4), "R");
    const struct {
        const char *rept;
        int item;
    } repts[] = {{"", 0}, {"Null", 0}, {"null", 0}, {"Day", 1}, {"W3", 2}, {"M31", 3}, {"N", -1}, {"x", -1}};
    for (const auto &r : repts)
        EXPECT_EQ(schedule::reptItemOf(r.rept), r.item) << r.rept;
    EXPECT_EQ(schedule::reptCodeOf(-1, 5, 15), "Null");
    EXPECT_EQ(schedule::reptCodeOf(0, 5, 15), "Null");
    EXPECT_EQ(schedule::reptCodeOf(1, 5, 15), "Day");
    EXPECT_EQ(schedule::reptCodeOf(2, 5, 15), "W5");
    EXPECT_EQ(schedule::reptCodeOf(3, 5, 15), "M15");
}

TEST(MonthCellRules, CellsAndHeadingsAtTheirDesignPlaces)
{
    EXPECT_EQ(MonthCells::cellPlace(0), QRectF(120, 1560, 1575, 1095));
    EXPECT_EQ(MonthCells::cellPlace(6), QRectF(120 + 6 * 1560, 1560, 1575, 1095));
    EXPECT_EQ(MonthCells::cellPlace(7), QRectF(120, 2640, 1575, 1095));
    EXPECT_EQ(MonthCells::cellPlace(41), QRectF(120 + 6 * 1560, 1560 + 5 * 1080, 1575, 1095));
    EXPECT_EQ(MonthCells::headPlace(3), QRectF(120 + 3 * 1560, 1200, 1575, 375));
}

TEST(MonthCellRules, IconEdgeFromTheCellsSize)
{
    const struct {
        double width, height;
        qint16 size;
    } cases[] = {
        {1575, 1095, 24},   // design: 25 across, capped by the height's 24.3
        {3150, 3000, 60},   // (3150 - 450) / 45
        {1102.5, 3000, 14}, // 14.5 goes to the even 14
        {1147.5, 3000, 16}, // 15.5 goes to the even 16
        {3150, 202.5, 4},   // the height's 4.5 goes to the even 4
        {465, 1095, 0},     // a 31-pixel cell: nothing left of the width
        {300, 1095, -3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MonthGrid::Block.iconSize(c.width, c.height), c.size) << c.width << " x " << c.height;
}

TEST(MonthCellRules, PlacesAndThePlaceUnderThePointer)
{
    // A design cell: 103 pixels inside, icons of 24, the block from x = 31.
    const MonthCells::IconBlock &b = MonthGrid::Block;
    EXPECT_EQ(b.place(0, 103, 24), QPointF(31, 0));    // T
    EXPECT_EQ(b.place(2, 103, 24), QPointF(79, 0));    // C
    EXPECT_EQ(b.place(4, 103, 24), QPointF(55, 24));   // R
    EXPECT_EQ(b.place(7, 103, 24), QPointF(55, 48));   // M
    const struct {
        double x, y;
        int k;
    } cases[] = {
        {31, 5, -1},     // x = W - 3s: outside (the test is strictly greater)
        {31.4, 5, 0},    // just right of it: column 0, T
        {50, 23.4, 0},   // 23.4 rounds to 23: row 0
        {50, 23.6, 3},   // 24: row 1, S
        {60, 30, 4},     // R
        {80, 40, 5},     // A
        {40, 60, 6},     // B
        {60, 60, 7},     // M
        {90, 60, 8},     // column 2, row 2: no action there
        {90, 72, -1},    // below the third row
        {10, 10, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(b.placeAt(c.x, c.y, 103, 24), c.k) << c.x << ", " << c.y;
    // An edge below 1 has no place under any pointer.
    EXPECT_EQ(b.placeAt(102, 0, 103, 0), -1);
    EXPECT_EQ(b.placeAt(200, 0, 103, -3), -1);
}
