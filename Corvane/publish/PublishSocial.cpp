/*
 * Loads the social accounts and schedules one post for each usable one, through services handed in
 * as seams. A load fills the account rows, publishAndSchedule reads those rows with the TikTok
 * audience, and the outcome lands in the flags and notes the screen shows. The setters compare
 * first and signal only a real change. The scheduling flag is raised before the first wait, which
 * keeps a second run out until it is lowered.
 */
#include "PublishSocial.hpp"

#include "Events.hpp"
#include "LocaleFormat.hpp"
#include "PublishTexts.hpp"
#include "ScheduledPost.hpp"
#include "SocialService.hpp"
#include "SocialTexts.hpp"

#include <QDateTime>
#include <QPointer>
#include <string>
#include <vector>

namespace Corvane {

namespace T = PublishTexts;

PublishSocial::PublishSocial(Seams seams, QObject* parent) : QObject(parent), seams_(std::move(seams)) {}

bool PublishSocial::signedIn() const { return seams_.signedIn && seams_.signedIn(); }

bool PublishSocial::tiktokConnected() const {
  for (const auto& account : socialAccounts_)
    if (account.platform == SocialPlatform::tiktok && account.connected) return true;
  return false;
}

void PublishSocial::setTiktokAudience(std::optional<TikTokAudience> audience) {
  if (audience == tiktokAudience_) return;
  tiktokAudience_ = audience;
  Q_EMIT changed();
}

QCoro::Task<> PublishSocial::loadSocialAccounts() {
  if (!signedIn() || !seams_.social) {
    setSocialAccounts(SocialAccount::placeholders());
    co_return;
  }
  // The object can be destroyed while the request runs, so the QPointer is taken before the wait
  // and tested after it. A failed answer keeps the rows already shown.
  QPointer<PublishSocial> self = this;
  const auto answer = co_await seams_.social->accounts();
  if (!self || !answer) co_return;
  setSocialAccounts(SocialAccount::merged(*answer));
  for (const auto& account : socialAccounts_) {
    if (!account.needsReauth) continue;
    setAttention(SocialTexts::name(account.platform) + T::askedToSignInAgain);
    co_return;
  }
  setAttention(std::nullopt);
}

QCoro::Task<> PublishSocial::publishAndSchedule(Release release, std::function<void()> startExport) {
  if (schedulingSocial_) co_return;
  if (tiktokConnected() && !tiktokAudience_) {
    setProblem(T::chooseTikTokAudience);
    co_return;
  }
  setScheduling(true);
  setProblem(std::nullopt);
  // The files start before the accounts are looked at, so they are asked for even when no post can
  // go out.
  if (startExport) startExport();
  // Copied out because a load finishing during the waits below can replace socialAccounts_ while
  // the loop is still walking.
  QList<SocialAccount> usable;
  for (const auto& account : socialAccounts_)
    if (account.usable()) usable.append(account);
  if (usable.isEmpty() || !seams_.social || !signedIn()) {
    setScheduled();
    setScheduling(false);
    co_return;
  }
  const bool publishNow = !release.at.has_value();
  ScheduledPost post;
  post.dayLabel = publishNow ? T::now : T::release;
  post.title = release.title;
  post.caption = release.notes.isEmpty() ? release.title : release.notes;
  post.palette = release.palette;
  post.scheduledAt = release.at.value_or(seams_.now ? seams_.now() : QDateTime::currentSecsSinceEpoch());
  // Taken once, so a chip pressed during the waits does not change this run's posts.
  const auto audience = tiktokAudience_;
  QPointer<PublishSocial> self = this;
  SocialService* social = seams_.social;
  std::vector<std::string> failed;
  for (const auto& account : usable) {
    post.platform = account.platform;
    post.tiktokAudience = account.platform == SocialPlatform::tiktok ? audience : std::nullopt;
    const auto answer = co_await social->schedule(post, release.episodeId, publishNow);
    if (!self) co_return;
    if (answer)
      Events::postScheduled(SocialPlatforms::rawValue(account.platform), publishNow);
    else
      failed.push_back(SocialTexts::name(account.platform).toStdString());
  }
  // One failure is enough to skip setScheduled: with three accounts and one refused, the other two
  // posts stand and the note names just the refused one.
  if (!failed.empty()) {
    const auto names = QString::fromStdString(LocaleFormat(seams_.locale).list(failed));
    setAttention(T::couldNotSchedulePrefix + names + T::couldNotScheduleSuffix);
  } else {
    setScheduled();
  }
  setScheduling(false);
}

void PublishSocial::setSocialAccounts(QList<SocialAccount> rows) {
  if (rows == socialAccounts_) return;
  socialAccounts_ = std::move(rows);
  Q_EMIT changed();
}

void PublishSocial::setScheduling(bool scheduling) {
  if (scheduling == schedulingSocial_) return;
  schedulingSocial_ = scheduling;
  Q_EMIT changed();
}

void PublishSocial::setScheduled() {
  if (scheduledSocial_) return;
  scheduledSocial_ = true;
  Q_EMIT changed();
}

void PublishSocial::setAttention(std::optional<QString> attention) {
  if (attention == socialAttention_) return;
  socialAttention_ = std::move(attention);
  Q_EMIT changed();
}

void PublishSocial::setProblem(std::optional<QString> problem) {
  if (problem == socialProblem_) return;
  socialProblem_ = std::move(problem);
  Q_EMIT changed();
}

}  // namespace Corvane

#include "moc_PublishSocial.cpp"
