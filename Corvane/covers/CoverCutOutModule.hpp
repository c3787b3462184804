#pragma once
// The interface of the cut-out module (libcorvane-cutout.so), which `CoverPhoto::cut` loads.

#include <QImage>

// The subjects of `reading` cut out into `out`: 0, else 1 + the `CoverPhoto::Failure`.
extern "C" int corvane_cover_cut(const QImage* reading, QImage* out);

namespace Corvane::CoverCutOutModule {
inline constexpr char fileName[] = "libcorvane-cutout.so";
inline constexpr char function[] = "corvane_cover_cut";
}  // namespace Corvane::CoverCutOutModule
