// The EXIF orientation of PNG and WebP pictures, which Qt's readers leave unapplied (its JPEG and
// TIFF readers apply their own). Reads only within the given bytes; any malformed length or offset
// gives nothing.
#pragma once

#include <QByteArrayView>
#include <QImage>

#include <optional>

namespace tessalo::exif {

// The orientation 1 to 8 of an EXIF block (a TIFF structure), or nothing.
std::optional<int> orientation(QByteArrayView tiff);

// The orientation in the "eXIf" chunk of a PNG file before its pixels, or nothing.
std::optional<int> pngOrientation(QByteArrayView png);

// The orientation in the "EXIF" chunk of a WebP file, or nothing.
std::optional<int> webpOrientation(QByteArrayView webp);

// The picture as it is shown under the orientation.
QImage applied(const QImage& image, int orientation);

}  // namespace tessalo::exif
