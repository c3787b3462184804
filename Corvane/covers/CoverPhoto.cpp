/*
 * Turns a picture file into an upright QImage of limited size, and such an image into a
 * transparent cut-out stored in the episode package. `read` tries Qt's reader first and falls back
 * to the HEIF module. `cutOut` chains `read`, `cut`, the PNG encoding and the durable write,
 * stopping at the first stage that fails and returning its reason. Both modules are looked up
 * once, in function-local statics, and the result is kept for the life of the process.
 */
#include "CoverPhoto.hpp"
#include "CoverCutOutModule.hpp"
#include "CoverHeifModule.hpp"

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

namespace Corvane {

namespace {

// Shrinks in proportion and never enlarges: 4000 x 3000 at 2400 becomes 2400 x 1800. The floor of
// 1 matters for slivers: 10000 x 2 would otherwise round to a height of 0.
QSize within(QSize size, int longest) {
  const int stored = std::max(size.width(), size.height());
  if (stored <= longest) return size;
  const double scale = double(longest) / double(stored);
  return {std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale)))};
}

// The 64-bit parameters keep the product from overflowing an int, as 65536 * 65536 would. Exactly
// `largest`, such as 8000 x 8000, still passes.
bool tooMany(qint64 width, qint64 height) { return width < 1 || height < 1 || width * height > CoverPhoto::largest; }

// HEIC and HEIF, which Qt does not read here: libheif, loaded with its module on the first such
// picture, decodes the primary image with its rotation and mirroring applied.
std::optional<QImage> readHeif(const QString& file, int longest) {
  static const auto decode = cv::module::function<bool(const QString*, qint64, QImage*)>(
      CoverHeifModule::fileName, CoverHeifModule::function, "The HEIF picture reader");
  QImage copy;
  if (!decode || !decode(&file, CoverPhoto::largest, &copy)) return std::nullopt;
  // The module decodes at full size, so the reduction to `longest` happens here, on the finished
  // image.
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
  // The content picks the format, so a picture with the wrong extension still opens.
  reader.setDecideFormatFromContent(true);
  // The turn is applied after scaling, so the sizes below are those before it. `within` looks only
  // at the longest side, so the limit holds after a quarter turn too.
  reader.setAutoTransform(true);
  if (!reader.canRead()) return readHeif(file, longest);
  // What the header declares decides before any pixel is decoded.
  const QSize declared = reader.size();
  if (!declared.isValid() || tooMany(declared.width(), declared.height())) return std::nullopt;
  const QSize target = within(declared, longest);
  // Scaling inside the reader lets a format such as JPEG decode straight to a smaller size.
  if (target != declared) reader.setScaledSize(target);
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

std::expected<QImage, CoverPhoto::Failure> CoverPhoto::cut(const QImage& reading) {
  // The module is loaded on the first cut, and kept.
  static const auto loaded = cv::module::function<int(const QImage*, QImage*)>(
      CoverCutOutModule::fileName, CoverCutOutModule::function, "The photo cut-out");
  if (!loaded) return std::unexpected(Failure::nothingFound);
  QImage out;
  const int status = loaded(&reading, &out);
  // The module's status is one above the enum's value: 1 is `unreadable`, 2 `nothingFound`, 3
  // `notKept`. Reordering `Failure` would change what a module's answer means.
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
  // `true` has the folder made where the package has none yet.
  const auto media = folder->folder("media", true);
  if (!media) return std::unexpected(Failure::notKept);
  // A fresh UUID for each call, so cutting the same photo twice gives two files. The extension is
  // added after `toUpper` and stays lower-case.
  const std::string name =
      "cover-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + ".png";
  if (!VezuveVor::writeDurably(std::string_view(bytes->constData(), std::size_t(bytes->size())), *media, name))
    return std::unexpected(Failure::notKept);
  return "media/" + name;
}

}  // namespace Corvane
