#pragma once

#include "SocialPlatform.hpp"

#include <QString>

// The names of the social platforms as every screen and sentence writes them.
namespace Corvane::SocialTexts {

inline const QString instagram = QStringLiteral("Instagram");
inline const QString tiktok = QStringLiteral("TikTok");
inline const QString youtube = QStringLiteral("YouTube");

inline QString name(SocialPlatform platform) {
  switch (platform) {
    case SocialPlatform::instagram:
      return instagram;
    case SocialPlatform::tiktok:
      return tiktok;
    case SocialPlatform::youtube:
      return youtube;
  }
  return {};
}

}  // namespace Corvane::SocialTexts
