/*
 * Tests how control geometry given in a container's unit is rounded to whole pixels and read back
 * in that unit. The unit is twips at 15 to the pixel or plain pixels. It covers moving single
 * edges, refusing negative sizes, the inner origin and unit of PictureBox and Frame containers,
 * window sizes in twips, and how a Line is drawn.
 */
#include "FormsTestSupport.h"

#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Line.h"
#include "platform/forms/PictureBox.h"

using namespace korva;
using korva::test::FormsTest;
using korva::test::TestForm;

namespace {

// One label placement: the values given to Move, the pixel rectangle expected from them, and the
// values expected back.
struct GeometryCase {
    ScaleMode mode;
    double left, top, width, height;        // given
    QRect pixels;                           // applied
    double readLeft, readTop, readWidth, readHeight;   // read back
};

} // namespace

TEST_F(FormsTest, ControlGeometryIsSnappedToPixelsAndReadBackInTheContainersUnit)
{
    // In twips each value is divided by 15 and rounded, halves to even: 112.5 gives 7.5 → 8, 337.5
    // gives 22.5 → 22, and 37.5 gives 2.5 → 2. Read back, 22 px is 330 twips. 112 gives 7.47 → 7
    // and 113 gives 7.53 → 8.
    const std::vector<GeometryCase> cases = {
        // twips: 15 per pixel, exact multiples stay
        {ScaleMode::Twips, 120, 480, 1200, 255, {8, 32, 80, 17}, 120, 480, 1200, 255},
        // 7.5 px and 22.5 px: halves go to the even neighbour
        {ScaleMode::Twips, 112.5, 337.5, 22.5, 37.5, {8, 22, 2, 2}, 120, 330, 30, 30},
        // just below and above a half
        {ScaleMode::Twips, 112, 113, 7, 8, {7, 8, 0, 1}, 105, 120, 0, 15},
        // pixels: fractions round, halves to even
        {ScaleMode::Pixels, 10.5, 11.5, 100.4, 20.6, {10, 12, 100, 21}, 10, 12, 100, 21},
        {ScaleMode::Pixels, 0, 0, 850, 540, {0, 0, 850, 540}, 0, 0, 850, 540},
    };
    for (const GeometryCase &c : cases) {
        TestForm f(0, c.mode);
        auto *l = new Label(&f, "Label1");
        l->Move(c.left, c.top, c.width, c.height);
        EXPECT_EQ(l->geometry(), c.pixels) << c.left << "," << c.top;
        EXPECT_DOUBLE_EQ(l->Left(), c.readLeft);
        EXPECT_DOUBLE_EQ(l->Top(), c.readTop);
        EXPECT_DOUBLE_EQ(l->Width(), c.readWidth);
        EXPECT_DOUBLE_EQ(l->Height(), c.readHeight);
        // a second round trip changes nothing
        l->Move(l->Left(), l->Top(), l->Width(), l->Height());
        EXPECT_EQ(l->geometry(), c.pixels);
    }
}

// 150, 300, 1500 and 600 twips are 10, 20, 100 and 40 px. setLeft and setHeight change only their
// own edge. A refused size throws and leaves the rectangle as it was.
TEST_F(FormsTest, SinglePropertiesMoveOneEdgeAndNegativeSizesAreRefused)
{
    TestForm f;
    auto *l = new Label(&f, "Label1");
    l->Move(150, 300, 1500, 600);
    l->setLeft(450);
    l->setHeight(150);
    EXPECT_EQ(l->geometry(), QRect(30, 20, 100, 10));
    EXPECT_THROW(l->setWidth(-1), std::invalid_argument);
    EXPECT_THROW(l->Move(0, 0, 10, -15), std::invalid_argument);
    EXPECT_EQ(l->geometry(), QRect(30, 20, 100, 10));
    l->setLeft(-300);   // negative places are fine
    EXPECT_DOUBLE_EQ(l->Left(), -300);
}

TEST_F(FormsTest, ChildrenOfContainersUseTheContainersUnitAndInnerOrigin)
{
    TestForm f(0, ScaleMode::Pixels);
    auto *box = new PictureBox(&f, "Picture1");
    // A 102 by 52 box with a one-pixel border has 100 by 50 inside, and child coordinates start at
    // (1, 1).
    box->Move(10, 10, 102, 52);
    box->setBorder(true);
    EXPECT_EQ(box->scaleMode(), ScaleMode::Pixels);   // taken from the window
    EXPECT_DOUBLE_EQ(box->ScaleWidth(), 100);
    EXPECT_DOUBLE_EQ(box->ScaleHeight(), 50);
    auto *inBox = new Label(box, "Label1");
    inBox->Move(0, 0, 20, 10);
    EXPECT_EQ(inBox->pos(), QPoint(1, 1));   // inside the border
    EXPECT_DOUBLE_EQ(inBox->Left(), 0);

    auto *frame = new Frame(&f, "Frame1");   // frames measure in twips
    // The frame is 150 px wide, so it is 150 × 15 = 2250 twips wide. The label's 150, 300, 600 and
    // 300 twips become 10, 20, 40 and 20 px.
    frame->Move(200, 0, 150, 150);
    auto *inFrame = new Label(frame, "Label2");
    inFrame->Move(150, 300, 600, 300);
    EXPECT_EQ(inFrame->geometry(), QRect(10, 20, 40, 20));
    EXPECT_DOUBLE_EQ(frame->ScaleWidth(), 2250);
}

TEST_F(FormsTest, WindowSizeIsInTwipsAndScaleSizeInItsOwnUnit)
{
    TestForm twips(0, ScaleMode::Twips);
    // 9330 / 15 = 622 and 6690 / 15 = 446 px. Width is in twips even for a window that scales in
    // pixels: 764 × 15.
    twips.Move(1500, 750, 9330, 6690);
    EXPECT_EQ(twips.size(), QSize(622, 446));
    EXPECT_DOUBLE_EQ(twips.Width(), 9330);
    EXPECT_DOUBLE_EQ(twips.ScaleWidth(), 9330);

    TestForm pixels(0, ScaleMode::Pixels);
    pixels.setClientSize(764, 507);
    EXPECT_DOUBLE_EQ(pixels.ScaleWidth(), 764);
    EXPECT_DOUBLE_EQ(pixels.Width(), 764 * 15);
}

TEST_F(FormsTest, LineShapeSpansItsEndPoints)
{
    TestForm f(0, ScaleMode::Pixels);
    auto *line = new Line(&f, "Line1", 2);
    line->setBorderWidth(3);
    line->setBorderColor(QColor(255, 0, 0));
    // The line is 3 px wide and drawn at y = 20. Rows 20 and 21 are red and row 23 is not. The
    // line lets mouse events through, and Index comes from the constructor's third argument.
    line->setPoints(48, 20, 48 + 567, 20);
    korva::test::showAndWait(f);
    const QImage shot = f.grab().toImage();
    EXPECT_EQ(shot.pixelColor(300, 20), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(300, 21), QColor(255, 0, 0));
    EXPECT_NE(shot.pixelColor(300, 23), QColor(255, 0, 0));
    EXPECT_TRUE(line->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(line->Index(), 2);
}
