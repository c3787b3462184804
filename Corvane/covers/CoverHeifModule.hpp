#pragma once
// The interface of the HEIF module (libcorvane-heif.so), which `CoverPhoto::read` loads for a
// picture Qt cannot read.

#include <QImage>
#include <QString>

// The primary image of the HEIC or HEIF `file`, with its rotation and mirroring applied, into
// `out`: true where it is one and decodes within `largest` pixels.
extern "C" bool corvane_cover_heif(const QString* file, qint64 largest, QImage* out);

namespace Corvane::CoverHeifModule {
inline constexpr char fileName[] = "libcorvane-heif.so";
inline constexpr char function[] = "corvane_cover_heif";
}  // namespace Corvane::CoverHeifModule
