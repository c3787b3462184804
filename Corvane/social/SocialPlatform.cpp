/*
 * Turns platforms into their wire texts and back; fromRaw() searches through rawValue(), so both
 * directions share one switch.
 */
#include "SocialPlatform.hpp"

using namespace Qt::StringLiterals;

namespace Corvane::SocialPlatforms {

QString rawValue(SocialPlatform platform) {
  switch (platform) {
    case SocialPlatform::instagram:
      return u"instagram"_s;
    case SocialPlatform::tiktok:
      return u"tiktok"_s;
    case SocialPlatform::youtube:
      return u"youtube"_s;
  }
  return {};
}

// "TikTok" or an empty text gives nullopt.
std::optional<SocialPlatform> fromRaw(const QString& raw) {
  for (const auto platform : all)
    if (rawValue(platform) == raw) return platform;
  return std::nullopt;
}

}  // namespace Corvane::SocialPlatforms
