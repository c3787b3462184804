// What the publish screen shows of its model, as texts, flags and lists, and the screen's actions.

#include "PublishData.hpp"

#include "AppRouter.hpp"
#include "Beep.hpp"
#include "ClockText.hpp"
#include "EpisodeVideo.hpp"
#include "OpenEpisode.hpp"
#include "Player.hpp"
#include "PublishTexts.hpp"
#include "ShowCoverPainter.hpp"
#include "SocialTexts.hpp"

#include "VezuveVor/base/Blank.hpp"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace T = PublishTexts;
using Look = VezuveVor::Release::Look;

namespace {

// The place in this list is the number the look chips speak in: lookIndex gives it, chooseLookAt
// takes it, and the `looks` names in texts() stand in the same order. Reordering one without the
// others would put a name on the wrong look.
constexpr std::array<Look, 3> looks = {Look::waveform, Look::captions, Look::chapters};

// A look missing from the list counts as the first, so a chip is marked whatever the document
// holds.
int lookIndex(Look look) {
  for (std::size_t i = 0; i < looks.size(); ++i)
    if (looks[i] == look) return int(i);
  return 0;
}

// Minus one marks no chip; otherwise this is the place in TikTokAudiences::all that chooseAudience
// takes back.
int audienceIndex(const std::optional<TikTokAudience>& audience) {
  if (!audience) return -1;
  for (std::size_t i = 0; i < TikTokAudiences::all.size(); ++i)
    if (TikTokAudiences::all[i] == *audience) return int(i);
  return -1;
}

QVariant pictureOf(const std::optional<QImage>& picture) { return picture ? QVariant(*picture) : QVariant(); }

struct PlatformLook {
  QString icon;
  QString detail;
};

// What goes out on the platform at release: the first clip once one is made, else a post about
// the episode.
PlatformLook platformLook(SocialPlatform platform, bool clip) {
  // There is no default case, so a compiler can warn when a platform is added without its look
  // here; the empty look below serves only values outside the cases.
  switch (platform) {
    case SocialPlatform::instagram:
      return {u"sf:camera"_s, clip ? T::instagramDetail : T::instagramNoClip};
    case SocialPlatform::tiktok:
      return {u"sf:music.note"_s, clip ? T::tiktokDetail : T::tiktokNoClip};
    case SocialPlatform::youtube:
      return {u"sf:play.rectangle.fill"_s, T::youtubeDetail};
  }
  return {};
}

}  // namespace

void PublishData::setRouter(AppRouter* router) { router_ = router; }

void PublishData::setClock(Clock clock, ReleaseTime::Zone zone) {
  clock_ = std::move(clock);
  zone_ = std::move(zone);
  Q_EMIT shownChanged();
}

QString PublishData::makingText(double fraction) {
  // Zero stands unless the fraction is finite, because rounding NaN has no defined result;
  // infinity therefore shows 0 too, not 100. In range, 0.125 becomes 12.5 and shows 13, and 1.7 is
  // held to 100.
  long long shown = 0;
  // Reports run from 0 to 1; anything else is held inside that range, and no number shows 0.
  if (std::isfinite(fraction)) shown = std::llround(std::clamp(fraction, 0.0, 1.0) * 100);
  return T::makingLead + QString::number(shown) + T::percent;
}

// The length is the one part that never drops out: number 12 with no clips gives two parts, and so
// does no number with 3 clips.
QString PublishData::factsText(std::optional<std::int64_t> number, std::int64_t length, int clips) {
  QStringList parts;
  if (number) parts << T::episodeLead + QString::number(*number);
  parts << clockText(length);
  if (clips == 1)
    parts << T::oneClipReady;
  else if (clips > 1)
    parts << QString::number(clips) + T::clipsReadyTail;
  return parts.join(T::separator);
}

