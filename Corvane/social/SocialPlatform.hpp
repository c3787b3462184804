#pragma once

#include <QString>
#include <array>
#include <optional>

namespace Corvane {

// The social networks scheduled posts go to, in their order.
enum class SocialPlatform { instagram, tiktok, youtube };

namespace SocialPlatforms {

inline constexpr std::array<SocialPlatform, 3> all = {SocialPlatform::instagram, SocialPlatform::tiktok,
                                                      SocialPlatform::youtube};

// "instagram", "tiktok", "youtube".
QString rawValue(SocialPlatform platform);
// Only the exact wire text makes a platform.
std::optional<SocialPlatform> fromRaw(const QString& raw);

}  // namespace SocialPlatforms

}  // namespace Corvane
