/*
 * Turns the home model's values into the page's wording, as free functions that keep no state.
 * HomePage calls them with the episodes, facts and time it reads from its model and hands the
 * results on through its properties. status and stage both let a release time that has passed
 * outrank the stage an episode reached, so the sentence and the place a tap leads to agree.
 * opening, title and detail branch on the kind of fact at compile time, with the host folder as
 * the case left over.
 */
#include "HomeLines.hpp"

#include "ByteCount.hpp"
#include "ClockText.hpp"
#include "EpisodeRowText.hpp"
#include "HomeTexts.hpp"

#include <algorithm>
#include <type_traits>

namespace Corvane::HomeLines {

using Stage = EpisodeStatus::Stage;

QString status(const std::optional<LibrarySummary>& current, std::int64_t n,
               const std::optional<HomeFacts::Clips>& clips, std::int64_t now, const QLocale& locale) {
  if (!current) return HomeTexts::pickUp;
  const auto& release = current->status.release;
  QString ending;
  // A release time equal to now already counts as out, whatever stage was reached. With no
  // release, or one still ahead, the stage decides.
  if (release && *release <= now) {
    ending = HomeTexts::isOut;
  } else {
    switch (current->status.reached) {
      case Stage::planning: ending = HomeTexts::isPlanned; break;
      case Stage::recording: ending = HomeTexts::waitsForRecording; break;
      case Stage::editing: ending = HomeTexts::isInEdit; break;
      case Stage::packaging: ending = HomeTexts::isPackaged; break;
      case Stage::clips: ending = HomeTexts::isInClips; break;
      // The date is named at this stage alone, and only when a release is set; it lies in the
      // future here, since a past one took the branch above.
      case Stage::publishing:
        ending = release ? HomeTexts::goesOut + EpisodeRowText::releaseDate(current->status, now, locale) + u'.'
                         : HomeTexts::readyToGoOut;
        break;
      case Stage::out: ending = HomeTexts::isOut; break;
    }
  }
  QString line = HomeTexts::episodeLead + EpisodeRowText::plainNumber(n, locale) + ending;
  if (clips) line += u' ' + QString::number(clips->count) + (clips->count == 1 ? HomeTexts::clipReady : HomeTexts::clipsReady);
  return line;
}

EpisodeStage stage(const LibrarySummary& episode, std::int64_t now) {
  if (episode.status.release && *episode.status.release <= now) return EpisodeStage::publish;
  switch (episode.status.reached) {
    case Stage::planning: return EpisodeStage::plan;
    case Stage::recording: return EpisodeStage::record;
    case Stage::editing: return EpisodeStage::edit;
    case Stage::packaging: return EpisodeStage::package;
    case Stage::clips: return EpisodeStage::clips;
    case Stage::publishing:
    case Stage::out: return EpisodeStage::publish;
  }
  // Reached only if the value matches no case above; the switch has no default, so a compiler can
  // warn when a new stage is not handled.
  return EpisodeStage::edit;
}

// Clips and the scene video lead to the same stage, so sceneTab is what tells them apart;
// HomePage::go reads it before moving.
FactOpening opening(const HomeFacts::Item& item) {
  return std::visit(
      [](const auto& kind) -> FactOpening {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, HomeFacts::Item::Transcribed>) return {EpisodeStage::edit};
        else if constexpr (std::is_same_v<Kind, HomeFacts::Item::Clips>) return {EpisodeStage::clips};
        else if constexpr (std::is_same_v<Kind, HomeFacts::Item::Scene>) return {EpisodeStage::clips, true};
        else return {EpisodeStage::publish};
      },
      item.kind);
}

// Chained arg calls fill the lowest-numbered marker first, so for clips the count goes in first
// and the episode number second.
QString title(const HomeFacts::Item& item, const QLocale& locale) {
  const QString n = EpisodeRowText::plainNumber(item.number, locale);
  return std::visit(
      [&n](const auto& kind) -> QString {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, HomeFacts::Item::Transcribed>) return HomeTexts::transcribed.arg(n);
        else if constexpr (std::is_same_v<Kind, HomeFacts::Item::Clips>) return (kind.count == 1 ? HomeTexts::madeClip : HomeTexts::madeClips).arg(kind.count).arg(n);
        else if constexpr (std::is_same_v<Kind, HomeFacts::Item::Scene>) return HomeTexts::madeScene.arg(n);
        else return HomeTexts::madeHostFolder.arg(n);
      },
      item.kind);
}

