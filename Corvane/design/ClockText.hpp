#pragma once

#include <QString>
#include <cstdint>

namespace Corvane {

// Clock texts of frame counts at 48,000 frames a second: m:ss below an hour, h:mm:ss from one.
// Negative counts read as 0.
QString clockText(std::int64_t frames);         // rounded to the nearest second, halves up
QString preciseClockText(std::int64_t frames);  // with tenths, cut to the tenth below

}  // namespace Corvane
