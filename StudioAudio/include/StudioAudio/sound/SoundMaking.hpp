#pragma once
// The studio-sound files of an episode's voice sources, made once and kept in the package's
// "sound" folder: "<id>.clean.caf" (the take with only the voice, shared by every set of amounts),
// "<id>-<key>.caf" (the take through the voice chain with one set of amounts) and "<id>-<key>.json"
// ({"lift": gain, "chain": chainVersion}). A processed version counts only when its file and its
// note both exist and the note names this build's chain, so a file an older chain made is made
// again rather than played or exported with the older sound; making
// another set of amounts removes the source's files of other amounts. Every output is written to a
// hidden ".<name>.<UUID>.part" beside it and renamed into place when whole.
//
// One job at a time works on a source in this process: a second caller waits (showing the first
// one's progress) and then finds its result. Every job holds a shared lock on the package's
// "sound/.making.lock" while it runs, so that clearing leftovers, which needs that lock alone,
// never removes the work files of a job running in this process or another.
//
// Blocking calls; progress runs 0 to 1 on the calling thread; a stop is `ExportError::cancelled`.
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "AudioCore/Loudness.hpp"
#include "AudioCore/VoiceProcessor.hpp"
#include "StudioAudio/export/ExportError.hpp"
#include "StudioAudio/mix/MadeSound.hpp"
#include "VezuveVor/document/Source.hpp"
#include "VezuveVor/document/StudioSound.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

namespace StudioAudio::SoundMaking {

using Progress = std::function<void(double)>;

// What a running job is doing: `doing` the amounts key of a processing job (empty for isolation),
// and the fractions done of its isolation and its voice chain.
struct Work {
  std::string doing;
  double isolation = 0;
  double steps = 0;
  bool operator==(const Work&) const = default;
};

// Frames per engine step: cancellation and progress are looked at once per step.
inline constexpr std::int64_t stepFrames = 131072;
// The target speech level of the voice chain, in hundredths of a dB.
inline constexpr std::int32_t speechLevel = -2400;
// The highest sample peak the lift may bring the take to, dBFS.
inline constexpr double liftCeiling = -0.1;
// What the voice chain makes, counted up whenever a change to the chain changes its output (2:
// the leveler holds the speech's gain through a pause). Processed files whose note names another
// count, or none, are made again.
inline constexpr int chainVersion = 2;

std::expected<MadeSound, ExportError> make(const VezuveVor::Source& source,
                                           const VezuveVor::StudioSound::Amounts& amounts,
                                           const VezuveVor::EpisodePackage& package, const Progress& progress = {},
                                           std::stop_token stop = {});
std::expected<void, ExportError> isolate(const VezuveVor::Source& source, const VezuveVor::EpisodePackage& package,
                                         const Progress& progress = {}, std::stop_token stop = {});
// The processed version when its note reads and its file exists; nothing otherwise.
std::optional<MadeSound> made(const VezuveVor::EntityID& source, const VezuveVor::StudioSound::Amounts& amounts,
                              const VezuveVor::EpisodePackage& package);
// Removes the hidden work files in "sound" when no job holds the package; never fails.
void removeLeftovers(const VezuveVor::EpisodePackage& package);

// The chain's step amounts for a set of amounts.
AudioCore::VoiceSteps steps(const VezuveVor::StudioSound::Amounts& amounts);
// The gain that brings the take to the processed file's integrated loudness with its sample
// peak at or below `liftCeiling`; 1 when either loudness is not finite.
float lift(const AudioCore::Loudness& before, const AudioCore::Loudness& after);
// The job on a source, if one runs in this process (keyed by its isolated file's path).
std::optional<Work> working(const VezuveVor::EntityID& source, const VezuveVor::EpisodePackage& package);

}  // namespace StudioAudio::SoundMaking
