// cvtool export: an episode package, or new recordings brought into a new episode, exported as
// WAV, M4A and MP3 into the library's Exports folder, arranged by show and episode.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "../Command.hpp"
#include "../TagInputs.hpp"
#include "StudioAudio/MediaImport.hpp"
#include "StudioAudio/EpisodeExport.hpp"
#include "StudioAudio/StudioAudioTexts.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/show/ID3Tag.hpp"
#include "VezuveVor/document/Packaging.hpp"
#include "VezuveVor/mix/Plan.hpp"

using namespace StudioAudio;
using namespace VezuveVor;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view usageText =
    "usage: cvtool export PACKAGE [--show NAME] [--number N] [--cover FILE]\n"
    "       cvtool export new TITLE LIBRARY FILE... [--show NAME] [--number N] [--cover FILE]\n"
    "                                               [--chapter SECONDS:TITLE]...\n"
    "  LIBRARY is the library folder (for example HOME/Music/Corvane); each FILE becomes a voice source on its\n"
    "  own voice track from the start, and each --chapter a chapter of the new episode. Files go to\n"
    "  LIBRARY/Exports/SHOW/TITLE/. The MP3's tag carries the episode NUMBER and the cover picture FILE\n"
    "  (JPEG or PNG) when they are given.\n";

// What the MP3's tag takes besides the episode: show name, episode number, cover picture.
struct TagOptions {
  std::string show = "Corvane";
  std::optional<std::int64_t> number;
  std::optional<std::vector<std::uint8_t>> cover;
};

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

int exportPackage(const EpisodePackage& package, const TagOptions& tag) {
  const std::string& show = tag.show;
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
                               episodeTag(*episode, show, tag.number, tag.cover, length));
  if (!reports) {
    std::fprintf(stderr, "cvtool: export failed: %s\n", reports.error().description().c_str());
    return 1;
  }
  for (const auto& r : *reports)
    std::printf("%s  %.2f LUFS  %.2f dBTP  %d pass%s\n", r.file.c_str(), r.loudness.integrated, r.loudness.truePeak,
                r.passes, r.passes == 1 ? "" : "es");
  return 0;
}

// A chapter given as SECONDS:TITLE, SECONDS a decimal number from 0; none when it does not read.
std::optional<VezuveVor::Chapter> chapterOf(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
  double seconds = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + colon, seconds);
  if (error != std::errc() || end != text.data() + colon || !(seconds >= 0) || seconds > 1e7) return std::nullopt;
  return VezuveVor::Chapter{static_cast<std::int64_t>(std::llround(seconds * 48000.0)), text.substr(colon + 1)};
}

int newEpisode(const std::string& title, const fs::path& library, const std::vector<fs::path>& inputs,
               const std::vector<VezuveVor::Chapter>& chapters, const TagOptions& tag) {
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
  placed->packaging.chapters = chapters;
  if (auto written = package->write(*placed); !written) {
    std::fprintf(stderr, "cvtool: %s\n", written.error().description().c_str());
    return 1;
  }
  std::printf("%s\n", package->url.c_str());
  return exportPackage(*package, tag);
}

int run(std::span<const std::string> args) {
  std::vector<std::string> rest;
  TagOptions tag;
  std::optional<fs::path> cover;
  std::vector<VezuveVor::Chapter> chapters;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool valued = args[i] == "--show" || args[i] == "--number" || args[i] == "--cover" || args[i] == "--chapter";
    if (!valued) {
      rest.push_back(args[i]);
      continue;
    }
    if (i + 1 == args.size()) return usage();
    const std::string& value = args[++i];
    if (args[i - 1] == "--show") {
      tag.show = value;
    } else if (args[i - 1] == "--number") {
      tag.number = episodeNumber(value);
      if (!tag.number) {
        std::fprintf(stderr, "cvtool: the episode number must be a whole number from 0: %s\n", value.c_str());
        return 2;
      }
    } else if (args[i - 1] == "--chapter") {
      auto chapter = chapterOf(value);
      if (!chapter) {
        std::fprintf(stderr, "cvtool: a chapter is SECONDS:TITLE, SECONDS from 0: %s\n", value.c_str());
        return 2;
      }
      chapters.push_back(std::move(*chapter));
    } else {
      cover = value;
    }
  }
  const bool package = rest.size() == 1 && rest[0] != "new" && chapters.empty();
  if (!package && !(rest.size() >= 4 && rest[0] == "new")) return usage();
  if (cover) {
    auto picture = coverPicture(*cover);
    if (!picture) {
      std::fprintf(stderr, "cvtool: %s\n", picture.error().c_str());
      return 1;
    }
    tag.cover = std::move(*picture);
  }
  if (rest[0] != "new") return exportPackage(EpisodePackage{rest[0]}, tag);
  return newEpisode(rest[1], rest[2], std::vector<fs::path>(rest.begin() + 3, rest.end()), chapters, tag);
}

CommandRegistration reg{Command{"export",
                                "export PACKAGE [--show NAME] [--number N] [--cover FILE]\n"
                                "export new TITLE LIBRARY FILE... [--show NAME] [--number N] [--cover FILE]"
                                " [--chapter SECONDS:TITLE]...",
                                &run}};

}  // namespace
