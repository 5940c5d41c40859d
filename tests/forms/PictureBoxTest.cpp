/*
 * Checks the picture box drawing methods (lines, boxes, circles, printed text and pasted pictures)
 * and how its persistent image survives colour changes, resizes and Cls. The fixture puts a 60 x
 * 40 box with a black background on a pixel-scaled form. Most tests draw into it and inspect
 * Image() with two helpers. One requires every pixel to be from a set of colours, and the other
 * returns the bounding box of all pixels that differ from the background. The last tests check
 * that the application keeps running with no windows, and that the program font draws shared Han
 * characters in the shapes of the chosen script.
 */
#include "FormsTestSupport.h"

#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Application.h"

#include <QFontInfo>
#include <QPainter>

using namespace korva;
using korva::test::FormsTest;
using korva::test::TestForm;

namespace {

const QColor Black(0, 0, 0);
const QColor Red(255, 0, 0);
const QColor White(255, 255, 255);

// Every pixel of the image is one of the given colours (no blending).
bool onlyColours(const QImage &image, const QList<QColor> &colours)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!colours.contains(image.pixelColor(x, y)))
                return false;
    return true;
}

// The bounding box of the pixels that differ from the background.
QRect drawnArea(const QImage &image, const QColor &background)
{
    // Starts as a null rectangle, and uniting a null rectangle with a pixel gives that pixel. An
    // untouched image therefore returns a null QRect.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                area |= QRect(x, y, 1, 1);
    return area;
}

class PictureBoxTest : public FormsTest
{
protected:
    // box is declared after form and so is built after it, which it needs because it is created on
    // &form.
    PictureBoxTest() : form(0, ScaleMode::Pixels), box(new PictureBox(&form, "Picture1"))
    {
        box->Move(0, 0, 60, 40);
        box->setBackColor(Black);
    }
    TestForm form;
    PictureBox *box;
};

// A 4 x 2 picture with a different colour in every pixel.
QImage sourcePicture()
{
    QImage img(4, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            img.setPixelColor(x, y, QColor(10 + 60 * x, 100 * y, 7));
    return img;
}

} // namespace

TEST_F(PictureBoxTest, LinesAreSolidWithoutAntialiasing)
{
    struct Case {
        int drawWidth;
        QPoint from, to;
        QRect expectedArea;
    };
    // At width 3 the line from x 5 to 25 grows one pixel on every side: x 4 to 25 (22 wide) and y
    // 9 to 11 (3 tall).
    const std::vector<Case> cases = {
        {1, {5, 10}, {25, 10}, {5, 10, 21, 1}},
        {3, {5, 10}, {25, 10}, {4, 9, 22, 3}},   // round ends
        {1, {5, 5}, {5, 30}, {5, 5, 1, 26}},
    };
    for (const Case &c : cases) {
        box->Cls();
        box->setDrawWidth(c.drawWidth);
        box->Line(c.from.x(), c.from.y(), c.to.x(), c.to.y(), Red);
        EXPECT_EQ(drawnArea(box->Image(), Black), c.expectedArea) << c.drawWidth;
        // Line leaves CurrentX at the end point.
        EXPECT_FLOAT_EQ(box->CurrentX(), c.to.x());
    }
    box->Cls();
    box->setDrawWidth(3);
    box->Line(3, 3, 50, 31, Red);   // a slanted line: still no blended pixel
    EXPECT_TRUE(onlyColours(box->Image(), {Black, Red}));
}

