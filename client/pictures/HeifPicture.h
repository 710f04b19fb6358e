// HEIC and AVIF pictures, decoded with libheif where the build has it. Without it nothing here
// decodes, and such pictures are refused as unreadable.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace tessalo::heif {

bool available();

// The primary image's size, or nothing when the data is not a HEIF file libheif can open.
std::optional<QSize> size(const QByteArray& data);

// The primary image, upright, in RGBA; a null image when it cannot be decoded or has more than
// `maxPixels` pixels.
QImage decode(const QByteArray& data, qint64 maxPixels);

}  // namespace tessalo::heif
