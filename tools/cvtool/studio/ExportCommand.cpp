// cvtool export: an episode package, or new recordings brought into a new episode, exported as
// WAV, M4A and MP3 into the library's Exports folder, arranged by show and episode.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../Command.hpp"
#include "StudioAudio/MediaImport.hpp"
#include "StudioAudio/MixExport.hpp"
#include "StudioAudio/SourceSet.hpp"
#include "StudioAudio/StudioAudioTexts.hpp"
#include "VezuveVor/Edit.hpp"
#include "VezuveVor/Episode.hpp"
#include "VezuveVor/EpisodePackage.hpp"
#include "VezuveVor/Levels.hpp"
#include "VezuveVor/TimeMap.hpp"

using namespace StudioAudio;
using namespace VezuveVor;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view usageText =
    "usage: cvtool export PACKAGE [--show NAME]\n"
    "       cvtool export new TITLE LIBRARY FILE... [--show NAME]\n"
    "  LIBRARY is the library folder (for example HOME/Music/Corvane); each FILE becomes a voice source on its\n"
    "  own voice track from the start. Files go to LIBRARY/Exports/SHOW/TITLE/.\n";

int usage() {
  std::fputs(usageText.data(), stderr);
  return 2;
}

// One path segment made of a user's title: "/", ":" and "\" become "-", at most 120 bytes.
std::string segment(std::string text, std::string_view fallback) {
  for (char& c : text)
    if (c == '/' || c == ':' || c == '\\' || c == '\0') c = '-';
  if (text.size() > 120) text.resize(120);
  if (text.empty() || text == "." || text == ".." || text.front() == '.') return std::string(fallback);
  return text;
}

// The episode's takes as laid on their tracks, at the tracks' levels, with short edge fades.
// Stands in for the model's mix plan, which is not in the model yet: cuts, clips and ducking are
// not heard here.
AudioCore::Arrangement takeArrangement(const Episode& episode, const std::vector<std::uint32_t>& slots) {
  AudioCore::Arrangement arrangement;
  TimeMap map(episode.cuts);
  for (const Take& take : episode.takes) {
    std::size_t source = 0, track = 0;
    while (source < episode.sources.size() && episode.sources[source].id != take.source) ++source;
    while (track < episode.tracks.size() && episode.tracks[track].id != take.track) ++track;
    if (source == episode.sources.size() || track == episode.tracks.size() || take.to <= take.from) continue;
    const Track& lane = episode.tracks[track];
    cv_segment s{};
    s.source = slots[source];
    s.track = static_cast<std::uint32_t>(track);
    s.start = map.edited(take.start + take.from);
    s.length = take.to - take.from;
    s.source_start = take.from;
    s.fade_in = s.fade_out = std::min<std::int64_t>(240, s.length / 2);
    s.gain = lane.muted ? 0.0f : static_cast<float>(VezuveVor::gain(lane.level));
    arrangement.segments.push_back(s);
    arrangement.length = std::max(arrangement.length, s.start + s.length);
  }
  return arrangement;
}

