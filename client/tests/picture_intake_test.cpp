/*
 * Tests PictureIntake. It reads a picture's format from its first bytes, keeps a small upright PNG
 * or JPEG byte for byte and redraws the rest as JPEG. It refuses what it cannot take with a
 * Refusal that carries a kind and a sentence for the user. Most pictures are drawn as the tests
 * run, with a red left half beside a blue right half, so sampled colours show whether a redrawn
 * picture was turned and scaled correctly. The HEIF tests skip when libheif is missing or cannot
 * encode a codec.
 */
#include "pictures/PictureIntake.h"
#include "RowNames.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "build_paths.h"

namespace tessalo {
namespace {

using PictureIntake::Format;
using PictureIntake::Picture;
using PictureIntake::Refusal;
using test::encoded;
using test::halves;
using test::near;

// Decodes with auto-transform on, so orientation metadata is applied and the size and pixels are
// what a viewer shows; data that does not decode gives a null image.
QImage decoded(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  return reader.read();
}

// The refusal `prepare` throws, or nothing when it accepts the data.
std::optional<Refusal::Kind> refusalOf(const QByteArray& data) {
  try {
    PictureIntake::prepare(data);
    return std::nullopt;
  } catch (const Refusal& refusal) {
    return refusal.kind();
  }
}

QByteArray repeated(const char* text, qsizetype times) { return QByteArray(text).repeated(times); }

using tessalo::test::PrintTo;

struct SniffCase {
  const char* name;
  QByteArray data;
  Format format;
};

class Sniffing : public ::testing::TestWithParam<SniffCase> {};

TEST_P(Sniffing, DecidesTheFormatFromTheFirstBytes) {
  EXPECT_EQ(PictureIntake::format(GetParam().data), GetParam().format);
}

// Eight header bytes ending in "ftyp", then the brand, then twelve zero bytes: 24 bytes for a
// four-letter brand.
QByteArray ftyp(const char* brand) { return QByteArray("\0\0\0\x18" "ftyp", 8) + brand + QByteArray(12, '\0'); }

// AVIF and the generic mif1 brand count as HEIC, a RIFF file is WEBP only with that tag, and a
// cut-short signature is other. An SVG tag is found in any case after an XML prolog, and only
// within the first 1024 bytes: after 1019 spaces "<svg>" fits, after 1021 it ends two bytes past.
INSTANTIATE_TEST_SUITE_P(
    Signatures, Sniffing,
    ::testing::Values(
        SniffCase{"Png", QByteArray("\x89PNG\r\n\x1a\n", 8), Format::png},
        SniffCase{"Jpeg", QByteArray("\xff\xd8\xff\xe0", 4), Format::jpeg},
        SniffCase{"Gif", "GIF89a", Format::gif},
        SniffCase{"Webp", QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), Format::webp},
        SniffCase{"RiffThatIsNotWebp", QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16), Format::other},
        SniffCase{"TiffLittleEndian", QByteArray("II*\0", 4), Format::tiff},
        SniffCase{"TiffBigEndian", QByteArray("MM\0*", 4), Format::tiff},
        SniffCase{"Bmp", "BM", Format::bmp},
        SniffCase{"Pdf", "%PDF-1.7", Format::pdf},
        SniffCase{"Heic", ftyp("heic"), Format::heic},
        SniffCase{"Avif", ftyp("avif"), Format::heic},
        SniffCase{"GenericHeif", ftyp("mif1"), Format::heic},
        SniffCase{"Mp4IsNotHeif", ftyp("isom"), Format::other},
        SniffCase{"FtypWithoutItsBrand", QByteArray("\0\0\0\x18" "ftyphe", 10), Format::other},
        SniffCase{"SvgInCapitalsAfterXml", "<?xml version=\"1.0\"?>\n<SVG xmlns=\"http://www.w3.org/2000/svg\"/>",
                  Format::svg},
        SniffCase{"SvgBeforeByte1024", repeated(" ", 1019) + "<svg>", Format::svg},
        SniffCase{"SvgAfterByte1024", repeated(" ", 1021) + "<svg>", Format::other},
        SniffCase{"SignatureCutShort", QByteArray("\x89PNG", 4), Format::other},
        SniffCase{"Empty", QByteArray(), Format::other}),
    [](const auto& info) { return std::string(info.param.name); });