QVariantMap PublishData::headView() const {
  const ClipRender::Look shown = look();
  const VezuveVor::Episode& document = episode_->episode();
  const ReleaseTime::Moment now = clock_ ? clock_() : ReleaseTime::Moment(QDateTime::currentMSecsSinceEpoch());
  // The document keeps the release time in seconds while a Moment counts milliseconds:
  // 1,700,000,000 becomes 1,700,000,000,000.
  const std::optional<ReleaseTime::Moment> at =
      document.release.at ? std::optional(ReleaseTime::Moment(*document.release.at) * 1000) : std::nullopt;
  const bool connected = std::ranges::any_of(social_->socialAccounts(), &SocialAccount::connected);
  // The order decides: publishing can start the files and the posts together, so both may be
  // running, and making then hides scheduling. Only when neither runs does a connected account
  // turn export into publish.
  QString action = u"export"_s;
  if (state_.kind == Kind::making)
    action = u"making"_s;
  else if (social_->schedulingSocial())
    action = u"scheduling"_s;
  else if (connected)
    action = u"publish"_s;
  // publishEnabled repeats the test in pressPrimary, so the two must change together or the button
  // would look live and do nothing.
  return {{u"title"_s, shown.title},
          {u"facts"_s, factsText(number_, playhead_.length(), clipsReady())},
          {u"coverShow"_s, shown.show},
          {u"coverNumber"_s, shown.number},
          {u"palette"_s, QString::fromUtf8(Palettes::rawValue(shown.palette))},
          {u"font"_s, ShowCoverPainter::fontIndex(rawValue(shown.font).toStdString())},
          {u"photo"_s, pictureOf(shown.photo)},
          {u"artwork"_s, pictureOf(shown.artwork)},
          {u"release"_s, ReleaseTime::label(at, now, zone_)},
          {u"picking"_s, picking_},
          {u"action"_s, action},
          {u"making"_s, makingText(state_.done)},
          {u"publishTitle"_s, document.release.at ? T::publishAndSchedule : T::publishNow},
          {u"publishEnabled"_s, !(social_->tiktokConnected() && !social_->tiktokAudience())},
          // Exported either way; whether Files opened is the folder button's to say.
          {u"exportTitle"_s, shownInFileManager_ != Corvane::Reveal::Shown::notAsked ? T::episodeExported : T::exportEpisode}};
}

QVariantList PublishData::choicesView() const {
  const ReleaseTime::Moment now = clock_ ? clock_() : ReleaseTime::Moment(QDateTime::currentMSecsSinceEpoch());
  // Kept although the method is const, because chooseOffered looks a click up in this list. The
  // user then gets the moment that was on the row, even if the clock has moved on since.
  offered_ = ReleaseTime::whens(now, zone_);
  const auto& at = episode_->episode().release.at;
  QVariantList rows;
  for (std::size_t i = 0; i < offered_.size(); ++i) {
    const auto& when = offered_[i];
    // The row without a time means now and is selected while the document has no release time. The
    // others are compared in seconds, the document's unit; raw milliseconds would not match.
    const bool selected = when ? at && ReleaseTime::seconds(*when) == at : !at;
    rows << QVariantMap{{u"label"_s, ReleaseTime::label(when, now, zone_)},
                        {u"icon"_s, when ? u"sf:calendar"_s : u"sf:bolt.fill"_s},
                        {u"selected"_s, selected},
                        {u"index"_s, int(i)}};
  }
  return rows;
}

QVariantMap PublishData::pageView() const {
  const auto& attention = social_->socialAttention();
  const auto& problem = social_->socialProblem();
  return {{u"scheduled"_s, social_->scheduledSocial()},
          // The folder is called ready only once it is made: a run still going, or failed, is not.
          {u"scheduledText"_s, state_.kind == Kind::made ? T::scheduledMade : T::scheduledOnly},
          {u"attention"_s, attention.value_or(QString())},
          {u"failure"_s, state_.kind == Kind::failed ? state_.failure : QString()},
          {u"socialProblem"_s, problem.value_or(QString())}};
}

QVariantList PublishData::destinationsView() const {
  QVariantList rows;
  const bool chosen = social_->tiktokAudience().has_value();
  const bool clip = clipsReady() > 0;
  for (const SocialAccount& account : social_->socialAccounts()) {
    const bool tiktok = account.platform == SocialPlatform::tiktok;
    // Needing a new sign-in outranks being connected, and a connected TikTok account stays short
    // of ready until an audience is chosen. The ready flag below applies the same audience rule.
    QString status = T::connectInSettings;
    if (account.needsReauth)
      status = T::reconnect;
    else if (account.connected)
      status = tiktok && !chosen ? T::chooseWhoSees : T::ready;
    const PlatformLook shown = platformLook(account.platform, clip);
    rows << QVariantMap{{u"id"_s, account.id},
                        {u"name"_s, SocialTexts::name(account.platform)},
                        {u"icon"_s, shown.icon},
                        {u"detail"_s, shown.detail},
                        {u"status"_s, status},
                        {u"ready"_s, account.usable() && !(tiktok && !chosen)}};
  }
  return rows;
}

