// Pictures the user chooses or drops, and pictures of a signed-in collection, are outside bytes:
// format sniffing, the EXIF orientation readers and the whole intake (which decodes and redraws)
// must refuse what they cannot read, never crash.
#include <QCoreApplication>
#include <QByteArray>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "pictures/ExifOrientation.h"
#include "pictures/HeifPicture.h"
#include "pictures/PictureIntake.h"

namespace {
constexpr qint64 decodedPixels = 1'000'000;

// The largest size any decoder the intake may bind reads from the header: the intake sniffs the
// format itself, so a header Qt's own detection rejects may still be decoded.
qint64 claimedPixels(const QByteArray& bytes) {
  qint64 largest = 0;
  for (const char* format : {"png", "jpeg", "gif", "webp", "tiff", "bmp"}) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (size.isValid()) largest = std::max(largest, qint64{size.width()} * size.height());
  }
  if (const std::optional<QSize> size = tessalo::heif::size(bytes)) {
    largest = std::max(largest, qint64{size->width()} * size->height());
  }
  return largest;
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The image format plugins are found through the application object.
  static QCoreApplication application(*argc, *argv);
  // A few header bytes can make a decoder fill a canvas of tens of millions of pixels that the
  // header never stated (a GIF's logical screen, for one), which costs seconds under the
  // sanitizers. The intake sets Qt's allocation limit once, on its first picture; lowering it after
  // that keeps the fuzzer on the refusal paths for such canvases.
  QImage one(1, 1, QImage::Format_RGB32);
  one.fill(Qt::white);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  one.save(&buffer, "png");
  (void)tessalo::PictureIntake::prepare(png);
  QImageReader::setAllocationLimit(16);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessalo;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  (void)exif::orientation(bytes);
  (void)exif::pngOrientation(bytes);
  (void)exif::webpOrientation(bytes);
  (void)PictureIntake::format(bytes);
  // A picture within the intake's pixel cap is decoded whole, which at many millions of pixels
  // takes seconds in Qt's decoders; such inputs are left to the cheaper paths above.
  const qint64 pixels = claimedPixels(bytes);
  if (pixels > decodedPixels && pixels <= PictureIntake::maxPixels) return 0;
  try {
    (void)PictureIntake::prepare(bytes);
  } catch (const PictureIntake::Refusal&) {
  }
  return 0;
}
