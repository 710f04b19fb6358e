#include "PictureIntake.h"

#include "ExifOrientation.h"
#include "HeifPicture.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <string_view>

namespace tessalo::PictureIntake {

namespace {

constexpr qint64 keptMaxBytes = qint64{12} << 20;
constexpr int keptMaxSide = 4096;
constexpr int jpegQuality = 85;
// Enough for the largest picture `maxPixels` lets through, decoded at four bytes a pixel.
constexpr int allocationLimitMB = 512;

const char* refusalText(Refusal::Kind kind) {
  switch (kind) {
    case Refusal::Kind::svg:
      return "Tessalo does not take SVG files, because the iPhone app cannot draw them. Save it as a "
             "PNG or JPEG and choose that.";
    case Refusal::Kind::pdf:
      return "That is a PDF rather than a picture. Save the page as a PNG or JPEG and choose that.";
    case Refusal::Kind::notAPicture:
      return "That file is not a picture Tessalo can read. PNG, JPEG and HEIC all work.";
    case Refusal::Kind::unreadable:
      break;
  }
  return "That picture could not be read. Try saving it again as a PNG or JPEG.";
}

[[noreturn]] void refuse(Refusal::Kind kind) { throw Refusal(kind); }

bool matches(const QByteArray& data, qsizetype offset, std::string_view signature) {
  const auto length = static_cast<qsizetype>(signature.size());
  return data.size() >= offset + length &&
         QByteArrayView(data).sliced(offset, length) == QByteArrayView(signature.data(), length);
}

bool isHeifBrand(const QByteArray& data) {
  static constexpr std::array<std::string_view, 9> brands = {"heic", "heix", "hevc", "hevx", "heim",
                                                             "heis", "mif1", "msf1", "avif"};
  if (data.size() < 12 || !matches(data, 4, "ftyp")) return false;
  return std::any_of(brands.begin(), brands.end(), [&](std::string_view brand) { return matches(data, 8, brand); });
}

bool looksLikeSvg(const QByteArray& data) {
  return QString::fromUtf8(data.left(1024)).toLower().contains(QLatin1String("<svg"));
}

// The image plugin that decodes a format. The reader is bound to it alone, so that no other plugin
// guesses at the data from its content.
const char* pluginFormat(Format format) {
  switch (format) {
    case Format::png: return "png";
    case Format::jpeg: return "jpeg";
    case Format::gif: return "gif";
    case Format::webp: return "webp";
    case Format::tiff: return "tiff";
    case Format::bmp: return "bmp";
    default: return nullptr;
  }
}

void limitDecoderAllocations() {
  static std::once_flag once;
  std::call_once(once, [] { QImageReader::setAllocationLimit(allocationLimitMB); });
}

// What the file says about itself before any pixel is decoded.
struct Header {
  QSize size;                    // as stored, before the orientation is applied
  bool upright = true;           // no orientation, or the upright one
  int unappliedOrientation = 1;  // an EXIF orientation the plugin does not apply itself
};

// PNG and WebP files may carry an orientation that their Qt readers ignore.
int unappliedOrientation(const QByteArray& data, Format format) {
  std::optional<int> orientation;
  if (format == Format::png) orientation = exif::pngOrientation(data);
  if (format == Format::webp) orientation = exif::webpOrientation(data);
  return orientation.value_or(1);
}

QSize validOrZero(QSize size) { return size.isValid() ? size : QSize(0, 0); }

bool withinPixelCap(QSize size) {
  return size.width() > 0 && size.height() > 0 && qint64{size.width()} * size.height() <= maxPixels;
}

// A reader bound to one plugin, reading from a buffer over the data.
class Source {
 public:
  Source(const QByteArray& data, Format format) : data_(data) {
    buffer_.setData(data_);
    buffer_.open(QIODevice::ReadOnly);
    if (const char* plugin = pluginFormat(format)) {
      reader_.setDevice(&buffer_);
      reader_.setFormat(plugin);
      reader_.setAutoDetectImageFormat(false);
      reader_.setDecideFormatFromContent(false);
    }
  }

  // Nothing when the plugin does not recognise the data.
  std::optional<Header> header(int unapplied) {
    if (reader_.device() == nullptr || !reader_.canRead()) return std::nullopt;
    const QSize size = reader_.size();
    // A plugin that reports an orientation applies it itself.
    if (reader_.transformation() != QImageIOHandler::TransformationNone) return Header{validOrZero(size), false, 1};
    return Header{validOrZero(size), unapplied == 1, unapplied};
  }

  QImage read(QSize scaled) {
    reader_.setAutoTransform(true);
    reader_.setQuality(100);  // smooth scaling where the plugin scales while decoding
    reader_.setScaledSize(scaled);
    return reader_.read();
  }

