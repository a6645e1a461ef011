/*
 * Checks that bitmaps, tool button icons and cursors load by resource name and picture files by
 * path, with the expected sizes, colours and failures. The named bitmaps go through one
 * parameterised test fed from a table. Other tests compare the loader with Qt's own reading of the
 * same resource paths, or feed it bytes that are not a whole picture. A failed load is expected as
 * a null pixmap or icon, and for a cursor as the plain arrow. There is no shared fixture, so a
 * test that needs files on disk makes its own temporary place for them.
 */
#include "platform/widgets/resourceimages.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Collects the ARGB value of each pixel in a set, so alpha is part of the colour: opaque black,
// opaque white and one transparent value count as three. A null pixmap gives an image of height 0
// and so the count 0.
int colourCount(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

struct BitmapCase {
    const char *name;
    QSize size;
    // Checked in both directions: true demands a second bitmap named with the suffix _DISABLED,
    // false demands that there is none.
    bool hasDisabled;
};

class BitmapResources : public testing::TestWithParam<BitmapCase>
{
};

TEST_P(BitmapResources, ExistInTheirSizeWithSixteenColoursAtMost)
{
    const BitmapCase &c = GetParam();
    const QPixmap picture = LoadBitmapResource(QString::fromLatin1(c.name));
    // A null picture would count 0 colours and pass the limit of 16 below, so the test stops here
    // instead.
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), c.size);
    EXPECT_LE(colourCount(picture), 16);
    const QPixmap disabled = LoadBitmapResource(QString::fromLatin1(c.name) + QStringLiteral("_DISABLED"));
    EXPECT_EQ(!disabled.isNull(), c.hasDisabled);
    const QIcon icon = LoadToolButtonIcon(QString::fromLatin1(c.name));
    EXPECT_FALSE(icon.isNull());
    if (c.hasDisabled) {
        EXPECT_EQ(disabled.size(), c.size);
        // Both modes are asked for at the bitmap's own size, so the two images are compared at
        // equal dimensions.
        EXPECT_NE(icon.pixmap(c.size, QIcon::Disabled).toImage(), icon.pixmap(c.size, QIcon::Normal).toImage());
    }
}

// The last argument names each instance after its bitmap. GoogleTest needs these names unique and
// alphanumeric, so a new row must not repeat a name or use spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Pictures, BitmapResources,
                         testing::Values(BitmapCase{"BOLD", {18, 18}, false}, BitmapCase{"ITALIC", {18, 18}, false},
                                         BitmapCase{"UNDERLINE", {18, 18}, false},
                                         BitmapCase{"PELIKRON", {120, 125}, false},
                                         BitmapCase{"ABOUT", {18, 18}, true}, BitmapCase{"HELP", {18, 18}, true},
                                         BitmapCase{"INSTALL", {18, 18}, true},
                                         BitmapCase{"UNINSTALL", {18, 18}, true},
                                         BitmapCase{"EXIT", {18, 18}, true}, BitmapCase{"PRINTER", {18, 18}, true},
                                         BitmapCase{"PRINT", {18, 18}, false}),
                         [](const testing::TestParamInfo<BitmapCase> &info) { return std::string(info.param.name); });

TEST(Resources, UnknownNamesGiveNothing)
{
    EXPECT_TRUE(LoadBitmapResource(QStringLiteral("NO_SUCH_PICTURE")).isNull());
    EXPECT_TRUE(LoadToolButtonIcon(QStringLiteral("NO_SUCH_PICTURE")).isNull());
    // A cursor has no null state to test, so the fallback shape stands for an unknown name.
    EXPECT_EQ(LoadCursorResource(QStringLiteral("NO_SUCH_CURSOR")).shape(), Qt::ArrowCursor);
}

TEST(Resources, CursorsAreBitmapsWithTheirHotSpots)
{
    const QCursor hand = LoadCursorResource(QStringLiteral("HAND"));
    EXPECT_EQ(hand.shape(), Qt::BitmapCursor);
    EXPECT_EQ(hand.pixmap().size(), QSize(32, 32));
    EXPECT_EQ(hand.hotSpot(), QPoint(0, 0));
    // The hand's finger tip is at the hot spot: the corner pixel's neighbours are drawn.
    const QImage image = hand.pixmap().toImage();
    EXPECT_GT(qAlpha(image.pixel(1, 0)), 0);
    EXPECT_LE(colourCount(hand.pixmap()), 3); // black, white and transparent

    // This name is given in lower case, unlike HAND above, and must still give a bitmap cursor.
    const QCursor zoom = LoadCursorResource(QStringLiteral("zoom"));
    EXPECT_EQ(zoom.shape(), Qt::BitmapCursor);
    EXPECT_EQ(zoom.pixmap().size(), QSize(32, 32));
}

