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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../Command.hpp"
#include "../CvtoolTexts.hpp"
#include "../PackageOpening.hpp"
#include "../SignalCancel.hpp"
#include "../TerminalProgress.hpp"
#include "../TagInputs.hpp"
#include "StudioAudio/import/MediaImport.hpp"
#include "StudioAudio/export/EpisodeExport.hpp"
#include "StudioAudio/StudioAudioTexts.hpp"
#include "StudioAudio/sound/SoundMaking.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/package/NewPackage.hpp"
#include "VezuveVor/package/RunFolders.hpp"
#include "VezuveVor/show/ID3Tag.hpp"
#include "VezuveVor/document/Packaging.hpp"
#include "VezuveVor/mix/Plan.hpp"

namespace export_command {

using namespace StudioAudio;
using namespace VezuveVor;
using cvtool::SignalCancel;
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

int usage(std::FILE* to = stderr) {
  std::fputs(usageText.data(), to);
  return to == stderr ? 2 : 0;
}

void say(std::string_view format, const char* first, const char* second = "") {
  std::fputs("cvtool: ", stderr);
  std::fprintf(stderr, format.data(), first, second);
  std::fputc('\n', stderr);
}

// The first `limit` bytes of UTF-8 text, less any character the limit would cut in two.
std::string cutToBytes(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// One path segment made of a user's title: "/", ":" and "\" become "-", at most 120 bytes.
std::string segment(std::string text, std::string_view fallback) {
  for (char& c : text)
    if (c == '/' || c == ':' || c == '\\' || c == '\0') c = '-';
  text = cutToBytes(std::move(text), 120);
  if (text.empty() || text == "." || text == ".." || text.front() == '.') return std::string(fallback);
  return text;
}

// Exports the package into its library's Exports folder; the folders it made go again when the
// export fails.
int exportPackage(const EpisodePackage& package, const TagOptions& tag, const SignalCancel& cancel) {
  const std::string& show = tag.show;
  auto episode = package.read();
  if (!episode) {
    say("%s: %s", package.url.c_str(), episode.error().description().c_str());
    return 1;
  }

  const fs::path library = fs::absolute(package.url).parent_path();
  const std::string title = segment(episode->title, "Episode");
  const fs::path folder = library / StudioAudio::Texts::exportsFolder / segment(show, "Show") / title;
  std::error_code made;
  auto madeFolders = cvtool::makeFolders(folder);
  if (!madeFolders) {
    fs::create_directories(folder, made);
    say(cvtool::texts::cannotMake, folder.c_str(), made.message().c_str());
    return 1;
  }
  std::vector<ExportFile> files;
  for (ExportFormat format : {ExportFormat::wav, ExportFormat::m4a, ExportFormat::mp3})
    files.push_back({folder / (title + "." + std::string(fileExtension(format))), format});

  const std::int64_t length = episode->compile({}).length;
  std::expected<std::vector<ExportReport>, ExportError> reports;
  // Work files an interrupted run left in the sound folder go before the voices are made.
  SoundMaking::removeLeftovers(package);
  {
    cvtool::TerminalProgress shown(cvtool::texts::exporting);
    // No voice activity is known here, so music is not ducked under the voices.
    reports = exportEpisode(
        *episode, package, {}, files, [&](const ExportProgress& p) { shown.show(p.done); }, cancel.token(),
        episodeTag(*episode, show, tag.number, tag.cover, length));
  }
  if (!reports) {
    cvtool::removeEmpty(*madeFolders);
    if (reports.error().kind == ExportError::Kind::cancelled) {
      say("%s", cvtool::texts::exportCancelled.data());
      return 130;
    }
    say(cvtool::texts::exportFailed, reports.error().description().c_str());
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

// Whether every input can be read, before anything is made; says which cannot and why.
bool readable(const std::vector<fs::path>& inputs) {
  for (const auto& input : inputs) {
    int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a pipe would wait for a writer
    int error = fd < 0 ? errno : 0;
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) error = EISDIR;
    if (fd >= 0) ::close(fd);
    if (error != 0) {
      say(cvtool::texts::cannotRead, input.c_str(), std::generic_category().message(error).c_str());
      return false;
    }
  }
  return true;
}

// A new package made whole in the library's staging folder, exported from there and moved to
// its name only when the export succeeded: a failed or cancelled run leaves no package.
int newEpisode(const std::string& title, const fs::path& library, const std::vector<fs::path>& inputs,
               const std::vector<VezuveVor::Chapter>& chapters, const TagOptions& tag, const SignalCancel& cancel) {
  if (!readable(inputs)) return 1;
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  Episode episode = Episode::makeNew(title, now.count(), static_cast<int>(inputs.size()));
  auto madeLibrary = cvtool::makeFolders(library);
  if (!madeLibrary) {
    std::error_code made;
    fs::create_directories(library, made);
    say(cvtool::texts::cannotMake, library.c_str(), made.message().c_str());
    return 1;
  }
  RunFolders::sweepLibrary(library);
  const auto failed = [](int status) { return status; };
  // The staging folder is gone once this returns, so that the library's emptiness can be judged.
  const int status = [&]() -> int {
    auto staged =
        NewPackage::begin(library / (episode.id.value + "." + std::string(EpisodePackage::pathExtension)), episode);
    if (!staged) {
      say("%s: %s", library.c_str(), staged.error().description().c_str());
      return failed(1);
    }
    std::vector<Source> sources;
    std::vector<Take> takes;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      std::optional<ImportError> importFailure;
      {
        cvtool::TerminalProgress shown(cvtool::texts::importing);
        auto source = importAudio(
            inputs[i], staged->staged(), Source::Kind::recording, std::nullopt, 1.0, false,
            [&](double f) { shown.show(f); }, cancel.token());
        if (source) {
          takes.push_back(
              Take{EntityID::make('k'), source->id, episode.tracks[i].id, 0, 0, source->frames, std::nullopt});
          sources.push_back(*source);
        } else {
          importFailure = source.error();
        }
      }
      if (importFailure) {
        if (importFailure->kind == ImportError::Kind::cancelled) {
          say("%s", cvtool::texts::exportCancelled.data());
          return failed(130);
        }
        say(cvtool::texts::cannotImport, inputs[i].c_str(), importFailure->description().c_str());
        return failed(1);
      }
    }
    auto placed = episode.applying(Edit::insert(sources, takes, {}));
    if (!placed) {
      say("%s", cvtool::texts::notPlaced.data());
      return failed(1);
    }
    placed->packaging.chapters = chapters;
    if (auto written = staged->staged().write(*placed); !written) {
      say("%s: %s", staged->staged().url.c_str(), written.error().description().c_str());
      return failed(1);
    }
    if (int exported = exportPackage(staged->staged(), tag, cancel); exported != 0) return failed(exported);
    auto package = staged->place();
    if (!package) {
      say("%s: %s", library.c_str(), package.error().description().c_str());
      return failed(1);
    }
    std::printf("%s\n", package->url.c_str());
    return 0;
  }();
  if (status != 0) cvtool::removeEmpty(*madeLibrary);
  return status;
}

int run(std::span<const std::string> args) {
  std::vector<std::string> rest;
  TagOptions tag;
  std::optional<fs::path> cover;
  std::vector<VezuveVor::Chapter> chapters;
  for (const auto& arg : args)
    if (arg == "--help" || arg == "-h") return usage(stdout);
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
  if (rest[0] != "new") {
    auto package = cvtool::openPackage(rest[0]);
    if (!package) return 1;
    const SignalCancel cancel;
    return exportPackage(*package, tag, cancel);
  }
  const SignalCancel cancel;
  return newEpisode(rest[1], cvtool::namedFolder(rest[2]), std::vector<fs::path>(rest.begin() + 3, rest.end()),
                    chapters, tag, cancel);
}

CommandRegistration reg{Command{"export",
                                "export PACKAGE [--show NAME] [--number N] [--cover FILE]\n"
                                "export new TITLE LIBRARY FILE... [--show NAME] [--number N] [--cover FILE]"
                                " [--chapter SECONDS:TITLE]...",
                                &run}};

}  // namespace
}  // namespace export_command