 private:
  QByteArray data_;
  QBuffer buffer_;
  QImageReader reader_;
};

// The size that fits `redrawnSide` on the longer side, never larger than the picture.
QSize thumbnailSize(QSize size) {
  const int longer = std::max(size.width(), size.height());
  if (longer <= redrawnSide) return size;
  const double scale = static_cast<double>(redrawnSide) / longer;
  const auto side = [&](int length) { return std::max(1, static_cast<int>(std::lround(length * scale))); };
  return {side(size.width()), side(size.height())};
}

QImage upright(const QByteArray& data, Format format, const Header& header) {
  if (format == Format::heic) return heif::decode(data, maxPixels);
  Source source(data, format);
  return exif::applied(source.read(thumbnailSize(header.size)), header.unappliedOrientation);
}

// Draws the picture over opaque white in sRGB and encodes it as a JPEG.
Picture encodedOnWhite(QImage image) {
  if (image.isNull()) refuse(Refusal::Kind::unreadable);
  if (std::max(image.width(), image.height()) > redrawnSide) {
    image = image.scaled(thumbnailSize(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  image.convertTo(QImage::Format_ARGB32);
  const QColorSpace colorSpace = image.colorSpace();
  if (colorSpace.isValid() && colorSpace != QColorSpace(QColorSpace::SRgb)) {
    image.convertToColorSpace(QColorSpace::SRgb);
  }

  QImage canvas(image.size(), QImage::Format_RGB32);
  if (canvas.isNull()) refuse(Refusal::Kind::unreadable);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    painter.drawImage(0, 0, image);
  }
  canvas.setColorSpace(QColorSpace(QColorSpace::SRgb));

  QBuffer out;
  out.open(QIODevice::WriteOnly);
  QImageWriter writer(&out, "jpeg");
  writer.setQuality(jpegQuality);
  if (!writer.write(canvas) || out.data().isEmpty()) refuse(Refusal::Kind::unreadable);
  return {out.data(), QStringLiteral("image/jpeg"), canvas.width(), canvas.height()};
}

std::optional<Header> readHeader(const QByteArray& data, Format format) {
  if (format == Format::heic) {
    const std::optional<QSize> size = heif::size(data);
    if (!size) return std::nullopt;
    return Header{*size, true};
  }
  Source source(data, format);
  return source.header(unappliedOrientation(data, format));
}

Header checkedHeader(const QByteArray& data, Format format) {
  if (data.size() > maxFileBytes) refuse(Refusal::Kind::unreadable);
  limitDecoderAllocations();
  const std::optional<Header> header = readHeader(data, format);
  if (!header || !withinPixelCap(header->size)) refuse(Refusal::Kind::unreadable);
  return *header;
}

bool keptAsReceived(const QByteArray& data, Format format, const Header& header) {
  return (format == Format::png || format == Format::jpeg) && header.upright &&
         std::max(header.size.width(), header.size.height()) <= keptMaxSide && data.size() <= keptMaxBytes;
}

}  // namespace

Refusal::Refusal(Kind kind) : DescribedError(QString::fromUtf8(refusalText(kind))), kind_(kind) {}

Format format(const QByteArray& data) {
  const QByteArray head = data.left(64);
  if (matches(head, 0, "\x89PNG\r\n\x1a\n")) return Format::png;
  if (matches(head, 0, "\xff\xd8\xff")) return Format::jpeg;
  if (matches(head, 0, "GIF8")) return Format::gif;
  if (matches(head, 0, "RIFF") && matches(head, 8, "WEBP")) return Format::webp;
  if (matches(head, 0, std::string_view("II*\0", 4)) || matches(head, 0, std::string_view("MM\0*", 4))) {
    return Format::tiff;
  }
  if (matches(head, 0, "BM")) return Format::bmp;
  if (matches(head, 0, "%PDF")) return Format::pdf;
  if (isHeifBrand(head)) return Format::heic;
  if (looksLikeSvg(data)) return Format::svg;
  return Format::other;
}

Picture prepare(const QByteArray& data) {
  const Format kind = format(data);
  if (kind == Format::pdf) refuse(Refusal::Kind::pdf);
  if (kind == Format::svg) refuse(Refusal::Kind::svg);
  // Only the formats named above reach a decoder: a plugin that guessed at anything else could
  // draw an SVG after all, or take random bytes for a picture.
  if (kind == Format::other) refuse(Refusal::Kind::notAPicture);
  const Header header = checkedHeader(data, kind);
  if (keptAsReceived(data, kind, header)) {
    return {data, QString::fromLatin1(kind == Format::jpeg ? "image/jpeg" : "image/png"),
            header.size.width(), header.size.height()};
  }
  return encodedOnWhite(upright(data, kind, header));
}

Picture redrawnAsJPEG(const QByteArray& data, Format format) {
  const Header header = checkedHeader(data, format);
  return encodedOnWhite(upright(data, format, header));
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes) refuse(Refusal::Kind::unreadable);
  // The size of some files (pipes, devices) is not known up front: read one byte past the cap.
  QByteArray bytes = file.read(maxFileBytes + 1);
  if (bytes.size() > maxFileBytes || file.error() != QFileDevice::NoError) refuse(Refusal::Kind::unreadable);
  return bytes;
}

bool decodesHeif() { return heif::available(); }

}  // namespace tessalo::PictureIntake
