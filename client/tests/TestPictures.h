// Pictures made in the tests: encoded with Qt's writers, with an EXIF orientation spliced in,
// with a header that claims another size, or as HEIC and AVIF through libheif.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

#include <optional>

namespace tessalo::test {

// A picture of `size`, its left half `left` and its right half `right`.
QImage halves(QSize size, QColor left, QColor right, QImage::Format format = QImage::Format_RGB32);

QByteArray encoded(const QImage& image, const char* format, int quality = -1);

// The JPEG with an EXIF block that gives it `orientation` (1 upright .. 8).
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation);

// The EXIF block (a TIFF structure) that gives `orientation`.
QByteArray exifBlock(quint16 orientation);

// The PNG with an "eXIf" chunk right after its header.
QByteArray pngWithOrientation(const QByteArray& png, quint16 orientation);

// The simple lossy WebP made an extended one with an "EXIF" chunk after its pixels.
QByteArray webpWithOrientation(const QByteArray& webp, QSize size, quint16 orientation);

// The JPEG with its frame header changed to claim `size`.
QByteArray claimingSize(const QByteArray& jpeg, QSize size);

// A PNG whose header claims `size` and which holds no pixels.
QByteArray pngHeaderOnly(QSize size);

// A one-pixel transparent GIF (Qt writes no GIF).
QByteArray transparentGif();

// The bytes padded with zeros after the end of the picture to exactly `length`.
QByteArray paddedTo(QByteArray bytes, qsizetype length);

enum class HeifCodec { hevc, av1 };
// The picture as a HEIF file with the codec, displayed with the EXIF-style `orientation`;
// nothing when this libheif has no encoder for the codec.
std::optional<QByteArray> heifEncoded(const QImage& image, HeifCodec codec, int orientation = 1);

// Whether the colours are within `tolerance` of each other on every channel (JPEG is lossy).
bool near(QColor a, QColor b, int tolerance = 40);

}  // namespace tessalo::test
