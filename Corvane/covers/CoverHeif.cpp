/*
 * Decodes the primary image of a HEIF file through libheif and hands over a QImage that owns its
 * pixels. The first bytes are checked before the file is read whole, and the declared size is held
 * against the caller's limit before decoding. The libheif objects sit in smart pointers, so an
 * early return frees them, and `out` is written only once everything has succeeded.
 */
#include "CoverHeifModule.hpp"

#include <QFile>

#include <memory>

#include <libheif/heif.h>

// C linkage keeps the name unmangled, so it can be looked up by its string; default visibility
// exports it even where the build hides symbols.
extern "C" __attribute__((visibility("default"))) bool corvane_cover_heif(const QString* file, qint64 largest,
                                                                           QImage* out) {
  const auto tooMany = [largest](qint64 width, qint64 height) {
    return width < 1 || height < 1 || width * height > largest;
  };
  QFile in(*file);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = in.read(12);
  if (heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size())) !=
      heif_filetype_yes_supported)
    return false;
  // The type check consumed the first 12 bytes; without going back, `readAll` would miss them.
  in.seek(0);
  // libheif reads from this buffer without copying it, so it must outlive the context. Being
  // declared first, it is destroyed last.
  const QByteArray bytes = in.readAll();
  std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
  if (!context) return false;
  heif_context_set_maximum_image_size_limit(context.get(), 16384);
  if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr)
          .code != heif_error_Ok)
    return false;
  heif_image_handle* raw = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok) return false;
  std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(raw, heif_image_handle_release);
  if (tooMany(heif_image_handle_get_width(raw), heif_image_handle_get_height(raw))) return false;
  heif_image* decoded = nullptr;
  if (heif_decode_image(raw, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
      heif_error_Ok)
    return false;
  std::unique_ptr<heif_image, decltype(&heif_image_release)> image(decoded, heif_image_release);
  int stride = 0;
  // The plane belongs to the decoded image and goes with it, hence the deep copy below. Rows are
  // `stride` bytes apart, which may be more than width * 4.
  const uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(decoded, heif_channel_interleaved);
  const int height = heif_image_get_height(decoded, heif_channel_interleaved);
  if (!plane || width < 1 || height < 1) return false;
  *out = QImage(plane, width, height, stride, QImage::Format_RGBA8888).copy();
  return true;
}
