#include "HeifPicture.h"

#ifdef TESSALO_HAVE_HEIF
#include <libheif/heif.h>

#include <QColorSpace>

#include <algorithm>
#include <memory>
#endif

namespace tessalo::heif {

#ifdef TESSALO_HAVE_HEIF

namespace {

// libheif's own ceiling on either side, below its default, so that a header cannot ask for more.
constexpr int maxSide = 32768;
// The block size a coded picture may be padded to.
constexpr int codedAlignment = 64;

struct ContextFree {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleFree {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageFree {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

// The open file and its primary image; the data must outlive it (libheif reads it in place).
struct Primary {
  std::unique_ptr<heif_context, ContextFree> context;
  std::unique_ptr<heif_image_handle, HandleFree> handle;
};

std::optional<Primary> open(const QByteArray& data) {
  Primary primary{std::unique_ptr<heif_context, ContextFree>(heif_context_alloc()), nullptr};
  if (!primary.context) return std::nullopt;
  heif_context_set_maximum_image_size_limit(primary.context.get(), maxSide);
  heif_error error = heif_context_read_from_memory_without_copy(primary.context.get(), data.constData(),
                                                                static_cast<size_t>(data.size()), nullptr);
  if (error.code != heif_error_Ok) return std::nullopt;
  heif_image_handle* handle = nullptr;
  error = heif_context_get_primary_image_handle(primary.context.get(), &handle);
  if (error.code != heif_error_Ok || handle == nullptr) return std::nullopt;
  primary.handle.reset(handle);
  return primary;
}

// The colour space the pictures are stored in: an embedded ICC profile, or Display P3 as the
// colour description names it (the usual case for phone pictures). Nothing means sRGB.
QColorSpace colorSpace(const heif_image_handle* handle) {
  if (const size_t length = heif_image_handle_get_raw_color_profile_size(handle); length > 0) {
    QByteArray icc(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok) {
      return QColorSpace::fromIccProfile(icc);
    }
  }
  heif_color_profile_nclx* nclx = nullptr;
  if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || nclx == nullptr) return {};
  const bool displayP3 = nclx->color_primaries == heif_color_primaries_SMPTE_EG_432_1;
  heif_nclx_color_profile_free(nclx);
  return displayP3 ? QColorSpace(QColorSpace::DisplayP3) : QColorSpace();
}

}  // namespace

bool available() { return true; }

std::optional<QSize> size(const QByteArray& data) {
  const std::optional<Primary> primary = open(data);
  if (!primary) return std::nullopt;
  return QSize(heif_image_handle_get_width(primary->handle.get()),
               heif_image_handle_get_height(primary->handle.get()));
}

QImage decode(const QByteArray& data, qint64 maxPixels) {
  const std::optional<Primary> primary = open(data);
  if (!primary) return {};
  const qint64 width = heif_image_handle_get_width(primary->handle.get());
  const qint64 height = heif_image_handle_get_height(primary->handle.get());
  if (width <= 0 || height <= 0 || width * height > maxPixels) return {};
  // The coded picture inside may claim far more than the file's stated size, and libheif allocates
  // for what the codec claims. An honest file's coded picture is its stated size, give or take the
  // codec's block alignment, so anything larger is refused before its pixels are allocated.
  const int statedSide = std::max(heif_image_handle_get_ispe_width(primary->handle.get()),
                                  heif_image_handle_get_ispe_height(primary->handle.get()));
  heif_context_set_maximum_image_size_limit(primary->context.get(),
                                            std::min(maxSide, std::max(statedSide, 1) + codedAlignment));

  std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (!options) return {};
  options->ignore_transformations = 0;  // rotation, mirroring and cropping are applied
  heif_image* decoded = nullptr;
  const heif_error error = heif_decode_image(primary->handle.get(), &decoded, heif_colorspace_RGB,
                                             heif_chroma_interleaved_RGBA, options.get());
  std::unique_ptr<heif_image, ImageFree> image(decoded);
  if (error.code != heif_error_Ok || !image) return {};

  int stride = 0;
  const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int outWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int outHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
  if (pixels == nullptr || outWidth <= 0 || outHeight <= 0 || stride < outWidth * 4) return {};
  // copy() detaches the pixels from libheif's buffer, which goes with `image`.
  QImage result = QImage(pixels, outWidth, outHeight, stride, QImage::Format_RGBA8888).copy();
  result.setColorSpace(colorSpace(primary->handle.get()));
  return result;
}

#else

bool available() { return false; }
std::optional<QSize> size(const QByteArray&) { return std::nullopt; }
QImage decode(const QByteArray&, qint64) { return {}; }

#endif

}  // namespace tessalo::heif
