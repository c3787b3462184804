/*
 * Takes an episode from its document to finished audio files. The episode is compiled into a plan,
 * the sources that plan plays are checked, processed voices are found or made, and exportMix then
 * renders the mix through a factory that builds a new renderer on each call. The cheap checks come
 * first, so that a missing file is reported before any long sound making. Sound making and mixing
 * share one progress scale, split by the share that studioSound sets.
 */
#include "StudioAudio/export/EpisodeExport.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "StudioAudio/mix/SourceSet.hpp"
#include "StudioAudio/sound/SoundMaking.hpp"
#include "VezuveVor/document/Episode.hpp"

namespace StudioAudio {

namespace fs = std::filesystem;
using VezuveVor::EntityID;
using VezuveVor::Episode;
using VezuveVor::EpisodePackage;

// The stored target is in hundredths: -1600 becomes -16.0. An episode without sound settings gets
// -16, while one whose settings switch loudness off gets a default-made target.
ExportTarget exportTarget(const Episode& episode) {
  if (!episode.sound) return ExportTarget{-16.0};
  if (!episode.sound->loudness) return ExportTarget{};
  return ExportTarget{episode.sound->target / 100.0};
}

// A chapter ends where the next one starts, and the last one ends at the given length.
VezuveVor::ID3Tag episodeTag(const Episode& episode, std::string show, std::optional<std::int64_t> number,
                             std::optional<std::vector<std::uint8_t>> cover, std::int64_t length) {
  VezuveVor::ID3Tag tag{episode.title, std::move(show), number, std::move(cover), {}};
  // At 48 frames to a millisecond, 72 frames are 1.5 ms and round to 2. Negative frames become 0,
  // and times too large for 32 bits stop at the largest value instead of wrapping.
  auto ms = [](std::int64_t frame) {
    const double value = std::round(static_cast<double>(std::max<std::int64_t>(frame, 0)) / 48.0);
    return value < 4294967295.0 ? static_cast<std::uint32_t>(value) : std::uint32_t{4294967295u};
  };
  const auto chapters = episode.chapters();
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    const std::int64_t end = i + 1 < chapters.size() ? chapters[i + 1].at : length;
    // The end never falls before the start, even when the last chapter begins past the length.
    tag.chapters.push_back({chapters[i].title, ms(chapters[i].at), ms(std::max(end, chapters[i].at))});
  }
  return tag;
}

namespace {

// Part of the progress scale given to sound making when at least one voice still has to be made.
constexpr double makingShare = 0.5;

// The source of the first plan segment, in plan order, whose file did not open.
std::optional<EntityID> firstMissing(const VezuveVor::Plan& plan, const Episode& episode,
                                     const std::vector<EntityID>& failed) {
  // A source that failed to open but is played by no segment is not reported, so it does not stop
  // the export.
  if (failed.empty()) return std::nullopt;
  const std::unordered_set<EntityID> missing(failed.begin(), failed.end());
  for (const auto& segment : plan.segments) {
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (segment.source < 0 || static_cast<std::size_t>(segment.source) >= episode.sources.size()) continue;
    const EntityID& id = episode.sources[static_cast<std::size_t>(segment.source)].id;
    if (missing.contains(id)) return id;
  }
  return std::nullopt;
}

// The processed files the mix plays: rebuilt voices as they are, the others made (or found) by
// the studio's sound making.
std::expected<std::unordered_map<EntityID, MadeSound>, ExportError> studioSound(
    const Episode& episode, const EpisodePackage& package, const ExportProgressHandler& progress, double& share, std::stop_token stop,
    std::vector<VezuveVor::FileHandle>& held) {
  std::unordered_map<EntityID, MadeSound> made;
  const auto work = episode.studioSoundWork();
  std::map<std::string, std::string> rebuilt;
  // Rebuilt files count only while the studio sound is switched on; otherwise the map stays empty
  // and each voice takes the other way.
  if (episode.sound && episode.sound->on && episode.sound->rebuild) rebuilt = episode.sound->rebuild->files;
  // The handle moves into held, so it outlives this call. The check for ready voices and the loop
  // below both come through here, so held may get two handles for one source.
  auto rebuiltFile = [&](const VezuveVor::Source& source) -> std::optional<fs::path> {
    auto found = rebuilt.find(source.id.value);
    if (found == rebuilt.end()) return std::nullopt;
    auto file = package.locate(found->second);
    if (!file) return std::nullopt;
    held.push_back(std::move(*file));
    return held.back().path();
  };
  // A voice is ready when its rebuilt file or its processed version is there already: then the
  // export makes nothing and its progress has no making share.
  const bool allReady = std::ranges::all_of(work, [&](const auto& item) {
    return rebuiltFile(item.first).has_value() || SoundMaking::made(item.first.id, item.second, package).has_value();
  });
  // With no voices to process, all_of is true and the share is 0 as well.
  share = allReady ? 0.0 : makingShare;
  const double n = static_cast<double>(work.size());
  for (std::size_t i = 0; i < work.size(); ++i) {
    // Voices are handled one after another, and the first failure ends the export.
    const auto& [source, amounts] = work[i];
    if (auto file = rebuiltFile(source)) {
      made[source.id] = MadeSound{*file, 1.0f};
      continue;
    }
    auto sound = SoundMaking::make(
        source, amounts, package,
        [&](double f) {
          // With four voices, the third half made and a share of 0.5, progress stands at 0.5 × 2.5
          // / 4 = 0.3125.
          if (progress && share > 0) progress(ExportProgress{share * (static_cast<double>(i) + f) / n, true});
        },
        stop);
    if (!sound) return std::unexpected(sound.error());
    made[source.id] = *sound;
  }
  return made;
}

}  // namespace

