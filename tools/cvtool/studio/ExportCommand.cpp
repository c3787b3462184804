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
#include "StudioAudio/EpisodeExport.hpp"
#include "StudioAudio/StudioAudioTexts.hpp"
#include "VezuveVor/Edit.hpp"
#include "VezuveVor/Episode.hpp"
#include "VezuveVor/EpisodePackage.hpp"
#include "VezuveVor/Plan.hpp"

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

int exportPackage(const EpisodePackage& package, const std::string& show) {
  auto episode = package.read();
  if (!episode) {
    std::fprintf(stderr, "cvtool: %s\n", episode.error().description().c_str());
    return 1;
  }
  if (!episode->studioSoundWork().empty())
    std::fputs("cvtool: studio sound is not made here; the recordings play as recorded\n", stderr);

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

  const std::int64_t length = episode->compile({}).length;
  // No voice activity is known here, so music is not ducked under the voices.
  auto reports = exportEpisode(*episode, package, {}, files, {}, {}, {},
                               episodeTag(*episode, show, std::nullopt, std::nullopt, length));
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
