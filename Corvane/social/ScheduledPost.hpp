#pragma once

#include "Palette.hpp"
#include "SocialPlatform.hpp"
#include "TikTokAudience.hpp"

#include <QString>
#include <cstdint>
#include <optional>

namespace Corvane {

// One social post scheduled to go out. `dayLabel` ("Thu") and `dateLabel` ("Mar 5") are shown as
// they are; `scheduledAt` is whole seconds since 1970 UTC. A post without an audience has not
// been given one yet.
struct ScheduledPost {
  QString id;
  QString dayLabel;
  QString dateLabel;
  QString title;
  QString caption;
  SocialPlatform platform = SocialPlatform::instagram;
  Palette palette = Palette::midnight;
  std::int64_t scheduledAt = 0;
  std::optional<TikTokAudience> tiktokAudience;

  friend bool operator==(const ScheduledPost&, const ScheduledPost&) = default;
};

}  // namespace Corvane
