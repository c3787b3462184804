#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace Corvane {

// A show's release rhythm, inferred from its release times.
enum class ReleaseCadence { weekly, everyTwoWeeks, monthly };

// From release times (whole seconds since 1970, any order): the median gap in whole days between
// neighbours, 5-9 weekly, 12-17 every two weeks, 26-35 monthly; none with fewer than three
// releases or any other gap.
std::optional<ReleaseCadence> releaseCadence(std::span<const std::int64_t> releases);
// "Weekly", "Every two weeks", "Monthly".
QString title(ReleaseCadence cadence);

}  // namespace Corvane