// 4096 wide is still small enough: the PNG comes back unchanged, with its own type and size.
TEST(PictureIntake, SmallUprightPngIsKeptByteForByte) {
  const QByteArray png = encoded(halves({4096, 100}, Qt::red, Qt::blue), "png");
  const Picture picture = PictureIntake::prepare(png);
  EXPECT_EQ(picture, (Picture{png, QStringLiteral("image/png"), 4096, 100}));
}

// One pixel wider and it is redrawn as JPEG with the long side at 3072; the height 100 × 3072 /
// 4097 = 74.98 rounds to 75.
TEST(PictureIntake, PngWiderThan4096IsRedrawnAtMost3072Wide) {
  const Picture picture = PictureIntake::prepare(encoded(halves({4097, 100}, Qt::red, Qt::blue), "png"));
  EXPECT_EQ(picture.contentType, QStringLiteral("image/jpeg"));
  EXPECT_EQ(PictureIntake::format(picture.data), Format::jpeg);
  EXPECT_EQ(QSize(picture.width, picture.height), QSize(3072, 75));
  EXPECT_EQ(decoded(picture.data).size(), QSize(3072, 75));
}

// 12 << 20 is 12 MiB. Padding to exactly that keeps the file as it is; one byte more brings a
// fresh JPEG of the same 2000 by 1000 size, under 1 MiB.
TEST(PictureIntake, JpegIsKeptUpTo12MiBAndRedrawnBeyond) {
  const QByteArray jpeg = encoded(halves({2000, 1000}, Qt::red, Qt::blue), "jpeg");
  const QByteArray atLimit = test::paddedTo(jpeg, qsizetype{12} << 20);
  EXPECT_EQ(PictureIntake::prepare(atLimit), (Picture{atLimit, QStringLiteral("image/jpeg"), 2000, 1000}));

  const Picture over = PictureIntake::prepare(test::paddedTo(jpeg, (qsizetype{12} << 20) + 1));
  EXPECT_EQ(over.contentType, QStringLiteral("image/jpeg"));
  EXPECT_LT(over.data.size(), qsizetype{1} << 20);
  EXPECT_EQ(QSize(over.width, over.height), QSize(2000, 1000));
}

// The stored picture has a red left half and a blue right half. Rows make their pictures when the
// test runs, not while the tests are listed.
struct RotationCase {
  const char* name;
  QByteArray (*stored)();
  QSize shown;
  bool redOnTop;  // a quarter turn clockwise brings the left half up, anticlockwise down
};

class RotatedPictures : public ::testing::TestWithParam<RotationCase> {};

// The samples sit on the vertical centre line, a tenth in from the top and the bottom, well inside
// each coloured half once the picture stands upright.
TEST_P(RotatedPictures, AreRedrawnUpright) {
  const Picture picture = PictureIntake::prepare(GetParam().stored());
  EXPECT_EQ(picture.contentType, QStringLiteral("image/jpeg"));
  EXPECT_EQ(QSize(picture.width, picture.height), GetParam().shown);
  const QImage shown = decoded(picture.data);
  ASSERT_EQ(shown.size(), GetParam().shown);
  const QPoint top(shown.width() / 2, shown.height() / 10);
  const QPoint bottom(shown.width() / 2, shown.height() * 9 / 10);
  EXPECT_TRUE(near(shown.pixelColor(GetParam().redOnTop ? top : bottom), Qt::red));
  EXPECT_TRUE(near(shown.pixelColor(GetParam().redOnTop ? bottom : top), Qt::blue));
}

QByteArray redAndBlue(QSize size, const char* format) { return encoded(halves(size, Qt::red, Qt::blue), format, 95); }