QVariantMap PublishData::audienceView() const {
  return {{u"shown"_s, social_->tiktokConnected()}, {u"chosen"_s, audienceIndex(social_->tiktokAudience())}};
}

QVariantMap PublishData::hostFilesView() const {
  const VezuveVor::Episode& document = episode_->episode();
  // A chip is ticked once its files stand in the made folder; the show notes only once that file
  // holds the episode's notes (without them it has the title and the show's line alone).
  const QDir folder(state_.kind == Kind::made ? state_.folder : QString());
  const QString base = HostFiles::baseName(look());
  // The state test must come first: without a made folder the QDir has an empty path, which Qt
  // takes as the working directory, and a file of the same name there would tick a chip. Every
  // name has to exist, so audio needs all three formats.
  const auto has = [&](std::initializer_list<QString> names) {
    return state_.kind == Kind::made && std::ranges::all_of(names, [&](const QString& name) { return folder.exists(name); });
  };
  const QString notes = QString::fromStdString(document.packaging.notes).trimmed();
  QFile written(folder.filePath(T::showNotes + u".txt"_s));
  // Evaluated left to right, so the file is opened only when it exists and there are notes to look
  // for. The empty test matters because any text contains an empty string, which would tick the
  // chip for an episode without notes.
  const bool notesReady =
      has({T::showNotes + u".txt"_s}) && !notes.isEmpty() && written.open(QIODevice::ReadOnly) &&
      QString::fromUtf8(written.readAll()).contains(notes);
  QVariantList chips;
  const auto chip = [&](const QString& label, bool ready) { chips << QVariantMap{{u"label"_s, label}, {u"ready"_s, ready}}; };
  chip(T::audioChip, has({base + u".mp3"_s, base + u".m4a"_s, base + u".wav"_s}));
  chip(T::coverCheck, has({T::cover + u".jpg"_s}));
  chip(document.chapters().empty() ? T::showNotesChip : T::showNotesChaptersChip, notesReady);
  // Without a transcript the chip is left out, not shown unticked.
  if (words()) chip(T::transcriptChip, has({base + u".srt"_s}));
  chip(T::videoChip, has({base + u".mp4"_s, QString::fromUtf8(EpisodeVideo::thumbnailName)}));
  return {{u"chips"_s, chips},
          {u"hostDetail"_s, state_.kind == Kind::made ? T::podcastHostDetail : T::podcastHostToMake},
          {u"folderTitle"_s, shownInFileManager_ == Corvane::Reveal::Shown::opened       ? T::openedInFiles
                             : shownInFileManager_ == Corvane::Reveal::Shown::didNotOpen ? T::filesDidNotOpen
                                                                                 : T::showTheFolder},
          {u"folderIcon"_s, shownInFileManager_ == Corvane::Reveal::Shown::opened ? u"sf:checkmark"_s : u"sf:folder"_s}};
}

QVariantList PublishData::checksView() const {
  // The switch's words name the state a click leads to, not the present one: an explicit episode
  // offers to be marked clean. Every row carries them, but they matter only where toggles is set.
  const bool explicit_ = episode_->episode().release.explicit_;
  QVariantList rows;
  for (const Check& check : checks())
    rows << QVariantMap{{u"title"_s, check.title},
                        {u"detail"_s, check.detail},
                        {u"ok"_s, check.ok},
                        {u"toggles"_s, check.toggles},
                        {u"switchText"_s, explicit_ ? T::markClean : T::markExplicit},
                        {u"switchLabel"_s, explicit_ ? T::markEpisodeClean : T::markEpisodeExplicit}};
  return rows;
}

QVariantMap PublishData::videoCardView() const {
  return {{u"chosen"_s, lookIndex(episode_->episode().release.look)}};
}

// Falls back to the show's name when another look is chosen or the preview has no chapter. An
// untitled chapter 3 reads as 3, the separator, then the part word with 3 again, so the heading
// doesn't end in a bare separator.
QString PublishData::previewHeading() const {
  if (episode_->episode().release.look == Look::chapters) {
    if (const auto chapter = previewChapter()) {
      const QString number = QString::number(chapter->number);
      return VezuveVor::isBlank(chapter->title.toStdString()) ? number + T::separator + T::part + number
                                                               : number + T::separator + chapter->title;
    }
  }
  return look().show;
}

