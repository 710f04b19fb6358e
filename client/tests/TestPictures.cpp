/*
 * Makes picture files for tests byte by byte: QImages are encoded with Qt's writers, and then an
 * EXIF block (a big-endian TIFF structure holding one orientation entry) is spliced into a JPEG
 * APP1 segment, a PNG "eXIf" chunk or an extended WebP container. Other helpers rewrite a JPEG
 * frame header to claim another size, build a PNG with a header and no pixels, and encode HEIF
 * through libheif when it is built in. The helpers in the anonymous namespace write big-endian
 * integers and PNG chunks with their CRC. When an encode or a splice cannot be done, the code
 * aborts the process instead of returning bad bytes.
 */
#include "TestPictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#ifdef TESSALO_HAVE_HEIF
#include <libheif/heif.h>
#endif

#include <cstdlib>

namespace tessalo::test {

namespace {

// High byte first: 0x0112 becomes the bytes 0x01, 0x12.
void appendBig16(QByteArray& out, quint16 value) {
  out.append(static_cast<char>(value >> 8));
  out.append(static_cast<char>(value & 0xff));
}

// Two 16-bit halves, high half first: 8 becomes 00 00 00 08.
void appendBig32(QByteArray& out, quint32 value) {
  appendBig16(out, static_cast<quint16>(value >> 16));
  appendBig16(out, static_cast<quint16>(value & 0xffff));
}

// Bitwise CRC-32 as PNG chunks carry it: start with all ones, fold in each byte, shift eight
// times, and invert at the end. The expression 0u - (crc & 1u) is all ones when the low bit is set
// and zero otherwise, so the polynomial is XORed in only after shifting out a 1.
quint32 crc32(const QByteArray& bytes) {
  quint32 crc = 0xffffffffu;
  for (const char byte : bytes) {
    crc ^= static_cast<quint8>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The length counts only the body, while the CRC covers type plus body: a 4-byte type with a
// 26-byte body gives length 26, a CRC over 30 bytes and a 38-byte chunk.
void appendChunk(QByteArray& png, const char* type, const QByteArray& body) {
  appendBig32(png, static_cast<quint32>(body.size()));
  const QByteArray typed = QByteArray(type) + body;
  png.append(typed);
  appendBig32(png, crc32(typed));
}

}  // namespace

// The right colour fills everything and the left half is painted over it, width/2 columns wide: a
// width of 5 gives 2 left columns and 3 right ones.
QImage halves(QSize size, QColor left, QColor right, QImage::Format format) {
  QImage image(size, format);
  image.fill(right);
  QPainter painter(&image);
  painter.fillRect(0, 0, size.width() / 2, size.height(), left);
  return image;
}

// A quality of -1 leaves the writer's default.
QByteArray encoded(const QImage& image, const char* format, int quality) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  if (!writer.write(image)) std::abort();
  return buffer.data();
}

// Layout: the 8-byte header, a directory of one 12-byte entry (tag, type SHORT, count 1, then the
// value in the first two bytes of its 4-byte field with zero padding), and a 4-byte next offset,
// 26 bytes in all.
QByteArray exifBlock(quint16 orientation) {
  QByteArray exif("MM\0*", 4);
  appendBig32(exif, 8);        // the first directory follows the header
  appendBig16(exif, 1);        // one entry
  appendBig16(exif, 0x0112);   // orientation
  appendBig16(exif, 3);        // SHORT
  appendBig32(exif, 1);
  appendBig16(exif, orientation);
  appendBig16(exif, 0);
  appendBig32(exif, 0);        // no further directory
  return exif;
}

// The 33 bytes are the 8-byte signature plus the IHDR chunk (4 length, 4 type, 13 data, 4 CRC), so
// the input must begin with its IHDR chunk.
QByteArray pngWithOrientation(const QByteArray& png, quint16 orientation) {
  QByteArray chunk;
  appendChunk(chunk, "eXIf", exifBlock(orientation));
  return png.left(33) + chunk + png.mid(33);  // the signature and the header chunk take 33 bytes
}

// Builds the extended layout: a VP8X chunk whose 10-byte body holds the flags, three reserved
// bytes and the canvas size minus one, each as 24-bit little endian (100x50 is stored as 99 and
// 49). Next comes the original pixel chunk, then the EXIF chunk, padded to an even length. The
// RIFF size counts everything after itself, starting at "WEBP".
QByteArray webpWithOrientation(const QByteArray& webp, QSize size, quint16 orientation) {
  const auto appendLittle = [](QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  QByteArray body("WEBP");
  body.append("VP8X");
  appendLittle(body, 10, 4);
  body.append('\x08');  // EXIF present
  body.append(QByteArray(3, '\0'));
  appendLittle(body, static_cast<quint32>(size.width() - 1), 3);
  appendLittle(body, static_cast<quint32>(size.height() - 1), 3);
  // The first 12 bytes of the simple file are its RIFF header ("RIFF", size, "WEBP"); the rest is
  // its pixel chunk.
  body.append(webp.mid(12));  // the pixel chunk of the simple file
  const QByteArray exif = exifBlock(orientation);
  body.append("EXIF");
  appendLittle(body, static_cast<quint32>(exif.size()), 4);
  body.append(exif);
  if (exif.size() % 2) body.append('\0');
  QByteArray file("RIFF");
  appendLittle(file, static_cast<quint32>(body.size()), 4);
  return file + body;
}

// The APP1 segment goes right after the 2-byte start marker. Its length counts itself and the
// payload: 6 + 26 + 2 = 34.
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation) {
  const QByteArray exif = QByteArray("Exif\0\0", 6) + exifBlock(orientation);
  QByteArray segment("\xff\xe1", 2);
  appendBig16(segment, static_cast<quint16>(exif.size() + 2));
  segment.append(exif);
  return jpeg.left(2) + segment + jpeg.mid(2);
}

// Walks the segments after the start marker: each holds 0xFF and a marker byte, then a big-endian
// length that includes its own two bytes, so the next segment starts at at + 2 + length. In a
// frame header (markers 0xC0 to 0xC2), precision sits at at+4, height at at+5 and width at at+7.
// The at + 9 bound keeps the width bytes inside the data. Aborts when no frame header is found.
QByteArray claimingSize(const QByteArray& jpeg, QSize size) {
  QByteArray changed = jpeg;
  for (qsizetype at = 2; at + 9 < changed.size();) {
    const auto marker = static_cast<quint8>(changed[at + 1]);
    const qsizetype length = qFromBigEndian<quint16>(changed.constData() + at + 2);
    if (marker >= 0xc0 && marker <= 0xc2) {
      qToBigEndian<quint16>(static_cast<quint16>(size.height()), changed.data() + at + 5);
      qToBigEndian<quint16>(static_cast<quint16>(size.width()), changed.data() + at + 7);
      return changed;
    }
    at += 2 + length;
  }
  std::abort();
}

// The IHDR body is width, height, bit depth 8, colour type 6, then compression, filter and
// interlace all 0; no image data chunk comes before IEND.
QByteArray pngHeaderOnly(QSize size) {
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  QByteArray header;
  appendBig32(header, static_cast<quint32>(size.width()));
  appendBig32(header, static_cast<quint32>(size.height()));
  header.append("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IEND", {});
  return png;
}

// The literal is split into two pieces so that the hex escape before it cannot absorb the letter
// that follows.
QByteArray transparentGif() {
  static const char bytes[] =
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00"
      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;";
  // The length comes from sizeof, so zero bytes inside are kept and only the terminator is
  // dropped.
  return QByteArray(bytes, sizeof(bytes) - 1);
}

// Expects length to be no smaller than the input.
QByteArray paddedTo(QByteArray bytes, qsizetype length) {
  bytes.append(QByteArray(length - bytes.size(), '\0'));
  return bytes;
}

// Alpha is not compared.
bool near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

#ifdef TESSALO_HAVE_HEIF

// Gives nothing only when no encoder exists for the format; any later encode or write error aborts
// after the libheif objects are freed. The picture is converted to 3-byte RGB and copied one row
// at a time, because the plane's stride can differ from the QImage row length. Options, image and
// encoder are released right after encoding, while the context lives on until it has been written
// to out through the callback.
std::optional<QByteArray> heifEncoded(const QImage& picture, HeifCodec codec, int orientation) {
  const heif_compression_format format = codec == HeifCodec::hevc ? heif_compression_HEVC : heif_compression_AV1;
  if (!heif_have_encoder_for_format(format)) return std::nullopt;
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_context_get_encoder_for_format(context, format, &encoder);
  heif_encoder_set_lossy_quality(encoder, 90);
  heif_image* image = nullptr;
  heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
  heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < rgb.height(); ++y) memcpy(plane + y * stride, rgb.constScanLine(y), rgb.width() * 3);
  heif_encoding_options* options = heif_encoding_options_alloc();
  options->image_orientation = static_cast<heif_orientation>(orientation);
  const heif_error encodedError = heif_context_encode_image(context, image, encoder, options, nullptr);
  heif_encoding_options_free(options);
  heif_image_release(image);
  heif_encoder_release(encoder);

  QByteArray out;
  // Writer version 1; the callback appends each block to the QByteArray passed as the sink and
  // reports success.
  heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* sink) {
                       static_cast<QByteArray*>(sink)->append(static_cast<const char*>(data),
                                                              static_cast<qsizetype>(size));
                       return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                     }};
  const heif_error writtenError = heif_context_write(context, &writer, &out);
  heif_context_free(context);
  if (encodedError.code != heif_error_Ok || writtenError.code != heif_error_Ok) std::abort();
  return out;
}

#else

// Without libheif this always gives nothing, the same as a missing encoder.
std::optional<QByteArray> heifEncoded(const QImage&, HeifCodec, int) { return std::nullopt; }

#endif

}  // namespace tessalo::test
