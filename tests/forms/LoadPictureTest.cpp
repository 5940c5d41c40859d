/*
 * Checks that LoadPicture finds images under a temporary program folder whatever the letter case
 * of the path, and returns a null image for anything it cannot load. SetUp writes one small
 * picture per format, plus a file that holds text instead of an image. The test then loads a table
 * of paths: backslash or slash, leading separator or none, and one absolute path.
 */
#include "FormsTestSupport.h"
#include "TempProgramFolder.h"

#include "platform/forms/LoadPicture.h"

#include <QDir>

using namespace korva;

namespace {

// A 1 x 1 GIF (Qt reads GIF but cannot write it).
const QByteArray TinyGif = QByteArray::fromHex(
    "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");

class LoadPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(home.path()).mkpath("Image");
        QImage img(12, 8, QImage::Format_RGB32);
        img.fill(QColor(200, 10, 10));
        ASSERT_TRUE(img.save(home.filePath("Image/back.jpg"), "JPG"));
        ASSERT_TRUE(img.save(home.filePath("Image/Bar.bmp"), "BMP"));
        // The icon is scaled to 16 x 16 before it is saved, so its case expects 16 x 16 instead of
        // the 12 x 8 of the other pictures.
        ASSERT_TRUE(img.scaled(16, 16).save(home.filePath("Image/Ico1.ico"), "ICO"));
        home.write("Image/Line.gif", TinyGif);
        home.write("Image/broken.jpg", "not a picture");
    }
    TempProgramFolder home;
};

} // namespace

TEST_F(LoadPictureTest, PicturesLoadFromTheProgramFolderWhateverTheLetterCase)
{
    struct Case {
        const char *path;
        QSize size;
    };
    const std::vector<Case> cases = {
        {"\\image\\back.jpg", {12, 8}},
        {"\\Image\\BAR.BMP", {12, 8}},
        {"\\Image\\Ico1.ico", {16, 16}},
        {"image/line.gif", {1, 1}},
        {"\\image\\missing.jpg", {}},
        {"\\nofolder\\back.jpg", {}},
        {"\\image\\broken.jpg", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        const QImage img = LoadPicture(c.path);
        // An empty expected size marks a case that must fail: a missing file, a missing folder,
        // content that is not a picture, or an empty path.
        EXPECT_EQ(img.isNull(), c.size.isEmpty()) << c.path;
        if (!img.isNull()) {
            EXPECT_EQ(img.size(), c.size) << c.path;
        }
    }
    EXPECT_EQ(LoadPicture(home.filePath("Image/back.jpg")).size(), QSize(12, 8));   // absolute paths too
}