// The large JPEG is 4000 by 2000, under the 4096 limit, yet turning it means redrawing, and a
// redrawn picture has its long side capped at 3072, so 2000 by 4000 becomes 1536 by 3072.
INSTANTIATE_TEST_SUITE_P(
    Orientations, RotatedPictures,
    ::testing::Values(
        RotationCase{"JpegTurnedClockwise", [] { return test::withOrientation(redAndBlue({200, 100}, "jpeg"), 6); },
                     {100, 200}, true},
        RotationCase{"LargeJpegTurnedAnticlockwiseIsScaled",
                     [] { return test::withOrientation(redAndBlue({4000, 2000}, "jpeg"), 8); }, {1536, 3072}, false},
        RotationCase{"PngTurnedClockwise", [] { return test::pngWithOrientation(redAndBlue({200, 100}, "png"), 6); },
                     {100, 200}, true},
        RotationCase{"WebpTurnedAnticlockwise",
                     [] { return test::webpWithOrientation(redAndBlue({200, 100}, "webp"), {200, 100}, 8); },
                     {100, 200}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Upright orientation metadata does not force a redraw: both small files come back byte for byte.
TEST(PictureIntake, UprightOrientationIsKept) {
  const QByteArray jpeg = test::withOrientation(encoded(halves({200, 100}, Qt::red, Qt::blue), "jpeg"), 1);
  EXPECT_EQ(PictureIntake::prepare(jpeg).data, jpeg);
  const QByteArray png = test::pngWithOrientation(encoded(halves({200, 100}, Qt::red, Qt::blue), "png"), 1);
  EXPECT_EQ(PictureIntake::prepare(png).data, png);
}

// The 4200-wide picture is redrawn at 3072 by 37 (50 × 3072 / 4200 = 36.6). The clear area comes
// out white within 8, and the black strip, 100 pixels scaled to about 73, still covers x = 20.
TEST(PictureIntake, TransparentPartsOfARedrawnPngBecomeWhite) {
  QImage image(4200, 50, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 100; ++x) image.setPixelColor(x, y, Qt::black);
  }
  const Picture picture = PictureIntake::prepare(encoded(image, "png"));
  ASSERT_EQ(QSize(picture.width, picture.height), QSize(3072, 37));
  const QImage shown = decoded(picture.data);
  EXPECT_TRUE(near(shown.pixelColor(3000, 18), Qt::white, 8));
  EXPECT_TRUE(near(shown.pixelColor(20, 18), Qt::black));
}

// A GIF is redrawn as JPEG too, and its transparent pixel comes out white.
TEST(PictureIntake, TransparentGifIsRedrawnOnWhite) {
  const Picture picture = PictureIntake::prepare(test::transparentGif());
  EXPECT_EQ(picture.contentType, QStringLiteral("image/jpeg"));
  EXPECT_EQ(QSize(picture.width, picture.height), QSize(1, 1));
  EXPECT_TRUE(near(decoded(picture.data).pixelColor(0, 0), Qt::white, 8));
}

class OtherFormats : public ::testing::TestWithParam<const char*> {};

// WebP, TIFF and BMP are redrawn as JPEG even when small, at their own size, with red still on the
// left and blue on the right.
TEST_P(OtherFormats, AreAlwaysRedrawnAsJpeg) {
  const QByteArray bytes = encoded(halves({60, 40}, Qt::red, Qt::blue), GetParam());
  const Picture picture = PictureIntake::prepare(bytes);
  EXPECT_EQ(picture.contentType, QStringLiteral("image/jpeg"));
  EXPECT_EQ(QSize(picture.width, picture.height), QSize(60, 40));
  const QImage shown = decoded(picture.data);
  EXPECT_TRUE(near(shown.pixelColor(5, 20), Qt::red));
  EXPECT_TRUE(near(shown.pixelColor(55, 20), Qt::blue));
}

INSTANTIATE_TEST_SUITE_P(QtWriters, OtherFormats, ::testing::Values("webp", "tiff", "bmp"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

struct HeifCase {
  const char* name;
  test::HeifCodec codec;
  int orientation;
  QSize shown;
};

class HeifPictures : public ::testing::TestWithParam<HeifCase> {};

TEST_P(HeifPictures, AreRedrawnUprightAsJpeg) {
  if (!PictureIntake::decodesHeif()) GTEST_SKIP() << "built without libheif";
  // Returns nothing when this libheif cannot encode the codec, which skips the row instead of
  // failing it.
  const auto bytes = test::heifEncoded(halves({128, 64}, Qt::red, Qt::blue), GetParam().codec, GetParam().orientation);
  if (!bytes) GTEST_SKIP() << "this libheif cannot encode the codec";
  // Checked first, so a failure points at how the file is sniffed rather than at prepare.
  ASSERT_EQ(PictureIntake::format(*bytes), Format::heic);
  const Picture picture = PictureIntake::prepare(*bytes);
  EXPECT_EQ(picture.contentType, QStringLiteral("image/jpeg"));
  EXPECT_EQ(QSize(picture.width, picture.height), GetParam().shown);
  const QImage shown = decoded(picture.data);
  ASSERT_EQ(shown.size(), GetParam().shown);
  // Upright or turned a quarter clockwise, the stored left half is where the first pixel is.
  EXPECT_TRUE(near(shown.pixelColor(2, 2), Qt::red));
  EXPECT_TRUE(near(shown.pixelColor(shown.width() - 3, shown.height() - 3), Qt::blue));
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, HeifPictures,
    ::testing::Values(HeifCase{"Heic", test::HeifCodec::hevc, 1, {128, 64}},
                    HeifCase{"HeicTurnedClockwise", test::HeifCodec::hevc, 6, {64, 128}},
                    HeifCase{"Avif", test::HeifCodec::av1, 1, {128, 64}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  QByteArray data;
  Refusal::Kind kind;
  const char* text;
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// Each refusal must carry its kind and the exact sentence shown to the user.
TEST_P(Refusals, RefuseWithTheirSentence) {
  try {
    PictureIntake::prepare(GetParam().data);
    FAIL() << "accepted";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(refusal.kind(), GetParam().kind);
    EXPECT_EQ(refusal.description(), QString::fromUtf8(GetParam().text));
  }
}

const char* const svgText =
    "Tessalo does not take SVG files, because the iPhone app cannot draw them. Save it as a PNG or JPEG and "
    "choose that.";
const char* const pdfText = "That is a PDF rather than a picture. Save the page as a PNG or JPEG and choose that.";
const char* const notAPictureText = "That file is not a picture Tessalo can read. PNG, JPEG and HEIC all work.";
const char* const unreadableText = "That picture could not be read. Try saving it again as a PNG or JPEG.";

// A linear congruential generator with a fixed seed, so the same 4096 bytes come out on every run;
// each step keeps the top byte of the state. Bytes that start with "BM" would sniff as BMP, so
// those two are dropped.
QByteArray randomBytes() {
  QByteArray bytes;
  quint32 state = 12345;
  for (int i = 0; i < 4096; ++i) {
    state = state * 1664525u + 1013904223u;
    bytes.append(static_cast<char>(state >> 24));
  }
  return bytes.startsWith("BM") ? bytes.mid(2) : bytes;
}

// A known signature whose content does not decode is unreadable, while data with no known
// signature is not a picture. So an SVG tag after 1100 spaces, beyond the bytes that are sniffed,
// is refused as not a picture rather than as SVG.
INSTANTIATE_TEST_SUITE_P(
    Files, Refusals,
    ::testing::Values(
        RefusalCase{"Svg", "<?xml version=\"1.0\"?><SVG width=\"10\" height=\"10\"></SVG>", Refusal::Kind::svg, svgText},
        RefusalCase{"SvgAfterByte1024", repeated(" ", 1100) + "<svg width=\"10\" height=\"10\"/>",
                    Refusal::Kind::notAPicture, notAPictureText},
        RefusalCase{"Pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", Refusal::Kind::pdf, pdfText},
        RefusalCase{"Mp4", ftyp("isom") + QByteArray(200, '\0'), Refusal::Kind::notAPicture, notAPictureText},
        RefusalCase{"RandomBytes", randomBytes(), Refusal::Kind::notAPicture, notAPictureText},
        RefusalCase{"TextFile", "Just some words, not a picture.", Refusal::Kind::notAPicture, notAPictureText},
        RefusalCase{"TruncatedJpeg", QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10), Refusal::Kind::unreadable,
                    unreadableText},
        RefusalCase{"BrokenPng", QByteArray("\x89PNG\r\n\x1a\ngarbage", 15), Refusal::Kind::unreadable,
                    unreadableText},
        RefusalCase{"HeicThatIsNot", ftyp("heic") + QByteArray(64, '\x01'), Refusal::Kind::unreadable,
                    unreadableText}),
    [](const auto& info) { return std::string(info.param.name); });

// Headers may claim any size; such files are refused before a pixel is decoded. Made when the test
// runs: the largest is over the byte cap.
struct HostileCase {
  const char* name;
  QByteArray (*data)();
};

class HostileSizes : public ::testing::TestWithParam<HostileCase> {};

// Every row must be refused as unreadable, whether the stated size is huge or zero or the file
// itself is too big.
TEST_P(HostileSizes, AreRefusedAsUnreadable) {
  EXPECT_EQ(refusalOf(GetParam().data()), Refusal::Kind::unreadable);
}

// 12001 by 10000 is 120,010,000 pixels. The JPEG rows put a false stated size on a real 64 by 64
// picture, so only that size is wrong.
INSTANTIATE_TEST_SUITE_P(
    Headers, HostileSizes,
    ::testing::Values(
        HostileCase{"PngOfTenGigapixels", [] { return test::pngHeaderOnly({100000, 100000}); }},
        HostileCase{"PngJustOverThePixelCap", [] { return test::pngHeaderOnly({12001, 10000}); }},
        HostileCase{"PngOfZeroWidth", [] { return test::pngHeaderOnly({0, 100}); }},
        HostileCase{"JpegOfFourGigapixels",
                    [] {
                      return test::claimingSize(encoded(halves({64, 64}, Qt::red, Qt::blue), "jpeg"), {65000, 65000});
                    }},
        HostileCase{"JpegOfZeroHeight",
                    [] { return test::claimingSize(encoded(halves({64, 64}, Qt::red, Qt::blue), "jpeg"), {64, 0}); }},
        HostileCase{"FileOverTheByteCap",
                    [] {
                      return test::paddedTo(encoded(halves({64, 64}, Qt::red, Qt::blue), "png"),
                                            PictureIntake::maxFileBytes + 1);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A 16 by 12 HEIC whose coded picture claims 14441 by 27759: decoding it would allocate gigabytes.
TEST(PictureIntake, RefusesHeicWhoseCodedPictureOutgrowsItsStatedSize) {
  if (!PictureIntake::decodesHeif()) GTEST_SKIP() << "built without libheif";
  // The file is read from the test data folder whose path build_paths.h gives.
  QFile file(QString::fromUtf8(tessalo_client_test_data) + QStringLiteral("/coded-larger-than-stated.heic"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(refusalOf(file.readAll()), Refusal::Kind::unreadable);
}

// Called directly with a format, it still refuses as unreadable when the bytes do not decode.
TEST(PictureIntake, RedrawnAsJpegRefusesWhatItCannotDecode) {
  try {
    PictureIntake::redrawnAsJPEG(QByteArray("\xff\xd8\xff", 3), Format::jpeg);
    FAIL() << "accepted";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(refusal.kind(), Refusal::Kind::unreadable);
  }
}

// readFile returns the bytes of a file within maxFileBytes, and throws Refusal for a file one byte
// larger or one that does not exist.
TEST(PictureIntake, ReadsFilesUpToTheCapOnly) {
  QTemporaryDir folder;
  const QString small = folder.filePath(QStringLiteral("small.png"));
  const QByteArray png = encoded(halves({8, 8}, Qt::red, Qt::blue), "png");
  {
    // Each file is written in its own block, so it is closed and flushed before readFile opens it.
    QFile file(small);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
  }
  EXPECT_EQ(PictureIntake::readFile(small), png);

  const QString large = folder.filePath(QStringLiteral("large.png"));
  {
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    ASSERT_TRUE(file.resize(PictureIntake::maxFileBytes + 1));  // sparse: costs no disk
  }
  EXPECT_THROW(PictureIntake::readFile(large), Refusal);
  EXPECT_THROW(PictureIntake::readFile(folder.filePath(QStringLiteral("missing.png"))), Refusal);
}

}  // namespace
}  // namespace tessalo
