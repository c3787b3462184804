/*
 * Copies recordings into an episode package, puts them on a common clock and places them as takes
 * on voice tracks. Files, shares, sources and placements are matched by index, so their order has
 * to stay the same from one step to the next. The sources that copy returns go to lineUp, which
 * may replace entries in place, so adding needs them as they stand afterwards, with the frame
 * counts of the final copies. Errors travel back as Failure values, and the stop token is handed
 * on to the importing and lining-up calls.
 */
#include "BringFiles.hpp"

#include "StudioAudio/import/MediaImport.hpp"
#include "StudioAudio/sound/RecordingLineUp.hpp"
#include "VezuveVor/document/Edit.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Corvane::BringFiles {

namespace fs = std::filesystem;
using namespace VezuveVor;

namespace {

// File trouble is folded into an audio failure with the io error, so callers handle one kind
// fewer. The return after the switch covers a value outside the enumerators.
Failure fromImport(const StudioAudio::ImportError& error) {
  using Kind = StudioAudio::ImportError::Kind;
  switch (error.kind) {
    case Kind::cancelled:
      return {Failure::Kind::cancelled};
    case Kind::audio:
      return {Failure::Kind::audio, error.audio};
    case Kind::files:
      return {Failure::Kind::audio, AudioCore::AudioError::io};
    case Kind::outside:
      return {Failure::Kind::other};
  }
  return {Failure::Kind::other};
}

// A speed of 1.0 is the plain first copy; lineUp passes the measured speed to make a corrected
// one.
std::expected<Source, Failure> import(const fs::path& file, const EpisodePackage& package, double speed,
                                      const Progress& progress, std::stop_token stop) {
  auto source =
      StudioAudio::importAudio(file, package, Source::Kind::imported, std::nullopt, speed, true, progress, stop);
  if (!source) return std::unexpected(fromImport(source.error()));
  return std::move(*source);
}

// Deletion is best effort: a path the package can't resolve is skipped and a failed removal is
// ignored, so a leftover file doesn't fail the import.
void removeFiles(const Source& source, const EpisodePackage& package) {
  std::error_code ignored;
  for (const std::string& relative : {source.file, source.peaksFile()})
    if (const auto path = package.file(relative)) fs::remove(*path, ignored);
  if (source.video)
    if (const auto path = package.file(source.video->file)) fs::remove(*path, ignored);
}

}  // namespace

Bringing described(Bringing bringing, const std::vector<std::optional<StudioAudio::RecordingInfo>>& infos) {
  std::vector<StudioAudio::RecordingInfo> read;
  for (const auto& info : infos)
    if (info) read.push_back(*info);
  // With no readable file the Bringing goes back unchanged, which also keeps read[0] below valid.
  if (read.empty()) return bringing;
  double most = 0;
  for (const auto& info : read) most = std::max(most, info.seconds);
  bringing.seconds = most;
  const bool oneRate = std::all_of(read.begin(), read.end(), [&](const auto& i) { return i.rate == read[0].rate; });
  bringing.rate = oneRate ? std::optional(read[0].rate) : std::nullopt;
  // The first origin must exist before the comparison: with none known, all would compare equal
  // and the dereference below would read an empty optional.
  const bool oneOrigin = read[0].origin && std::all_of(read.begin(), read.end(),
                                                       [&](const auto& i) { return i.origin == read[0].origin; });
  bringing.origin = oneOrigin ? std::optional(QString::fromStdString(*read[0].origin)) : std::nullopt;
  return bringing;
}

std::vector<double> shares(const std::vector<std::optional<double>>& seconds) {
  const bool known = std::all_of(seconds.begin(), seconds.end(), [](const auto& s) { return s.has_value(); });
  std::vector<double> weights;
  // The floor of 0.001 keeps files of zero length from making the total zero. Lengths of 30 and 90
  // seconds give 0.25 and 0.75; if one of the two is unknown, both get 0.5.
  for (const auto& s : seconds) weights.push_back(known ? std::max(*s, 0.001) : 1.0);
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
  for (double& weight : weights) weight = total > 0 ? weight / total : 0;
  return weights;
}

std::expected<std::vector<Source>, Failure> copy(const std::vector<fs::path>& files, const EpisodePackage& package,
                                                 const std::vector<double>& shares, double span,
                                                 const Progress& progress, std::stop_token stop) {
  std::vector<Source> sources;
  double done = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const double share = i < shares.size() ? shares[i] : 0;
    // The file's own progress is scaled into its share. With span 0.8 and shares 0.25 and 0.75,
    // the second file at half way reports 0.8 * (0.25 + 0.375) = 0.5.
    auto source = import(
        files[i], package, 1.0, [&](double f) { progress(span * (done + f * share)); }, stop);
    if (!source) return std::unexpected(source.error());
    sources.push_back(std::move(*source));
    done += share;
  }
  return sources;
}

