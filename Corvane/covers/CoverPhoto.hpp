#pragma once

#include <QImage>
#include <QString>

#include <expected>
#include <optional>
#include <string>

namespace VezuveVor {
struct EpisodePackage;
}

namespace Corvane {

// Pictures read from a file the person chose, and the person cut out of their photo.
namespace CoverPhoto {

// Pictures declaring more pixels than this are refused before they are decoded, and files
// larger than `largestFile` bytes are not read at all.
inline constexpr qint64 largest = 64LL * 1000 * 1000;
inline constexpr qint64 largestFile = 256LL * 1024 * 1024;

// The file's first image, upright (its orientation applied) and decoded at a size of at most
// `longest` pixels on its longest side (a smaller picture at its own size); JPEG, PNG, WebP,
// HEIC and the other formats Qt reads. None when it cannot be read as a picture, is too large,
// or fails to decode. Any thread.
std::optional<QImage> read(const QString& file, int longest);

// The three ways a cut-out fails; the package stage says each in words.
enum class Failure { unreadable, nothingFound, notKept };

// The subjects of a picture (read at 2400 pixels) cut out of their ground: an image with an
// alpha channel, transparent where there is no subject, cropped to the box around all of them.
// `nothingFound` when no subject stands out, covers almost nothing or almost everything.
std::expected<QImage, Failure> cut(const QImage& reading);

// Reads the picture, cuts its subjects out and keeps them as a new PNG in the package's media
// folder ("media/cover-" + a new upper-case UUID + ".png", written durably beside it and moved
// in; no earlier file is touched). Gives that package-relative path. Slow: runs where it is
// called, so call it off the main thread.
std::expected<std::string, Failure> cutOut(const QString& file, const VezuveVor::EpisodePackage& package);

}  // namespace CoverPhoto

}  // namespace Corvane
