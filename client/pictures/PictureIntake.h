// Takes in the bytes of a picture the user chose or dropped: decides what kind of file it is from
// its first bytes, refuses what a picture card cannot show, and either keeps small upright PNG and
// JPEG files byte for byte or redraws the picture as a JPEG of at most 3072 pixels on its longer
// side. Every byte is outside input: sizes are capped before anything is decoded. No state; any
// thread.
#pragma once

#include "foundation/DescribedError.h"

#include <QByteArray>
#include <QString>

namespace tessalo::PictureIntake {

enum class Format { png, jpeg, heic, gif, webp, tiff, bmp, svg, pdf, other };

struct Picture {
  QByteArray data;      // the bytes to store: those received, or a new JPEG
  QString contentType;  // "image/png" or "image/jpeg"
  int width = 0;
  int height = 0;

  bool operator==(const Picture&) const = default;
};

class Refusal : public DescribedError {
 public:
  enum class Kind { svg, pdf, notAPicture, unreadable };

  explicit Refusal(Kind kind);
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// Pictures larger than these are refused as unreadable before any decoding: a file can claim any
// size in its header, and no picture card needs more.
inline constexpr qint64 maxFileBytes = qint64{64} << 20;
inline constexpr qint64 maxPixels = 120'000'000;
// Longer side of a redrawn picture.
inline constexpr int redrawnSide = 3072;

// Decided from the first 64 bytes (1024 for the SVG test).
Format format(const QByteArray& data);

// The picture to store, or throws Refusal.
Picture prepare(const QByteArray& data);

// The picture redrawn upright on white as a JPEG of quality 85, scaled down to at most
// `redrawnSide` on its longer side (never up). Throws Refusal unreadable.
Picture redrawnAsJPEG(const QByteArray& data, Format format);

// The bytes of a picture file on this computer, at most `maxFileBytes` of them; throws Refusal
// unreadable when the file cannot be opened or is larger.
QByteArray readFile(const QString& path);

// Whether HEIC and AVIF pictures can be decoded in this build.
bool decodesHeif();

}  // namespace tessalo::PictureIntake
