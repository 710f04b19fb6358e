// Pictures the user chooses or drops, and pictures of a signed-in collection, are outside bytes:
// format sniffing, the EXIF orientation readers and the whole intake (which decodes and redraws)
// must refuse what they cannot read, never crash.
#include <QCoreApplication>
#include <QByteArray>

#include <QBuffer>
#include <QImageReader>

#include <cstddef>
#include <cstdint>

#include "support/ExifOrientation.h"
#include "support/PictureIntake.h"

namespace {
constexpr qint64 decodedPixels = 1'000'000;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The image format plugins are found through the application object.
  static QCoreApplication application(*argc, *argv);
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
  QBuffer buffer;
  buffer.setData(bytes);
  const QSize claimed = QImageReader(&buffer).size();
  const qint64 pixels = qint64{claimed.width()} * claimed.height();
  if (pixels > decodedPixels && pixels <= PictureIntake::maxPixels) return 0;
  try {
    (void)PictureIntake::prepare(bytes);
  } catch (const PictureIntake::Refusal&) {
  }
  return 0;
}
