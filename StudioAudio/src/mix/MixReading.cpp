/*
 * Measures the loudness of an episode's whole mix, of each voice in it and of the voices'
 * recordings. measureMix compiles one plan, then renders it in parallel jobs: the mix as it is
 * now, the finished mix with gain and limiter, and one pass per voice track. Each of these jobs
 * builds its own renderer and writes to its own result, which is read only after all threads have
 * joined. measureVoices meters source files through the same job runner, where the first failure
 * stops the rest.
 */
#include "StudioAudio/mix/MixReading.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

#include "AudioCore/Meter.hpp"
#include "../export/BlockPipe.hpp"
#include "StudioAudio/export/EpisodeExport.hpp"
#include "StudioAudio/export/ExportFinishing.hpp"
#include "StudioAudio/mix/SourceSet.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/mix/Plan.hpp"

namespace StudioAudio {

using VezuveVor::EntityID;
using VezuveVor::Episode;
using VezuveVor::EpisodePackage;
using VezuveVor::Plan;

// Scales the peaks so that the largest becomes 1: {0.2, 0.5} gives {0.4, 1}. An empty list stays
// empty and a silent one gives zeros, which avoids dividing by zero.
std::vector<double> shapeBars(const std::vector<float>& peaks) {
  const float largest = peaks.empty() ? 0.0f : *std::ranges::max_element(peaks);
  std::vector<double> out(peaks.size(), 0.0);
  if (!(largest > 0.0f)) return out;
  for (std::size_t i = 0; i < peaks.size(); ++i) out[i] = static_cast<double>(peaks[i]) / largest;
  return out;
}

namespace {

// Renders the length in 4,096-frame blocks into a stereo meter; `seen` gets every block. The meter
// works on its own thread while the next blocks are rendered (it costs several times the render).
std::expected<AudioCore::Loudness, ExportError> rendered(
    AudioCore::Renderer& renderer, std::int64_t length, std::stop_token stop,
    const std::function<void(const float*, std::int64_t, std::int64_t)>& seen = {},
    AudioCore::Meter::Peak peak = AudioCore::Meter::Peak::truePeak) {
  AudioCore::Meter meter(2, peak);
  // Two interleaved channels, hence two floats per frame.
  std::vector<float> buffer(2 * Finishing::block);
  Finishing::BlockPipe pipe(Finishing::metering(meter), Finishing::block);
  for (std::int64_t position = 0; position < length;) {
    if (stop.stop_requested()) return std::unexpected(ExportError::cancel());
    // The last block may be shorter: 10,000 frames go as 4,096, 4,096 and 1,808.
    const std::int64_t n = std::min<std::int64_t>(Finishing::block, length - position);
    if (renderer.render(position, n, buffer.data()) != 0) return std::unexpected(ExportError::unreadableSource());
    (void)pipe.push(buffer.data(), n);
    if (seen) seen(buffer.data(), position, n);
    position += n;
  }
  (void)pipe.finish();
  // Read only after the pipe has finished, because the meter is fed on another thread until then.
  return meter.result();
}

// The limited mix's loudness where the limiter does not act (`Finishing::untouched`): the mix's
// own reading moved by the gain, which is what metering the limited pass would find. Range and
// echo are differences of levels and stay.
AudioCore::Loudness gained(AudioCore::Loudness loudness, double gain) {
  // A gain of 2 adds about 6.02 dB, so a reading of -22 becomes -15.98; a gain of 1 adds nothing.
  const double decibels = 20.0 * std::log10(gain);
  loudness.integrated += decibels;
  loudness.truePeak += decibels;
  loudness.samplePeak += decibels;
  loudness.floor += decibels;
  return loudness;
}

struct Finished {
  AudioCore::Loudness mix;  // as it plays, before the gain and the limiter
  AudioCore::Loudness loudness;
  double gain = 1;
  // Taken from the mix before gain and limiter. A constant gain would not change it, since the
  // bars are relative to the largest peak.
  std::vector<double> shape;
};

// Makes one full pass for loudness and bars, then finds the gain that reaches the target under the
// ceiling. Further passes follow only when the limiter would act.
std::expected<Finished, ExportError> finishedMix(AudioCore::Renderer& renderer, std::int64_t length,
                                                 const ExportTarget& target, double ceiling, std::stop_token stop) {
  std::vector<float> peaks(MixReading::bars, 0.0f);
  // Rounded up so that the bars cover every frame: with 200 bars, 1,001 frames give 6 frames per
  // bar. The minimum of 1 keeps the division below valid, and a very short mix leaves its last
  // bars at zero.
  const std::int64_t perBar = std::max<std::int64_t>(1, (length + MixReading::bars - 1) / MixReading::bars);
  auto mix = rendered(renderer, length, stop, [&](const float* samples, std::int64_t first, std::int64_t frames) {
    for (std::int64_t i = 0; i < frames; ++i) {
      // The bar follows from the frame's place in the whole mix, because blocks and bars do not
      // end together and a bar may span several blocks.
      const std::size_t bar =
          static_cast<std::size_t>(std::min<std::int64_t>((first + i) / perBar, MixReading::bars - 1));
      peaks[bar] = std::max({peaks[bar], std::abs(samples[2 * i]), std::abs(samples[2 * i + 1])});
    }
  });
  if (!mix) return std::unexpected(mix.error());
  Finished out{*mix, *mix, 1.0, shapeBars(peaks)};
  // A silent mix has no finite loudness to work out a gain from, so it is returned with gain 1.
  if (!std::isfinite(mix->integrated)) return out;
  // A gain the limiter leaves alone is the one the search settles on at once (the limited
  // loudness is the mix's, moved by it): no limited pass is needed to confirm it.
  const double straight = target.loudness ? Finishing::amplitude(*target.loudness - mix->integrated) : 1.0;
  if (Finishing::untouched(*mix, straight, ceiling)) {
    out.gain = straight;
    out.loudness = gained(*mix, straight);
    return out;
  }
  auto gain = Finishing::finishing(renderer, length, *mix, target, ceiling, stop);
  if (!gain) return std::unexpected(gain.error());
  out.gain = gain->gain;
  // The search may already have metered the limited mix at the gain it settled on; another pass is
  // made only when it has not.
  if (gain->limited) {
    out.loudness = *gain->limited;
  } else {
    auto limited = Finishing::limitedLoudness(renderer, length, gain->gain, ceiling, stop);
    if (!limited) return std::unexpected(limited.error());
    out.loudness = *limited;
  }
  return out;
}

// Runs the jobs at once; the first failure stops the others and is the result.
std::optional<ExportError> together(std::vector<std::function<std::optional<ExportError>(std::stop_token)>> jobs,
                                    std::stop_token stop) {
  std::mutex lock;
  std::optional<ExportError> failure;
  // The jobs watch this group's token, not the caller's, so a failing job can stop its siblings.
  // The callback passes the caller's stop on to the group.
  std::stop_source group;
  std::stop_callback forward(stop, [&] { group.request_stop(); });
  {
    // The threads join when this vector leaves its block, so the failure is returned only after
    // every job has ended, and the locals and captured references outlive the threads.
    std::vector<std::jthread> threads;
    for (auto& job : jobs)
      threads.emplace_back([&, job] {
        auto error = job(group.get_token());
        if (!error) return;
        std::lock_guard held(lock);
        // Jobs stopped because of this failure may report a cancel afterwards; keeping the first
        // error stops them from hiding the cause.
        if (!failure) failure = error;
        group.request_stop();
      });
  }
  return failure;
}

// Builds a renderer on a source set of its own, so parallel jobs share no slot tables. The sync
// has to come before the arrangement, which otherwise finds no slots for the episode's sources.
std::unique_ptr<AudioCore::Renderer> rendererOf(const Plan& plan, const Episode& episode, const EpisodePackage& package,
                                                const SoundPlay& sound) {
  SourceSet set;
  set.sync(episode, package);
  auto arrangement = set.arrangement(plan, episode, sound);
  return std::make_unique<AudioCore::Renderer>(set.sources(), arrangement);
}

}  // namespace

std::expected<MixReading, ExportError> measureMix(const Episode& episode, const EpisodePackage& package,
                                                  const VezuveVor::VoiceActivity& activity,
                                                  const std::unordered_map<EntityID, MadeSound>& made,
                                                  std::stop_token stop) {
  const Plan plan = episode.compile(activity);
  if (plan.length < 1) return std::unexpected(ExportError::nothing());
  {
    SourceSet check;
    const auto failed = check.sync(episode, package);
    // Only sources that a segment plays matter here: a lost file that the plan does not use does
    // not fail the reading.
    const std::unordered_set<EntityID> missing(failed.begin(), failed.end());
    for (const auto& segment : plan.segments) {
      if (segment.source < 0 || static_cast<std::size_t>(segment.source) >= episode.sources.size()) continue;
      const EntityID& id = episode.sources[static_cast<std::size_t>(segment.source)].id;
      if (missing.contains(id)) return std::unexpected(ExportError::missing(id));
    }
  }
  const ExportTarget target = exportTarget(episode);
  const SoundPlay finishedPlay{made, true};

  // These two lists run in parallel: a voice track's id, and its position in the episode, which
  // the segments refer to. A track with several voice sources is listed once, as the loop goes
  // over tracks.
  std::vector<EntityID> voiceTracks;
  std::vector<std::int64_t> lanes;
  const auto pairs = episode.voiceSources();
  for (std::size_t lane = 0; lane < episode.tracks.size(); ++lane) {
    const EntityID& id = episode.tracks[lane].id;
    if (std::ranges::any_of(pairs, [&](const auto& pair) { return pair.second == id; })) {
      voiceTracks.push_back(id);
      lanes.push_back(static_cast<std::int64_t>(lane));
    }
  }

  AudioCore::Loudness before{};
  Finished finished;
  // Sized before the jobs start, so each thread writes its own element and the vector never
  // reallocates under them.
  std::vector<double> voiceLoudness(voiceTracks.size(), 0.0);
  std::vector<std::function<std::optional<ExportError>(std::stop_token)>> jobs;
  // Without processed files the finished mix plays as the mix does now: its first pass is the
  // reading before.
  const bool sameMix = finishedPlay == SoundPlay::none();
  if (!sameMix) jobs.push_back([&](std::stop_token token) -> std::optional<ExportError> {
    auto renderer = rendererOf(plan, episode, package, SoundPlay::none());
    auto result = rendered(*renderer, plan.length, token);
    if (!result) return result.error();
    before = *result;
    return std::nullopt;
  });
  jobs.push_back([&](std::stop_token token) -> std::optional<ExportError> {
    auto renderer = rendererOf(plan, episode, package, finishedPlay);
    auto result = finishedMix(*renderer, plan.length, target, readingCeiling, token);
    if (!result) return result.error();
    finished = *result;
    return std::nullopt;
  });
  for (std::size_t v = 0; v < voiceTracks.size(); ++v)
    jobs.push_back([&, v](std::stop_token token) -> std::optional<ExportError> {
      // Each voice job drops the other tracks' segments from its own copy. The length stays that
      // of the full plan, so the voice keeps its place in time.
      Plan alone = plan;
      std::erase_if(alone.segments, [&](const Plan::Segment& s) { return s.track != lanes[v]; });
      auto renderer = rendererOf(alone, episode, package, finishedPlay);
      // Only the voice's loudness is read.
      auto result = rendered(*renderer, plan.length, token, {}, AudioCore::Meter::Peak::samplePeakOnly);
      if (!result) return result.error();
      voiceLoudness[v] = result->integrated;
      return std::nullopt;
    });
  // Blocks until all jobs have ended; the results they wrote by reference are complete only from
  // here on.
  if (auto failure = together(std::move(jobs), stop)) return std::unexpected(*failure);
  if (sameMix) before = finished.mix;

  MixReading reading{before, finished.loudness, {}, finished.shape};
  // The voices were metered before the finishing gain, so it is added here: a voice at -20 with
  // gain 2 reads about -13.98. What the limiter does to the mix is not part of these values.
  for (std::size_t v = 0; v < voiceTracks.size(); ++v)
    reading.voices[voiceTracks[v]] = voiceLoudness[v] + 20.0 * std::log10(finished.gain);
  return reading;
}

// Meters each voice source's file and folds the readings into one entry per track, keeping the
// highest floor, range and echo. Sources that are unknown or cannot be located are skipped, so a
// track may have no entry.
std::expected<std::unordered_map<EntityID, VezuveVor::StudioSound::Recorded>, ExportError> measureVoices(
    const Episode& episode, const EpisodePackage& package, std::stop_token stop) {
  struct Measured {
    EntityID track;
    std::optional<AudioCore::Loudness> loudness;
  };
  std::vector<Measured> results;
  std::vector<std::filesystem::path> files;
  std::vector<VezuveVor::FileHandle> held;  // found beneath the package, open until measured
  for (const auto& [sourceId, track] : episode.voiceSources()) {
    const VezuveVor::Source* source = episode.source(sourceId);
    if (source == nullptr) continue;
    auto file = package.locate(source->file);
    if (!file) continue;
    results.push_back({track, std::nullopt});
    // The path is taken before the handle is moved from in the next step. Results and files grow
    // together, so one index serves both.
    files.push_back(file->path());
    held.push_back(std::move(*file));
  }
  std::vector<std::function<std::optional<ExportError>(std::stop_token)>> jobs;
  for (std::size_t i = 0; i < results.size(); ++i)
    jobs.push_back([&, i](std::stop_token token) -> std::optional<ExportError> {
      auto loudness = Finishing::measureFile(files[i], token);
      if (!loudness) return loudness.error();
      results[i].loudness = *loudness;
      return std::nullopt;
    });
  if (auto failure = together(std::move(jobs), stop)) return std::unexpected(*failure);
  std::unordered_map<EntityID, VezuveVor::StudioSound::Recorded> out;
  for (const auto& r : results) {
    // The floor starts at minus infinity so that the first reading replaces it: floors of -60 and
    // -52 on one track end as -52.
    auto [entry, fresh] = out.try_emplace(r.track, VezuveVor::StudioSound::Recorded{-INFINITY, 0, 0});
    auto& folded = entry->second;
    // The loudness is set for every entry here, since a job that could not measure its file has
    // already ended the function with its error.
    folded.floor = std::max(folded.floor, r.loudness->floor);
    folded.range = std::max(folded.range, r.loudness->range);
    folded.echo = std::max(folded.echo, r.loudness->echo);
  }
  return out;
}

}  // namespace StudioAudio