// The property is CONSTANT, so bindings don't follow later changes and nothing that varies may go
// in. The audiences have to follow the order of TikTokAudiences::all, since a chip's place is all
// that chooseAudience receives.
QVariantMap PublishData::texts() const {
  return {{u"openPostingPlan"_s, T::openPostingPlan},
          {u"openSettings"_s, T::openSettings},
          {u"whereItGoes"_s, T::whereItGoes},
          {u"podcastHost"_s, T::podcastHost},
          {u"postsNeedAccount"_s, T::postsNeedAccount},
          {u"handOff"_s, T::handOff},
          {u"whoCanSee"_s, T::whoCanSee},
          {u"audiences"_s, QStringList{T::everyone, T::friends, T::onlyMe}},
          {u"schedulingPosts"_s, T::schedulingPosts},
          {u"changeReleaseTime"_s, T::changeReleaseTime},
          {u"typedLabel"_s, T::typedLabel},
          {u"typedPrompt"_s, T::typedPrompt},
          {u"hostFilesTitle"_s, T::hostFilesTitle},
          {u"hostFilesText"_s, T::hostFilesText},
          {u"openSpotify"_s, T::openSpotify},
          {u"checksTitle"_s, T::checksTitle},
          {u"episodeVideo"_s, T::episodeVideo},
          {u"youtubeAndSpotify"_s, T::youtubeAndSpotify},
          {u"looks"_s, QStringList{T::coverAndWaveform, T::coverAndCaptions, T::chapterTitles}},
          {u"playPreview"_s, T::playPreview},
          {u"stopPreview"_s, T::stopPreview}};
}

void PublishData::appear() {
  QCoro::connect(social_->loadSocialAccounts(), this, [] {});
}

void PublishData::disappear() { stopPreview(); }

void PublishData::pressPrimary() {
  if (state_.kind == Kind::making || social_->schedulingSocial()) return;
  const bool connected = std::ranges::any_of(social_->socialAccounts(), &SocialAccount::connected);
  if (!connected) {
    exportFiles();
    return;
  }
  // The button is dimmed while TikTok waits for its audience; a press then does nothing.
  if (social_->tiktokConnected() && !social_->tiktokAudience()) return;
  QCoro::connect(publishAndSchedule(), this, [] {});
}

void PublishData::pressFolder() {
  // A failed run takes the else branch too, so a press tries again; while making, exportFiles
  // ignores the call.
  if (state_.kind == Kind::made)
    showInFileManager();
  else
    exportFiles();
}

void PublishData::chooseOffered(int index) {
  // offered_ is empty until choicesView has run, so until then every index is refused. An entry
  // without a time is passed on as it is and means release now.
  if (index < 0 || std::size_t(index) >= offered_.size()) return;
  choose(offered_[std::size_t(index)]);
}

bool PublishData::returnTyped() {
  const ReleaseTime::Moment now = clock_ ? clock_() : ReleaseTime::Moment(QDateTime::currentMSecsSinceEpoch());
  if (chooseTyped(now, zone_)) return true;
  if (beep_)
    beep_();
  else
    Beep::alert();
  return false;
}

void PublishData::chooseLookAt(int look) {
  if (look < 0 || std::size_t(look) >= looks.size()) return;
  chooseLook(looks[std::size_t(look)]);
}

void PublishData::chooseAudience(int audience) {
  // An unknown place is ignored, so a chip can change the audience but never clear it.
  if (audience < 0 || std::size_t(audience) >= TikTokAudiences::all.size()) return;
  social_->setTiktokAudience(TikTokAudiences::all[std::size_t(audience)]);
}

void PublishData::pressAccount(const QString& id) {
  for (const SocialAccount& account : social_->socialAccounts())
    if (account.id == id) {
      // A healthy account's row does nothing, and an id no longer in the list ends the loop
      // without effect.
      if (!account.usable()) openSettings();
      return;
    }
}

void PublishData::pressPreview() {
  if (previewing_)
    stopPreview();
  else
    startPreview();
}

void PublishData::openPostingPlan() {
  // router_ is a QPointer and may be unset or already destroyed; the press then does nothing.
  if (router_) router_->go(Route::to(Route::Kind::postingPlan));
}

void PublishData::openSettings() {
  if (router_) router_->go(Route::to(Route::Kind::settings));
}

}  // namespace Corvane