TEST_F(PictureBoxTest, BatchLinesDrawWhatSingleLinesDrawWithSquareEndsWhenWide)
{
    // The second segment, shorter than a pixel, and the zero-length last one check that batch
    // drawing treats tiny lines as single Line calls do.
    const QList<QLineF> lines = {{2, 2, 30, 20}, {30, 20, 30.4, 20.2}, {30, 20, 55, 8}, {10, 30, 10, 30}};
    for (const QLineF &l : lines)
        box->Line(l.x1(), l.y1(), l.x2(), l.y2(), Red);
    const QImage single = box->Image().copy();
    box->Cls();
    box->Lines(lines, Red);
    EXPECT_EQ(box->Image(), single);
    EXPECT_EQ(box->Point(10, 30), Red) << "a line of no length is a dot";

    box->Cls();
    box->setDrawWidth(3);
    box->Lines({{5, 10, 25, 10}, {10, 30, 10, 30}}, Red);
    // Square ends at width 3 reach x 4 to 26 (23 wide, one more than the round-ended single line),
    // and the zero-length line adds nothing.
    EXPECT_EQ(drawnArea(box->Image(), Black), QRect(4, 9, 23, 3)) << "square ends, no dot";
    EXPECT_TRUE(onlyColours(box->Image(), {Black, Red}));
}

TEST_F(PictureBoxTest, BoxOutlineIsTheSameWhicheverCornerComesFirst)
{
    box->Box(5, 5, 20, 15, Red, false);
    const QImage forward = box->Image().copy();
    EXPECT_EQ(drawnArea(forward, Black).topLeft(), QPoint(5, 5));
    // The same rectangle named from the other corners: reversed, and the two points of the other
    // diagonal in both orders.
    for (const QLineF &corners : {QLineF(20, 15, 5, 5), QLineF(5, 15, 20, 5), QLineF(20, 5, 5, 15)}) {
        box->Cls();
        box->Box(corners.x1(), corners.y1(), corners.x2(), corners.y2(), Red, false);
        EXPECT_EQ(box->Image(), forward) << corners.x1() << "," << corners.y1();
    }
}

TEST_F(PictureBoxTest, CircleIsASolidOutlineWithItsRadiusInTheBoxsUnit)
{
    box->setScaleMode(ScaleMode::Twips);
    box->Circle(450, 300, 150, Red);   // centre 30,20, radius 10 pixels
    // A radius of 10 around 30,20 spans 20 to 40 on each axis, which is 21 pixels.
    EXPECT_EQ(drawnArea(box->Image(), Black), QRect(20, 10, 21, 21));
    EXPECT_EQ(box->Point(450, 300), Black);   // an outline, not a disc
    EXPECT_EQ(box->Point(450 + 150, 300), Red);
    EXPECT_TRUE(onlyColours(box->Image(), {Black, Red}));
    // Circle leaves CurrentX at the centre, in the box's twips.
    EXPECT_FLOAT_EQ(box->CurrentX(), 450);
}

TEST_F(PictureBoxTest, PrintPutsTheTextsTopLeftCornerAtCurrentXY)
{
    box->setForeColor(White);
    box->setCurrentX(10);
    box->setCurrentY(8);
    box->Print("H");
    const QRect area = drawnArea(box->Image(), Black);
    ASSERT_TRUE(area.isValid());
    // Glyphs start a little right of and below CurrentX and CurrentY, so the bounds are checked as
    // ranges.
    EXPECT_GE(area.left(), 10);
    EXPECT_LE(area.left(), 12);
    EXPECT_GE(area.top(), 8);
    EXPECT_LE(area.top(), 8 + 4);   // cap height sits just below the cell top
    EXPECT_LE(area.bottom(), 8 + box->TextHeight("H"));
    // after a Print the next line starts at the left
    EXPECT_FLOAT_EQ(box->CurrentX(), 0);
    EXPECT_FLOAT_EQ(box->CurrentY(), 8 + box->TextHeight("H"));

    box->setCurrentX(5);
    box->Print("ab", false);
    // With false, Print stays on the line and moves CurrentX by the width of what it printed.
    EXPECT_FLOAT_EQ(box->CurrentX(), 5 + box->TextWidth("ab"));
}

