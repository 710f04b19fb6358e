/*
 * Reads the EXIF orientation out of PNG and WebP bytes and turns a decoded picture to match it.
 * The PNG and WebP readers walk the chunks until they reach the EXIF block and pass it to
 * orientation, which parses the TIFF header and its first directory. Every offset and length is
 * checked with has before it is read, so a truncated or inconsistent file gives nothing.
 */
#include "ExifOrientation.h"

#include <QTransform>
#include <QtEndian>

namespace tessalo::exif {

namespace {

constexpr quint16 orientationTag = 0x0112;
constexpr quint16 shortType = 3;
constexpr qsizetype entrySize = 12;

// The check is written as a subtraction rather than offset + length, so large values cannot
// overflow.
bool has(QByteArrayView bytes, qsizetype offset, qsizetype length) {
  return offset >= 0 && length >= 0 && offset <= bytes.size() && length <= bytes.size() - offset;
}

// The reader does no bounds checks of its own; callers must check each offset with has first.
class Reader {
 public:
  Reader(QByteArrayView bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

  quint16 u16(qsizetype at) const {
    const void* p = bytes_.data() + at;
    return bigEndian_ ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
  }
  quint32 u32(qsizetype at) const {
    const void* p = bytes_.data() + at;
    return bigEndian_ ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
  }

 private:
  QByteArrayView bytes_;
  bool bigEndian_;
};

}  // namespace

std::optional<int> orientation(QByteArrayView tiff) {
  if (!has(tiff, 0, 8)) return std::nullopt;
  const QByteArrayView order = tiff.first(4);
  // "MM" means big-endian and "II" means little-endian, each followed by the TIFF magic in that
  // order.
  const bool big = order == QByteArrayView("MM\0*", 4);
  if (!big && order != QByteArrayView("II*\0", 4)) return std::nullopt;
  const Reader read(tiff, big);
  // This is the first directory's offset, counted from the start of the TIFF block.
  const qsizetype directory = read.u32(4);
  if (!has(tiff, directory, 2)) return std::nullopt;
  const qsizetype entries = read.u16(directory);
  // Each directory entry is 12 bytes: tag, type, count and a 4-byte value field.
  if (!has(tiff, directory + 2, entries * entrySize)) return std::nullopt;
  for (qsizetype i = 0; i < entries; ++i) {
    const qsizetype entry = directory + 2 + i * entrySize;
    if (read.u16(entry) != orientationTag) continue;
    // Once the tag is found, a wrong type or a zero count ends the search with nothing; no later
    // entry is tried.
    if (read.u16(entry + 2) != shortType || read.u32(entry + 4) < 1) return std::nullopt;
    // A SHORT value sits in the first two bytes of the value field in either byte order, so one
    // read at entry + 8 serves both.
    const int value = read.u16(entry + 8);
    return value >= 1 && value <= 8 ? std::optional<int>(value) : std::nullopt;
  }
  return std::nullopt;
}

// Chunks start after the 8-byte signature. At least 12 bytes must remain: the length, the type and
// the CRC.
std::optional<int> pngOrientation(QByteArrayView png) {
  // Signature, then chunks of length (4, big-endian), type (4), data and CRC (4).
  for (qsizetype at = 8; has(png, at, 12);) {
    const qsizetype length = qFromBigEndian<quint32>(png.data() + at);
    const QByteArrayView type = png.sliced(at + 4, 4);
    // The search stops at pixel data, so an "eXIf" chunk after it is never read. The check covers
    // the chunk's data but not its CRC.
    if (type == "IDAT" || type == "IEND" || !has(png, at + 8, length)) return std::nullopt;
    if (type == "eXIf") return orientation(png.sliced(at + 8, length));
    // This skips the length, the type, the data and the CRC. For example, a 13-byte chunk at 33
    // leads to the next chunk at 58.
    at += 12 + length;
  }
  return std::nullopt;
}

std::optional<int> webpOrientation(QByteArrayView webp) {
  // "RIFF", size, "WEBP", then chunks of type (4), size (4, little-endian) and data padded to even.
  for (qsizetype at = 12; has(webp, at, 8);) {
    const qsizetype length = qFromLittleEndian<quint32>(webp.data() + at + 4);
    if (!has(webp, at + 8, length)) return std::nullopt;
    if (webp.sliced(at, 4) == "EXIF") {
      QByteArrayView block = webp.sliced(at + 8, length);
      if (block.startsWith(QByteArrayView("Exif\0\0", 6))) block = block.sliced(6);
      return orientation(block);
    }
    // Odd sizes carry one pad byte. A 7-byte chunk at 12 leads to the next chunk at 28.
    at += 8 + length + (length & 1);
  }
  return std::nullopt;
}

// Orientation 1, and any value outside 2 to 8, returns the picture unchanged.
QImage applied(const QImage& image, int orientation) {
  const auto turned = [&](const QImage& source, qreal degrees) {
    return source.transformed(QTransform().rotate(degrees));
  };
  switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return turned(image, 180);
    case 4: return image.mirrored(false, true);
    case 5: return turned(image.mirrored(true, false), 270);
    case 6: return turned(image, 90);
    case 7: return turned(image.mirrored(true, false), 90);
    case 8: return turned(image, 270);
    default: return image;
  }
}

}  // namespace tessalo::exif
