// HEIC and AVIF pictures are outside bytes: the checks made before decoding (brand sniffing, the
// primary image and its size) must refuse what they cannot read, never crash. Decoding itself is
// the codec library's and is left to its own fuzzing.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "pictures/HeifPicture.h"
#include "pictures/PictureIntake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessalo;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (PictureIntake::format(bytes) != PictureIntake::Format::heic) return 0;
  (void)heif::size(bytes);
  return 0;
}