// Pictures read by their extension's format are the pictures Qt reads with
// its own guess; a file that is not in that format gives nothing.
TEST(Resources, PicturesReadByTheirExtensionAreTheSame)
{
    for (const char *path : {":/bitmaps/BOLD.png", ":/bitmaps/PELIKRON.png", ":/cursors/HAND.png",
                             ":/icons/zelvar-128.png"}) {
        SCOPED_TRACE(path);
        // The expected image passes through a QPixmap too, so both sides have had that conversion
        // before the images are compared whole.
        const QImage expected = QPixmap(QString::fromLatin1(path)).toImage();
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(LoadPicture(QString::fromLatin1(path)).toImage(), expected);
    }
    TestSandbox sandbox;
    // The bytes begin like a GIF while the name ends in .png: the extension decides the format,
    // and content of another kind gives a null picture.
    EXPECT_TRUE(LoadPicture(sandbox.write(QStringLiteral("not.png"), "GIF89a and no more")).isNull());
    EXPECT_TRUE(LoadPicture(sandbox.file(QStringLiteral("missing.png"))).isNull());
}

TEST(Resources, ProgramIconHasItsSizes)
{
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    // Only these two sizes are demanded; the icon may hold others as well.
    EXPECT_TRUE(icon.availableSizes().contains(QSize(48, 48)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
}

// The program's own PNG reading gives, pixel for pixel, what Qt's reader
// gives: the window's pictures and the folder list's pictures from Qt's style.
// Compared premultiplied: the colour of a wholly transparent pixel is none.
TEST(Resources, PicturesReadAsQtReadsThem)
{
    QStringList paths = {QStringLiteral(":/qt-project.org/styles/commonstyle/images/dirclosed-16.png"),
                         QStringLiteral(":/qt-project.org/styles/commonstyle/images/dirclosed-32.png")};
    for (const char *folder : {":/bitmaps", ":/cursors", ":/icons"})
        for (const QString &name : QDir(QLatin1String(folder)).entryList(QDir::Files))
            paths << QLatin1String(folder) + QLatin1Char('/') + name;
    // QDir gives an empty list for a folder that does not exist. Without this minimum, the loop
    // could pass on little more than the two style pictures named above.
    ASSERT_GE(paths.size(), 20);
    for (const QString &path : std::as_const(paths)) {
        SCOPED_TRACE(path.toStdString());
        const QImage ours = LoadPicture(path).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage qts = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(qts.isNull());
        // Sizes must agree before the loop, because it reads both images at the coordinates of one
        // of them and pixel() is only valid inside an image.
        ASSERT_EQ(ours.size(), qts.size());
        // Counting first gives one failure per picture with the number of wrong pixels, instead of
        // one failure for each pixel.
        int differing = 0;
        for (int y = 0; y < qts.height(); ++y)
            for (int x = 0; x < qts.width(); ++x)
                differing += ours.pixel(x, y) != qts.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// Bytes that are no PNG, or a PNG cut short, give no picture and no crash.
TEST(Resources, BrokenPicturesGiveNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile source(QStringLiteral(":/icons/zelvar-32.png"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray png = source.readAll();
    // The table runs from no bytes at all to a real PNG cut at half its length. The 33 bytes of
    // header.png are the 8-byte PNG signature and the 25-byte IHDR chunk, so the size is readable
    // but no pixel data follows.
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"empty.png", QByteArray()},
        {"text.png", QByteArray("not a picture at all")},
        {"cut.png", png.left(png.size() / 2)},
        {"header.png", png.left(33)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing flushes QFile's buffer; LoadPicture opens the path on its own and must find the
        // bytes on disk.
        f.close();
        EXPECT_TRUE(LoadPicture(path).isNull());
    }
    EXPECT_TRUE(LoadPicture(dir.filePath(QStringLiteral("missing.png"))).isNull());
}

} // namespace
