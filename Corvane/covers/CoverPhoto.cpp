#include "CoverPhoto.hpp"
#include "CoverCutOutModule.hpp"

#include "CoverRender.hpp"
#include "Module.hpp"

#include "VezuveVor/base/DurableWrite.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <memory>

#include <libheif/heif.h>

namespace Corvane {

namespace {

QSize within(QSize size, int longest) {
  const int stored = std::max(size.width(), size.height());
  if (stored <= longest) return size;
  const double scale = double(longest) / double(stored);
  return {std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale)))};
}

bool tooMany(qint64 width, qint64 height) { return width < 1 || height < 1 || width * height > CoverPhoto::largest; }

// HEIC and HEIF, which Qt does not read here: libheif decodes the primary image with its
// rotation and mirroring applied.
std::optional<QImage> readHeif(const QString& file, int longest) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray head = in.read(12);
  if (heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size())) !=
      heif_filetype_yes_supported)
    return std::nullopt;
  in.seek(0);
  const QByteArray bytes = in.readAll();
  std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
  if (!context) return std::nullopt;
  heif_context_set_maximum_image_size_limit(context.get(), 16384);
  if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr)
          .code != heif_error_Ok)
    return std::nullopt;
  heif_image_handle* raw = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok) return std::nullopt;
  std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(raw, heif_image_handle_release);
  if (tooMany(heif_image_handle_get_width(raw), heif_image_handle_get_height(raw))) return std::nullopt;
  heif_image* decoded = nullptr;
  if (heif_decode_image(raw, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
      heif_error_Ok)
    return std::nullopt;
  std::unique_ptr<heif_image, decltype(&heif_image_release)> image(decoded, heif_image_release);
  int stride = 0;
  const uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(decoded, heif_channel_interleaved);
  const int height = heif_image_get_height(decoded, heif_channel_interleaved);
  if (!plane || width < 1 || height < 1) return std::nullopt;
  QImage copy = QImage(plane, width, height, stride, QImage::Format_RGBA8888).copy();
  const QSize target = within(copy.size(), longest);
  if (target == copy.size()) return copy;
  return copy.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

std::optional<QImage> CoverPhoto::read(const QString& file, int longest) {
  if (longest < 1) return std::nullopt;
  const QFileInfo info(file);
  if (!info.isFile() || info.size() > largestFile) return std::nullopt;
  // Decoding never takes more memory than this, whatever a file says of itself.
  static const bool limited = [] {
    QImageReader::setAllocationLimit(256);
    return true;
  }();
  (void)limited;
  QImageReader reader(file);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  if (!reader.canRead()) return readHeif(file, longest);
  // What the header declares decides before any pixel is decoded.
  const QSize declared = reader.size();
  if (!declared.isValid() || tooMany(declared.width(), declared.height())) return std::nullopt;
  const QSize target = within(declared, longest);
  if (target != declared) reader.setScaledSize(target);
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

std::expected<QImage, CoverPhoto::Failure> CoverPhoto::cut(const QImage& reading) {
  // The module is loaded on the first cut, and kept.
  static const auto loaded = Module::function<int(const QImage*, QImage*)>(
      CoverCutOutModule::fileName, CoverCutOutModule::function, "The photo cut-out");
  if (!loaded) return std::unexpected(Failure::nothingFound);
  QImage out;
  const int status = loaded(&reading, &out);
  if (status != 0) return std::unexpected(static_cast<Failure>(status - 1));
  return out;
}

std::expected<std::string, CoverPhoto::Failure> CoverPhoto::cutOut(const QString& file,
                                                                    const VezuveVor::EpisodePackage& package) {
  const auto reading = read(file, 2400);
  if (!reading) return std::unexpected(Failure::unreadable);
  const auto subjects = cut(*reading);
  if (!subjects) return std::unexpected(subjects.error());
  const auto bytes = CoverRender::png(*subjects);
  if (!bytes) return std::unexpected(Failure::notKept);
  const auto folder = package.folder();
  if (!folder) return std::unexpected(Failure::notKept);
  const auto media = folder->folder("media", true);
  if (!media) return std::unexpected(Failure::notKept);
  const std::string name =
      "cover-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + ".png";
  if (!VezuveVor::writeDurably(std::string_view(bytes->constData(), std::size_t(bytes->size())), *media, name))
    return std::unexpected(Failure::notKept);
  return "media/" + name;
}

}  // namespace Corvane
