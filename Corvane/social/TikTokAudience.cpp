/*
 * Turns an audience into its wire text and back; reading compares against the texts that writing
 * gives, so the switch is the one place that spells them.
 */
#include "TikTokAudience.hpp"

using namespace Qt::StringLiterals;

namespace Corvane::TikTokAudiences {

QString rawValue(TikTokAudience audience) {
  switch (audience) {
    case TikTokAudience::everyone:
      return u"everyone"_s;
    case TikTokAudience::friends:
      return u"friends"_s;
    case TikTokAudience::onlyMe:
      return u"only_me"_s;
  }
  return {};
}

std::optional<TikTokAudience> fromRaw(const QString& raw) {
  for (const auto audience : all)
    if (rawValue(audience) == raw) return audience;
  return std::nullopt;
}

}  // namespace Corvane::TikTokAudiences
