/*
 * Builds the account rows, one for each platform in SocialPlatforms::all, by laying the backend's
 * items over placeholders.
 */
#include "SocialAccount.hpp"

using namespace Qt::StringLiterals;

namespace Corvane {

SocialAccount SocialAccount::placeholder(SocialPlatform platform) {
  return {SocialPlatforms::rawValue(platform), platform, {}, {}, false, false};
}

QList<SocialAccount> SocialAccount::placeholders() {
  QList<SocialAccount> rows;
  for (const auto platform : SocialPlatforms::all) rows.append(placeholder(platform));
  return rows;
}

QList<SocialAccount> SocialAccount::merged(const QList<SocialAccountItem>& items) {
  QList<SocialAccount> rows;
  for (const auto platform : SocialPlatforms::all) {
    const QString raw = SocialPlatforms::rawValue(platform);
    SocialAccount row = placeholder(platform);
    // The break lets the first item of a platform win, and items of unknown platforms match no
    // row. A status such as "pending" sets neither flag, so that row is neither usable nor
    // disconnectable.
    for (const auto& item : items) {
      if (item.platform != raw) continue;
      row.id = item.id;
      row.handle = item.handle;
      row.detail = item.detail;
      row.connected = item.status == u"connected"_s;
      row.needsReauth = item.status == u"reauth"_s || item.status == u"attention"_s;
      break;
    }
    rows.append(row);
  }
  return rows;
}

}  // namespace Corvane