std::expected<std::vector<ExportReport>, ExportError> exportEpisode(
    const Episode& episode, const EpisodePackage& package, const VezuveVor::VoiceActivity& activity,
    const std::vector<ExportFile>& files, const ExportProgressHandler& progress, std::stop_token stop,
    const std::optional<VezuveVor::ID3Tag>& tag) {
  const VezuveVor::Plan plan = episode.compile(activity);
  if (plan.length < 1) return std::unexpected(ExportError::nothing());
  {
    // This set only tests which sources open and is gone before the sound making starts.
    SourceSet check;
    if (auto missing = firstMissing(plan, episode, check.sync(episode, package))) {
      const VezuveVor::Source* source = episode.source(*missing);
      if (source != nullptr) {
        auto found = package.locate(source->file);
        // A path that leads out of the package gets its own error with the path in it; any other
        // failure is reported as a missing source.
        if (!found && found.error().kind == VezuveVor::DocumentError::Kind::outside)
          return std::unexpected(ExportError::outsidePackage(source->file));
      }
      return std::unexpected(ExportError::missing(*missing));
    }
  }
  double share = 0;
  // Handles on the rebuilt files the mix reads, held until its last pass.
  std::vector<VezuveVor::FileHandle> held;
  auto made = studioSound(episode, package, progress, share, stop, held);
  if (!made) return std::unexpected(made.error());
  const SoundPlay sound{*made, true};
  // The factory captures the plan, episode, package and sound by reference, so it must not be
  // called after this function has returned.
  MixSource mix{plan.length, [&]() {
                  // Each renderer reads through its own set; the set's sources outlive it.
                  SourceSet set;
                  set.sync(episode, package);
                  auto arrangement = set.arrangement(plan, episode, sound);
                  return std::make_unique<AudioCore::Renderer>(set.sources(), arrangement);
                }};
  return exportMix(mix, exportTarget(episode), files, progress, stop, share, tag);
}

std::expected<ExportReport, ExportError> exportEpisode(const Episode& episode, const EpisodePackage& package,
                                                       const VezuveVor::VoiceActivity& activity, const fs::path& to,
                                                       ExportFormat format, const ExportProgressHandler& progress,
                                                       std::stop_token stop) {
  // One file goes in, so the first report is the one for it.
  auto reports = exportEpisode(episode, package, activity, {ExportFile{to, format}}, progress, stop);
  if (!reports) return std::unexpected(reports.error());
  return reports->front();
}

}  // namespace StudioAudio
