#pragma once

#include "SocialAccountItem.hpp"
#include "SocialPlatform.hpp"

#include <QList>
#include <QString>

namespace Corvane {

// One row of the user's social accounts (settings, publish); a placeholder row stands for a
// platform with no account (its raw value as identity, nothing connected).
struct SocialAccount {
  QString id;
  SocialPlatform platform = SocialPlatform::instagram;
  QString handle;
  QString detail;
  bool connected = false;
  bool needsReauth = false;
  bool operator==(const SocialAccount&) const = default;

  // Whether the backend holds a connection to remove: connected, or asking for a new sign-in.
  bool disconnectable() const { return connected || needsReauth; }
  // Whether posts can go to it: connected, and no new sign-in asked for.
  bool usable() const { return connected && !needsReauth; }

  static SocialAccount placeholder(SocialPlatform platform);
  // One unconnected row per platform, Instagram, TikTok, YouTube.
  static QList<SocialAccount> placeholders();
  // Exactly three rows in that order: each platform's first item, else its placeholder.
  static QList<SocialAccount> merged(const QList<SocialAccountItem>& items);
};

}  // namespace Corvane
