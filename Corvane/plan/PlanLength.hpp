#pragma once

#include <QString>
#include <cstdint>

// The short texts of a spoken length in frames (48,000 a second) that the plan views show. Under
// a minute the whole-minute texts give way: `about` to "Under a minute", `tag` to m:ss. Minutes
// are whole seconds over 60 rounded half away from zero; there is no hour form.
namespace Corvane::PlanLength {

inline constexpr std::int64_t minute = 2'880'000;

// "Under a minute", or "About 3 min": the plan's length.
QString about(std::int64_t frames);
// "3 min", or "0:45": one part's length (the short form; `short` itself is a keyword).
QString tag(std::int64_t frames);
// The whole minutes of a length, rounded half away from zero from its whole seconds.
std::int64_t minutes(std::int64_t frames);

}  // namespace Corvane::PlanLength