std::expected<std::vector<LineUp::Placed>, Failure> lineUp(const std::vector<fs::path>& files,
                                                           std::vector<Source>& sources, const EpisodePackage& package,
                                                           const Progress& progress, std::stop_token stop) {
  progress(0.8);
  std::vector<fs::path> copies;
  for (const Source& source : sources) {
    const auto path = package.file(source.file);
    // Leaving out an unresolved copy would shift the later ones against their placements, so the
    // whole step fails instead.
    if (!path) return std::unexpected(Failure{Failure::Kind::other});
    copies.push_back(*path);
  }
  auto lined = StudioAudio::lineUp(copies, stop);
  if (!lined) {
    if (lined.error().cancelled) return std::unexpected(Failure{Failure::Kind::cancelled});
    return std::unexpected(Failure{Failure::Kind::audio, lined.error().audio});
  }
  const auto& placed = lined->placed;
  std::vector<std::size_t> redo;
  // The speed error times the length is the drift at the end. Over 2,880,000 frames a speed of
  // 1.00001 drifts 28.8 frames and is redone, while 1.000005 drifts 14.4 and is kept.
  for (std::size_t i = 0; i < sources.size() && i < placed.size(); ++i)
    if (std::fabs(placed[i].speed - 1) * double(sources[i].frames) >= double(drift)) redo.push_back(i);
  for (std::size_t k = 0; k < redo.size(); ++k) {
    const std::size_t i = redo[k];
    const double m = double(redo.size());
    // The new copy is made from the original file, not from the first copy. Redoing shares the
    // last fifth of the progress: the second of two at half way reports 0.8 + 0.2 * 1.5 / 2 =
    // 0.95.
    auto again = import(
        files[i], package, placed[i].speed, [&](double f) { progress(0.8 + 0.2 * (double(k) + f) / m); }, stop);
    if (!again) return std::unexpected(again.error());
    // The first copy goes only once its replacement exists, and before the entry naming its files
    // is overwritten.
    removeFiles(sources[i], package);
    sources[i] = std::move(*again);
  }
  return placed;
}

std::expected<Episode, Failure> adding(const Episode& episode, const Source& source, std::size_t index,
                                       std::int64_t start) {
  // Edits are applied to a copy, so the caller's episode is untouched when one fails.
  Episode changed = episode;
  std::vector<const Track*> voices;
  for (const Track& track : changed.tracks)
    if (track.kind == Track::Kind::voice) voices.push_back(&track);
  EntityID track;
  const auto used = [&](const EntityID& id) {
    return std::any_of(changed.takes.begin(), changed.takes.end(), [&](const Take& t) { return t.track == id; });
  };
  // The voice is named after its file ("Ana.wav" gives "Ana"), unless its track has a name.
  const std::string named = fs::path(source.name).stem().string();
  // A track counts as free while no take refers to it. With one voice track, index 1 adds a
  // second; index 0 adds one too if that track already has a take.
  if (voices.size() > index && !used(voices[index]->id)) {
    // The id is copied out here because voices points into changed.tracks, and those pointers must
    // not be used once changed is replaced.
    track = voices[index]->id;
    if (voices[index]->name.empty() && !named.empty()) {
      Track renamed = *voices[index];
      renamed.name = named;
      auto set = changed.applying(Edit::setTrack(std::move(renamed)));
      if (!set) return std::unexpected(Failure{Failure::Kind::other});
      changed = std::move(*set);
    }
  } else {
    const auto count = std::int64_t(voices.size());
    // The fourth value cycles through 0 to 3 with the number of voice tracks, so a fifth one
    // starts again at 0.
    Track added{EntityID::make('t'), Track::Kind::voice, named, int(count % 4), 0, false, false};
    track = added.id;
    auto inserted = changed.applying(Edit::insertTrack(added, count));
    if (!inserted) return std::unexpected(Failure{Failure::Kind::other});
    changed = std::move(*inserted);
  }
  const Take take{EntityID::make('k'), source.id, track, start, 0, source.frames, std::nullopt};
  auto placed = changed.applying(Edit::insert({source}, {take}, {}));
  if (!placed) return std::unexpected(Failure{Failure::Kind::other});
  return std::move(*placed);
}

}  // namespace Corvane::BringFiles