TEST_F(PictureBoxTest, PrintedNumbersHaveABlankForTheSignAndOneAfter)
{
    PictureBox *probe = new PictureBox(&form, "Picture2");
    probe->Move(0, 0, 60, 40);
    probe->setBackColor(Black);
    probe->setForeColor(White);
    box->setForeColor(White);
    // PrintNumber(5) must draw the same pixels as the text " 5": the blank stands where a minus
    // sign would go.
    box->PrintNumber(5);
    probe->Print(" 5");
    EXPECT_EQ(box->Image(), probe->Image());
    // and a blank after it: the next text on the line starts past that blank
    box->setCurrentX(0);
    box->PrintNumber(-3, false);
    // -3 prints as "-3 ": the sign fills the leading blank and one blank follows, so CurrentX
    // moves by that width.
    EXPECT_FLOAT_EQ(box->CurrentX(), box->TextWidth("-3 "));
}

TEST_F(PictureBoxTest, PaintPictureStretchesNearestNeighbourFromASourceRectangle)
{
    const QImage src = sourcePicture();
    struct Case {
        const char *what;
        std::function<void()> paint;
        QPoint probe;
        QPoint fromSource;   // (-1,-1) = background
    };
    // In the clipped case, the source rectangle starting at column 2 has only columns 2 and 3
    // inside the 4-wide picture. The scale of 8 over 4 is kept, so destination columns 0 to 3 take
    // source 2 and 3: probe 3,0 reads source 3,0, and column 4 stays background.
    const std::vector<Case> cases = {
        {"plain copy", [&] { box->PaintPicture(src, 2, 3); }, {3, 3}, {1, 0}},
        {"doubled", [&] { box->PaintPicture(src, 0, 0, 8, 4); }, {3, 2}, {1, 1}},
        {"doubled, next pixel", [&] { box->PaintPicture(src, 0, 0, 8, 4); }, {4, 1}, {2, 0}},
        {"source rectangle", [&] { box->PaintPicture(src, 10, 10, 2, 2, 2, 0, 2, 2); }, {10, 11}, {2, 1}},
        {"source past the edge is clipped, scale kept",
         [&] { box->PaintPicture(src, 0, 0, 8, 4, 2, 0, 4, 2); }, {3, 0}, {3, 0}},
        {"... and the clipped part stays untouched",
         [&] { box->PaintPicture(src, 0, 0, 8, 4, 2, 0, 4, 2); }, {4, 0}, {-1, -1}},
        {"nothing to draw", [&] { box->PaintPicture(QImage(), 0, 0); }, {0, 0}, {-1, -1}},
    };
    for (const Case &c : cases) {
        box->Cls();
        c.paint();
        // A (-1,-1) source means the probe must show the black background; otherwise it must show
        // that source pixel's colour.
        const QColor expected = c.fromSource.x() < 0 ? Black : src.pixelColor(c.fromSource);
        EXPECT_EQ(box->Point(c.probe.x(), c.probe.y()), expected) << c.what;
    }
}

TEST_F(PictureBoxTest, CoordinatesAreInTheBoxsOwnUnit)
{
    box->setScaleMode(ScaleMode::Twips);
    // 60 pixels at 15 twips each.
    EXPECT_DOUBLE_EQ(box->ScaleWidth(), 900);
    box->PaintPicture(sourcePicture(), 15, 30, 120, 60, 0, 0, 60, 30);   // 1,2 sized 8x4 from 4x2
    // Point 105,75 in twips is pixel 7,5. The picture starts at pixel 1,2 with each source pixel
    // drawn 2 x 2, so the probe shows source (6/2, 3/2) = 3,1.
    EXPECT_EQ(box->Point(15 * 7, 30 + 15 * 3), sourcePicture().pixelColor(3, 1));
    // x 900 is the right edge, one past the last pixel, so Point returns an invalid colour.
    EXPECT_FALSE(box->Point(900, 0).isValid());
}