QString detail(const HomeFacts::Item& item, const QLocale& locale) {
  return std::visit(
      [&locale](const auto& kind) -> QString {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, HomeFacts::Item::Transcribed>) {
          const QString length = clockText(kind.length);
          // With no cuts the length stands alone, without a separator. The inner brackets pick the
          // singular or plural text before arg fills in the number.
          return kind.cuts < 1 ? length : length + HomeTexts::separator + (kind.cuts == 1 ? HomeTexts::cutMarked : HomeTexts::cutsMarked).arg(kind.cuts);
        } else if constexpr (std::is_same_v<Kind, HomeFacts::Item::Clips>) {
          return byteCount(kind.bytes, locale) + HomeTexts::captionsBurned;
        } else if constexpr (std::is_same_v<Kind, HomeFacts::Item::Scene>) {
          return HomeTexts::sceneSeconds.arg(kind.seconds);
        } else {
          return HomeTexts::readyToUpload + byteCount(kind.bytes, locale);
        }
      },
      item.kind);
}

QString hours(std::int64_t frames) {
  // To the nearest second, as an episode's clock is, so that the figure agrees with the cards.
  const std::int64_t total = (std::max<std::int64_t>(frames, 0) + 24'000) / 48'000;
  // Whole minutes, rounded down: 190,080,000 frames are 3,960 seconds, so 66 minutes, shown as 1
  // hour and 6 minutes.
  const std::int64_t minutes = total / 60;
  const std::int64_t seconds = total % 60;
  // Below ten minutes the seconds are shown too; 659 seconds fall past this test and read as 10
  // minutes. Zero or negative frames skip it and read as 0 minutes, not 0 seconds.
  if (frames > 0 && total < 600)
    return minutes == 0 ? HomeTexts::seconds.arg(seconds) : HomeTexts::minutesSeconds.arg(minutes).arg(seconds);
  if (total < 3600) return HomeTexts::minutes.arg(minutes);
  return HomeTexts::hoursMinutes.arg(minutes / 60).arg(minutes % 60);
}

QVariantList tiles(std::int64_t outAll, std::int64_t outThisMonth, std::int64_t editedFrames,
                   std::int64_t editedEpisodes, const std::optional<HomeFacts::Clips>& clips, const QLocale& locale) {
  const auto tile = [](const QString& label, const QString& value, const QString& change, bool good) {
    return QVariantMap{{QStringLiteral("label"), label},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("change"), change},
                       {QStringLiteral("good"), good}};
  };
  // The order is fixed: episodes out, edited, clips. For the first two, good is set when this
  // month's count is above zero; the clips tile never sets it, and without clips it shows 0 and no
  // change text.
  return {tile(HomeTexts::episodesOut, QString::number(outAll), HomeTexts::thisMonth.arg(outThisMonth), outThisMonth > 0),
          tile(HomeTexts::editedThisMonth, hours(editedFrames), (editedEpisodes == 1 ? HomeTexts::episodeCount : HomeTexts::episodesCount).arg(editedEpisodes),
               editedEpisodes > 0),
          clips ? tile(HomeTexts::clipsReadyLabel, QString::number(clips->count),
                       HomeTexts::fromEpisode.arg(EpisodeRowText::plainNumber(clips->number, locale)), false)
                : tile(HomeTexts::clipsReadyLabel, QStringLiteral("0"), {}, false)};
}

QVariantMap post(const ScheduledPost& post) {
  QString icon, name;
  switch (post.platform) {
    case SocialPlatform::instagram: icon = QStringLiteral("sf:camera"); name = HomeTexts::instagram; break;
    case SocialPlatform::tiktok: icon = QStringLiteral("sf:music.note"); name = HomeTexts::tiktok; break;
    case SocialPlatform::youtube: icon = QStringLiteral("sf:play.rectangle.fill"); name = HomeTexts::youtube; break;
  }
  // Only a TikTok post with no tiktokAudience set gets the asking tag and the warning tone; the
  // rest read as queued.
  const bool asks = post.platform == SocialPlatform::tiktok && !post.tiktokAudience;
  return {{QStringLiteral("id"), post.id},
          {QStringLiteral("day"), post.dayLabel},
          {QStringLiteral("date"), post.dateLabel},
          {QStringLiteral("title"), post.title},
          {QStringLiteral("palette"), QString::fromUtf8(Palettes::rawValue(post.palette).data())},
          {QStringLiteral("icon"), icon},
          {QStringLiteral("platform"), name},
          {QStringLiteral("tag"), asks ? HomeTexts::needsOk : HomeTexts::queued},
          {QStringLiteral("tone"), asks ? QStringLiteral("warning") : QStringLiteral("neutral")}};
}

// Without an episode the number is ignored and the text is empty; HomePage::showSaid still adds
// the time after it.
QString saidEpisode(const std::optional<LibrarySummary>& episode, std::int64_t number) {
  if (!episode) return {};
  return QString::number(number) + HomeTexts::separator + (episode->title.isEmpty() ? HomeTexts::untitled : episode->title);
}

QString allEpisodes(std::int64_t count) {
  if (count <= 0) return HomeTexts::noEpisodes;
  return count == 1 ? HomeTexts::oneEpisode : HomeTexts::allEpisodes.arg(count);
}

}  // namespace Corvane::HomeLines
