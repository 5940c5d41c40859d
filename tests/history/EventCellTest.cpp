// The calendar's pure rules: the month query, the picture edge, the picture
// place under the pointer and where the tip opens.
#include "history/EventCell.h"
#include "history/EventMonth.h"

#include <gtest/gtest.h>

TEST(EventMonthQuery, SelectsFromTheFirstToTheNextMonthsFirst)
{
    const struct {
        qint16 year, month;
        const char *query;
    } cases[] = {
        {2024, 5, "Select *  From [allevent] Where  [DateANDTime] >= #2024/5/01# AND  [DateANDTime] < #2024/6/01#"},
        {2024, 12, "Select *  From [allevent] Where  [DateANDTime] >= #2024/12/01# AND  [DateANDTime] < #2025/01/01#"},
        {2024, 11, "Select *  From [allevent] Where  [DateANDTime] >= #2024/11/01# AND  [DateANDTime] < #2024/12/01#"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EventMonth::query(c.year, c.month).toStdString(), c.query);
}

TEST(EventCellGeometry, IconSizeFromCellWidthWithHeightCap)
{
    const struct {
        double width, height;
        qint16 size;
    } cases[] = {
        {1575, 1095, 19},   // design: 18.75, under the height's 24.3
        {1560, 1095, 18},   // 18.5 goes to the even 18
        {1620, 1095, 20},   // 19.5 goes to the even 20
        {3150, 2190, 45},   // twice the design
        {3000, 1095, 24},   // 42.5 capped by the height's 24.3
        {3000, 922.5, 20},  // the height's 20.5 goes to the even 20
        {450, 1095, 1},     // nothing left of the width: at least 1
        {15, 15, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EventCell::IconSize(c.width, c.height), c.size) << c.width << " x " << c.height;
}

TEST(EventCellGeometry, PicturePlacesAndThePlaceUnderThePointer)
{
    // A design cell: 105 pixels wide, pictures of 19, the block from x = 29.
    EXPECT_EQ(EventCell::iconPlace(0, 105, 19), QPointF(29, 0));
    EXPECT_EQ(EventCell::iconPlace(3, 105, 19), QPointF(86, 0));
    EXPECT_EQ(EventCell::iconPlace(4, 105, 19), QPointF(29, 19));
    EXPECT_EQ(EventCell::iconPlace(11, 105, 19), QPointF(86, 38));
    const struct {
        double x, y;
        int k;
    } cases[] = {
        {29, 5, -1},      // on the line where the block begins: outside
        {29.6, 0, 0},     // just right of it
        {47.4, 0, 0},     // 18.4 rounds to 18: column 0
        {47.6, 0, 1},     // 18.6 rounds to 19: column 1
        {104, 18, 3},
        {104, 19, 7},
        {104, 56.4, 11},
        {104, 57, -1},    // below the third row
        {10, 10, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EventCell::iconAt(c.x, c.y, 105, 19), c.k) << c.x << ", " << c.y;
}

TEST(EventCellGeometry, TipOpensBelowRightAndTurnsAtTheWindowsEdges)
{
    const QSizeF tip(2295, 495);
    const QSizeF window(11115, 8400);
    const struct {
        QPointF cell, pointer, at;
    } cases[] = {
        {{1680, 4800}, {95, 47}, {1680 + 1425 + 150, 4800 + 705 + 150}},
        {{9480, 1560}, {95, 9}, {9480 + 1425 - 2295, 1560 + 135 + 150}},    // the right edge: to the left
        {{120, 6960}, {95, 70}, {120 + 1425 + 150, 6960 + 1050 - 495}},     // the bottom edge: above
        {{8520, 7400}, {10, 10}, {8820, 7700}},                             // ends exactly at the edge: stays
    };
    for (const auto &c : cases)
        EXPECT_EQ(EventCell::tipPlace(c.cell, c.pointer, tip, window), c.at) << c.cell.x() << ", " << c.cell.y();
}
