#pragma once

#include <QString>
#include <array>
#include <optional>

namespace Corvane {

// Who may see a TikTok post; a post without one still waits for the user's choice.
enum class TikTokAudience { everyone, friends, onlyMe };

namespace TikTokAudiences {

inline constexpr std::array<TikTokAudience, 3> all = {TikTokAudience::everyone, TikTokAudience::friends,
                                                      TikTokAudience::onlyMe};

// The backend's texts: "everyone", "friends", "only_me".
QString rawValue(TikTokAudience audience);
// Only the exact wire text makes an audience.
std::optional<TikTokAudience> fromRaw(const QString& raw);

}  // namespace TikTokAudiences

}  // namespace Corvane
