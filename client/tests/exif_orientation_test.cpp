/*
 * Checks how pictures are turned upright. Each of the eight EXIF orientations is applied to a
 * decoded image and compared against Qt's own JPEG reader, and the orientation value is read from
 * EXIF blocks and from PNG and WebP files. A damaged or cut-short block must give no orientation,
 * and so must a PNG chunk placed after the pixel data or one that claims more bytes than the file
 * holds. The pictures and tagged files come from test helpers.
 */
#include "pictures/ExifOrientation.h"
#include "RowNames.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

namespace tessalo {
namespace {

// Four quadrants of different colours, so that every turn and mirror shows.
QImage quadrants() {
  // The image is wider than tall, so a quarter turn changes its size, which the orientation test
  // asserts before it compares pixels.
  QImage image(40, 20, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, 20, 10, Qt::red);
  painter.fillRect(20, 0, 20, 10, Qt::green);
  painter.fillRect(0, 10, 20, 10, Qt::blue);
  painter.fillRect(20, 10, 20, 10, Qt::yellow);
  return image;
}

QImage decodedJpeg(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  // setAutoTransform makes Qt apply the file's orientation tag while reading.
  reader.setAutoTransform(true);
  return reader.read();
}

class Orientations : public ::testing::TestWithParam<int> {};

// Qt's JPEG reader applies EXIF orientations itself: it is the independent reference here.
TEST_P(Orientations, TurnAndMirrorAsQtsJpegReaderDoes) {
  const QByteArray jpeg = test::encoded(quadrants(), "jpeg", 100);
  const QImage expected = decodedJpeg(test::withOrientation(jpeg, static_cast<quint16>(GetParam())));
  const QImage actual = exif::applied(decodedJpeg(jpeg), GetParam());
  ASSERT_EQ(actual.size(), expected.size());
  // Each point lies three or four pixels in from a corner, inside one quadrant and away from the
  // colour bleed JPEG leaves at quadrant borders.
  for (const QPoint at : {QPoint(3, 3), QPoint(actual.width() - 4, 3), QPoint(3, actual.height() - 4),
                          QPoint(actual.width() - 4, actual.height() - 4)}) {
    EXPECT_TRUE(test::near(actual.pixelColor(at), expected.pixelColor(at))) << at.x() << "," << at.y();
  }
}

// Range excludes its end, so the parameters run from 1 to 8.
INSTANTIATE_TEST_SUITE_P(Exif, Orientations, ::testing::Range(1, 9), [](const ::testing::TestParamInfo<int>& info) {
  return "Orientation" + std::to_string(info.param);
});

TEST(ExifOrientation, ReadsBothByteOrders) {
  EXPECT_EQ(exif::orientation(test::exifBlock(6)), 6);
  // The length is passed because the literal holds NUL bytes, where the C-string constructor would
  // stop.
  const QByteArray little("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x08\0\0\0\0\0\0\0", 26);
  EXPECT_EQ(exif::orientation(little), 8);
}

using tessalo::test::PrintTo;

struct DamageCase {
  const char* name;
  qsizetype at;
  QByteArray bytes;
};

class DamagedBlocks : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedBlocks, GiveNoOrientation) {
  QByteArray block = test::exifBlock(6);
  // Overwrites bytes at the case's offset in a block that otherwise reads as 6, so any result
  // other than nothing would come from the damage.
  block.replace(GetParam().at, GetParam().bytes.size(), GetParam().bytes);
  EXPECT_EQ(exif::orientation(block), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Exif, DamagedBlocks,
    ::testing::Values(DamageCase{"UnknownByteOrder", 0, "XX"},
                    DamageCase{"DirectoryPastTheEnd", 4, QByteArray("\0\0\0\x40", 4)},
                    DamageCase{"DirectoryAtTheLargestOffset", 4, QByteArray("\xff\xff\xff\xff", 4)},
                    DamageCase{"MoreEntriesThanBytes", 8, QByteArray("\xff\xff", 2)},
                    DamageCase{"NotAShort", 12, QByteArray("\0\x04", 2)},
                    DamageCase{"OutOfRangeValue", 18, QByteArray("\0\x09", 2)},
                    DamageCase{"ZeroValue", 18, QByteArray("\0\0", 2)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExifOrientation, BlockCutShortGivesNothing) {
  const QByteArray block = test::exifBlock(6);
  // Tries every prefix shorter than 20 bytes, the empty one included.
  for (qsizetype length = 0; length < 20; ++length) EXPECT_EQ(exif::orientation(block.left(length)), std::nullopt);
}

TEST(ExifOrientation, PngChunkCountsOnlyBeforeThePixels) {
  const QByteArray png = test::encoded(quadrants(), "png");
  EXPECT_EQ(exif::pngOrientation(png), std::nullopt);
  EXPECT_EQ(exif::pngOrientation(test::pngWithOrientation(png, 6)), 6);
  QByteArray late = png;
  // The inserted chunk is copied from a correctly tagged file, so only its position differs from
  // the case that is accepted.
  late.insert(late.size() - 12, test::pngWithOrientation(png, 6).mid(33, 12 + 26));  // after the pixels
  EXPECT_EQ(exif::pngOrientation(late), std::nullopt);
  QByteArray lying = test::pngWithOrientation(png, 6);
  lying.replace(33, 4, QByteArray("\x7f\xff\xff\xff", 4));  // a chunk longer than the file
  EXPECT_EQ(exif::pngOrientation(lying), std::nullopt);
}

TEST(ExifOrientation, WebpChunkIsFound) {
  const QByteArray webp = test::encoded(quadrants(), "webp");
  EXPECT_EQ(exif::webpOrientation(webp), std::nullopt);
  EXPECT_EQ(exif::webpOrientation(test::webpWithOrientation(webp, {40, 20}, 3)), 3);
}

}  // namespace
}  // namespace tessalo