TEST_F(PictureBoxTest, BackColorAndClsWipeTheDrawingButResizeKeepsIt)
{
    box->Line(0, 0, 59, 39, Red);
    // A new BackColor wipes the drawing to the new colour.
    box->setBackColor(QColor(0, 0, 255));
    EXPECT_TRUE(onlyColours(box->Image(), {QColor(0, 0, 255)}));

    box->Line(0, 5, 59, 5, Red);
    // Growing the box keeps the old drawing and fills the new area with the back colour.
    box->Move(0, 0, 80, 50);
    EXPECT_EQ(box->Image().size(), QSize(80, 50));
    EXPECT_EQ(box->Point(30, 5), Red);
    EXPECT_EQ(box->Point(70, 45), QColor(0, 0, 255));

    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(White);
    box->setPicture(picture);
    box->Line(0, 5, 59, 5, Red);
    // Cls wipes the drawing but keeps the picture set through setPicture. The 10 x 10 white
    // picture covers 5,5 but not 30,5.
    box->Cls();
    EXPECT_EQ(box->Point(5, 5), White);   // the picture stays under the drawing
    EXPECT_EQ(box->Point(30, 5), QColor(0, 0, 255));
}

TEST_F(PictureBoxTest, TheWidgetShowsThePersistentImage)
{
    box->Line(0, 20, 59, 20, Red);
    korva::test::showAndWait(form);
    // grab renders the widget itself, so the check is on what is shown on screen, not on the image
    // buffer.
    const QImage shot = box->grab().toImage();
    EXPECT_EQ(shot.pixelColor(30, 20), Red);
    EXPECT_EQ(shot.pixelColor(30, 10), Black);
}

TEST_F(PictureBoxTest, AnAutoSizedLabelMeasuresTextAsPrintDoes)
{
    // The label is created on the box, so its Width and Height are in the box's units, the same
    // units as TextWidth and TextHeight.
    auto *label = new Label(box, "Label1", 0);
    label->setVisible(false);
    label->setAutoSize(true);
    for (const char *text : {"Input voltage", "100%", "W"}) {
        label->setCaption(text);
        EXPECT_DOUBLE_EQ(label->Width(), box->TextWidth(text)) << text;
        EXPECT_DOUBLE_EQ(label->Height(), box->TextHeight(text)) << text;
    }
}

TEST(ProgramApplication, KeepsRunningWithoutWindowsAndUsesTheInstalledProgramFont)
{
    // prepareApplication sets up the running QApplication; afterwards, closing the last window no
    // longer quits it.
    prepareApplication(*qApp);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), "DejaVu Sans");
}

namespace {

// The character drawn black on white in the given font.
QImage drawn(const QString &text, const QFont &font)
{
    // A fixed 40 x 40 white canvas, so two drawings compare pixel for pixel.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

} // namespace

// 骨 is one code point with different shapes in Taiwan and mainland usage.
// Qt keeps the fallback font it first found for a script for the rest of the
// process, so each case draws its first Han character after its choice.
struct HanShapeCase {
    const char *name;
    bool simplified;
    const char *expectedFamily;
};

class ProgramFontScript : public ::testing::TestWithParam<HanShapeCase>
{
};

TEST_P(ProgramFontScript, SharedHanCharactersTakeTheShapesOfTheChosenScript)
{
    const QString bone = QStringLiteral("骨");
    // The choice must come before this case draws its first Han character; the note above the
    // struct gives the reason.
    preferSimplifiedChinese(GetParam().simplified);
    QFont expected(QString::fromLatin1(GetParam().expectedFamily));
    expected.setPointSizeF(20);
    EXPECT_EQ(drawn(bone, programFont(20)), drawn(bone, expected));
    QFont other(QString::fromLatin1(GetParam().simplified ? "Noto Sans CJK TC" : "Noto Sans CJK SC"));
    other.setPointSizeF(20);
    // Guards the test itself: if the other script's font drew the same glyph, the equality above
    // would prove nothing.
    EXPECT_NE(drawn(bone, other), drawn(bone, expected)) << "the two fonts draw it alike";
    // Restores the traditional choice, so later code in the process starts from it.
    preferSimplifiedChinese(false);
}

// Each instance is named by its name field, traditional or simplified.
INSTANTIATE_TEST_SUITE_P(Scripts, ProgramFontScript,
                         ::testing::Values(HanShapeCase{"traditional", false, "Noto Sans CJK TC"},
                                           HanShapeCase{"simplified", true, "Noto Sans CJK SC"}),
                         [](const auto &info) { return std::string(info.param.name); });