int exportPackage(const EpisodePackage& package, const std::string& show) {
  auto episode = package.read();
  if (!episode) {
    std::fprintf(stderr, "cvtool: %s\n", episode.error().description().c_str());
    return 1;
  }
  SourceSet check;
  const auto missing = check.sync(*episode, package);
  for (const Take& take : episode->takes)
    for (const auto& id : missing)
      if (take.source == id) {
        std::fprintf(stderr, "cvtool: export failed: %s\n", ExportError::missing(id).description().c_str());
        return 1;
      }
  if (!episode->studioSoundWork().empty())
    std::fputs("cvtool: studio sound is not made here; the recordings play as recorded\n", stderr);

  const AudioCore::Arrangement arrangement = takeArrangement(*episode, check.slots(*episode));
  MixSource mix{arrangement.length, [&]() {
                  auto set = std::make_shared<SourceSet>();
                  set->sync(*episode, package);
                  return std::make_unique<AudioCore::Renderer>(set->sources(),
                                                               takeArrangement(*episode, set->slots(*episode)));
                }};

  const fs::path library = fs::absolute(package.url).parent_path();
  const std::string title = segment(episode->title, "Episode");
  const fs::path folder = library / Texts::exportsFolder / segment(show, "Show") / title;
  std::error_code made;
  fs::create_directories(folder, made);
  if (made) {
    std::fprintf(stderr, "cvtool: cannot make %s: %s\n", folder.c_str(), made.message().c_str());
    return 1;
  }
  std::vector<ExportFile> files;
  for (ExportFormat format : {ExportFormat::wav, ExportFormat::m4a, ExportFormat::mp3})
    files.push_back({folder / (title + "." + std::string(fileExtension(format))), format});

  ID3Tag tag{episode->title, show, std::nullopt, std::nullopt, {}};
  const auto chapters = episode->chapters();
  auto ms = [](std::int64_t frame) {
    const double value = std::round(static_cast<double>(std::max<std::int64_t>(frame, 0)) / 48.0);
    return value < 4294967295.0 ? static_cast<std::uint32_t>(value) : std::uint32_t{4294967295u};
  };
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    const std::int64_t end = i + 1 < chapters.size() ? chapters[i + 1].at : mix.length;
    tag.chapters.push_back({chapters[i].title, ms(chapters[i].at), ms(end)});
  }

  const ExportTarget target = !episode->sound           ? ExportTarget{-16.0}
                              : episode->sound->loudness ? ExportTarget{episode->sound->target / 100.0}
                                                         : ExportTarget{};
  auto reports = exportMix(mix, target, files, {}, {}, 0, tag);
  if (!reports) {
    std::fprintf(stderr, "cvtool: export failed: %s\n", reports.error().description().c_str());
    return 1;
  }
  for (const auto& r : *reports)
    std::printf("%s  %.2f LUFS  %.2f dBTP  %d pass%s\n", r.file.c_str(), r.loudness.integrated, r.loudness.truePeak,
                r.passes, r.passes == 1 ? "" : "es");
  return 0;
}

int newEpisode(const std::string& title, const fs::path& library, const std::vector<fs::path>& inputs,
               const std::string& show) {
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  Episode episode = Episode::makeNew(title, now.count(), static_cast<int>(inputs.size()));
  std::error_code made;
  fs::create_directories(library, made);
  auto package = EpisodePackage::create(library / (episode.id.value + "." + std::string(EpisodePackage::pathExtension)),
                                        episode);
  if (!package) {
    std::fprintf(stderr, "cvtool: %s\n", package.error().description().c_str());
    return 1;
  }
  std::vector<Source> sources;
  std::vector<Take> takes;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    auto source = importAudio(inputs[i], *package, Source::Kind::recording, std::nullopt, 1.0, false);
    if (!source) {
      std::fprintf(stderr, "cvtool: cannot import %s: %s\n", inputs[i].c_str(), source.error().description().c_str());
      return 1;
    }
    takes.push_back(Take{EntityID::make('k'), source->id, episode.tracks[i].id, 0, 0, source->frames, std::nullopt});
    sources.push_back(*source);
  }
  auto placed = episode.applying(Edit::insert(sources, takes, {}));
  if (!placed) {
    std::fputs("cvtool: the recordings could not be placed in the episode\n", stderr);
    return 1;
  }
  if (auto written = package->write(*placed); !written) {
    std::fprintf(stderr, "cvtool: %s\n", written.error().description().c_str());
    return 1;
  }
  std::printf("%s\n", package->url.c_str());
  return exportPackage(*package, show);
}

int run(std::span<const std::string> args) {
  std::vector<std::string> rest;
  std::string show = "Corvane";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--show") {
      if (i + 1 == args.size()) return usage();
      show = args[++i];
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() == 1 && rest[0] != "new") return exportPackage(EpisodePackage{rest[0]}, show);
  if (rest.size() >= 4 && rest[0] == "new")
    return newEpisode(rest[1], rest[2], std::vector<fs::path>(rest.begin() + 3, rest.end()), show);
  return usage();
}

CommandRegistration reg{Command{"export", "export PACKAGE [--show NAME]\nexport new TITLE LIBRARY FILE... [--show NAME]",
                                &run}};

}  // namespace
