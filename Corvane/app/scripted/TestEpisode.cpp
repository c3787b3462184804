/*
 * Builds a synthetic episode package once and hands back its path. make() creates the package
 * under a building name, imports a generated voice and the given sounds into it, lays out takes
 * and clips, applies a series of cuts, writes the document and only then renames the folder into
 * place. writeVoice() fills the temporary voice file from a generator with a fixed seed, so equal
 * lengths give equal samples. Positions are fractions of `length`, so the layout scales with it;
 * the examples below take an hour, 172,800,000 frames at 48000 a second. Every failure comes back
 * as a short text.
 */
#include "TestEpisode.hpp"

#include "AudioCore/FileWriter.hpp"
#include "StudioAudio/import/MediaImport.hpp"
#include "StudioAudio/StudioAudioTexts.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QDir>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <map>
#include <numbers>
#include <stdio.h>
#include <sys/stat.h>
#include <vector>

namespace Corvane::TestEpisode {

namespace fs = std::filesystem;
using namespace VezuveVor;

namespace {

constexpr char packageName[] = "Test episode.corvane";
// Lies in the same folder as the finished package, since a rename cannot cross file systems.
constexpr char buildingName[] = ".Test episode.corvane.building";

std::string describe(const DocumentError& error) {
  switch (error.kind) {
    case DocumentError::Kind::newerFormat:
      return "document newer format " + std::to_string(error.format);
    case DocumentError::Kind::damaged:
      return "document damaged " + error.text;
    case DocumentError::Kind::io:
      return "document io errno " + std::to_string(error.errorNumber);
    case DocumentError::Kind::outside:
      return "document outside " + error.text;
  }
  return "document";
}

std::string describe(const EditError& error) {
  return error.kind == EditError::Kind::breaksRule ? "edit " + error.text : "edit refused";
}

// The generator of the synthetic voice: xorshift64 from a fixed seed, draws in [0, 1).
struct Draws {
  // Must not be zero: shifts and exclusive-ors of zero stay zero, and every draw would be 0.
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  double next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Keeps the top 53 bits, as many as a double holds exactly, so the largest draw is 1 - 2^-53
    // and never 1.
    return double(state >> 11) * 0x1.0p-53;
  }
};

// A private temporary folder (0700) for the voice file while the package is built.
std::expected<fs::path, std::string> privateFolder() {
  // mkdtemp writes the chosen name over the X's, so the string must be modifiable and holds the
  // real path afterwards.
  std::string pattern = (fs::path(QDir::tempPath().toStdString()) / "corvane-test-voice-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return std::unexpected("voice folder errno " + std::to_string(errno));
  return fs::path(pattern);
}

}  // namespace

// Each frame is in one of three states: in a pause, starting a phrase, or inside a syllable. The
// counters live outside the block loop, so a pause or syllable runs on across blocks. The order of
// the draws is part of the result: an extra one changes all that follows.
std::expected<void, std::string> writeVoice(const fs::path& file, std::int64_t frames) {
  auto opened = AudioCore::FileWriter::open(file, AudioCore::FileWriter::Kind::Wav(), 1);
  if (!opened) return std::unexpected("voice " + std::string(StudioAudio::Texts::words(opened.error())));
  auto& writer = *opened;
  std::vector<float> buffer(48000, 0.0f);
  Draws draws;
  std::int64_t pause = 0, syllableLeft = 0, syllables = 0, length = 1;
  double pitch = 110, formant = 400, phase = 0, noise = 0, slow = 0;
  std::int64_t written = 0;
  while (written < frames) {
    // The last block may be short: 100000 frames are written as 48000, 48000 and 4000.
    const std::int64_t n = std::min<std::int64_t>(frames - written, 48000);
    for (std::int64_t i = 0; i < n; ++i) {
      if (pause > 0) {
        // A faint noise within 0.0002 of zero, rather than digital silence.
        buffer[std::size_t(i)] = float((draws.next() - 0.5) * 0.0004);
        --pause;
        continue;
      }
      if (syllableLeft == 0 && syllables == 0) {
        // A new phrase: its length, the pause before it and its pitch. This frame keeps what the
        // buffer holds.
        const double r1 = draws.next(), r2 = draws.next(), r3 = draws.next(), r4 = draws.next();
        // 6 to 19 syllables, as the draw stays below 1.
        syllables = std::int64_t(r1 * 14) + 6;
        // One phrase in ten or so may follow a long pause, of 0.3 to 3.3 s; the others wait 0.3 to
        // 1.2 s.
        const double m = r3 < 0.1 ? 3.0 : 0.9;
        pause = std::int64_t((r2 * m + 0.3) * 48000);
        pitch = r4 * 110 + 110;
        continue;
      }
      if (syllableLeft == 0) {
        --syllables;
        // 0.12 to 0.26 s, thus at least 5760 frames, so the division by `length` below is never by
        // zero.
        length = std::int64_t((draws.next() * 0.14 + 0.12) * 48000);
        formant = draws.next() * 2200 + 400;
        syllableLeft = length;
      }
      // Rises from 0 at the syllable's start to 1 at its middle and falls back. The angle stays
      // below pi, so the value is not negative and the power of 1.5 is defined.
      const double e = std::sin((1.0 - double(syllableLeft) / double(length)) * std::numbers::pi);
      const double amplitude = std::pow(e, 1.5);
      const double a = std::exp(-2 * std::numbers::pi * formant / 48000.0);
      // The phase is accumulated rather than computed from the time, so a changing pitch bends the
      // tone without a jump. The pitch rises by up to 4% in mid-syllable.
      phase += 2 * std::numbers::pi * pitch * (1 + 0.04 * e) / 48000.0;
      const double tone = std::sin(phase);
      // A one-pole low-pass over white noise with its corner at `formant`; at 400 Hz each frame
      // moves about 5% of the way. Subtracting the slower follower `slow` then takes out the
      // lowest part.
      noise = noise + (1 - a) * ((2 * draws.next() - 1) - noise);
      slow = slow + 0.05 * (noise - slow);
      buffer[std::size_t(i)] = float((0.25 * tone + 0.9 * (noise - slow)) * amplitude * 0.55);
      --syllableLeft;
    }
    if (auto done = writer.write(buffer.data(), n); !done)
      return std::unexpected("voice " + std::string(StudioAudio::Texts::words(done.error())));
    written += n;
  }
  // Closing can fail too, and is checked so that an incomplete file is not reported as written.
  if (auto closed = writer.close(); !closed)
    return std::unexpected("voice " + std::string(StudioAudio::Texts::words(closed.error())));
  return {};
}

std::expected<fs::path, std::string> make(const fs::path& folder, const QList<SoundLibrary::Sound>& sounds,
                                          std::int64_t length) {
  const fs::path final = folder / packageName;
  // A readable package is returned as it is, even if `sounds` or `length` differ from those it was
  // built with.
  if (EpisodePackage{final}.read()) return final;
  std::error_code ignored;
  std::error_code made;
  fs::create_directories(folder, made);
  if (made) return std::unexpected("folder " + made.message());
  // A build cut short before is no test episode: it goes, as does an unreadable package.
  const fs::path building = folder / buildingName;
  // An error return further down can leave this folder behind as well; the next call clears it
  // here.
  fs::remove_all(building, ignored);
  fs::remove_all(final, ignored);

  // The order counts: the clips below reach the music track by index 3 and the sound track by
  // index 4.
  const std::vector<std::pair<Track::Kind, int>> kinds{
      {Track::Kind::voice, 0}, {Track::Kind::voice, 1}, {Track::Kind::voice, 2}, {Track::Kind::music, 4}, {Track::Kind::sound, 5}};
  std::vector<Track> tracks;
  for (const auto& [kind, color] : kinds) tracks.push_back({EntityID::make('t'), kind, "", color, 0, false, false});
  Episode episode = Episode::init(EntityID::make('e'), "Test episode", 1767225600, tracks);
  auto created = EpisodePackage::create(building, episode);
  if (!created) return std::unexpected(describe(created.error()));
  const EpisodePackage package = *created;

  auto voiceFolder = privateFolder();
  if (!voiceFolder) return std::unexpected(voiceFolder.error());
  // The voice goes on every way out.
  struct Removal {
    fs::path folder;
    ~Removal() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } removal{*voiceFolder};
  const fs::path voiceFile =
      *voiceFolder / ("corvane-test-voice-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + ".wav");
  // O_EXCL makes the call fail if the name exists already, and 0600 limits the file to its owner;
  // writeVoice then opens it by its path.
  const int file = ::open(voiceFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (file < 0) return std::unexpected("voice file errno " + std::to_string(errno));
  ::close(file);
  if (auto written = writeVoice(voiceFile, length); !written) return std::unexpected(written.error());

  auto voice = StudioAudio::importAudio(voiceFile, package, Source::Kind::imported, "talk.wav", 1.0, false);
  if (!voice) return std::unexpected("import " + voice.error().description());
  std::map<StarterSound::Case, Source> bySound;
  for (const SoundLibrary::Sound& sound : sounds) {
    auto imported = StudioAudio::importAudio(sound.file.toStdString(), package, Source::Kind::library,
                                             std::string(sound.starter.rawValue()), 1.0, false);
    if (!imported) return std::unexpected("import " + imported.error().description());
    // If two sounds share a starter, the later import replaces the earlier one as the source the
    // clips use.
    bySound.insert_or_assign(sound.starter.value(), *imported);
  }

  const std::int64_t segment = length / 8;
  std::vector<Take> takes;
  int v = 0;
  for (const Track& track : episode.tracks) {
    if (track.kind != Track::Kind::voice) continue;
    for (int k = 0; k < 8; ++k) {
      // As 3 and 8 share no factor, each track uses all eight segments once: the first takes 0, 3,
      // 6, 1, 4, 7, 2, 5. The tracks start at 0, 5 and 2, so no two have the same segment in the
      // same slot.
      const std::int64_t s = (5 * v + 3 * k) % 8;
      const std::int64_t from = s * segment;
      // The shift is the slot's start less the segment's: on the first track slot 1 holds segment
      // 3, shifted by -2 segments.
      takes.push_back({EntityID::make('k'), voice->id, track.id, std::int64_t(k) * segment - from, from, from + segment,
                       std::nullopt});
    }
    ++v;
  }
  std::vector<Clip> clips;
  // Gives a clip over the whole source at position 0, for the caller to adjust, or none when that
  // sound was not imported; the loops below then skip it.
  const auto clip = [&bySound](StarterSound::Case sound, const EntityID& track) -> std::optional<Clip> {
    const auto found = bySound.find(sound);
    if (found == bySound.end()) return std::nullopt;
    return Clip{EntityID::make('c'), found->second.id, track, 0, found->second.frames, Anchor::raw(0, 0), std::nullopt,
                false, std::nullopt, std::nullopt, 0, {}, Fade::none, Fade::none, 0};
  };
  const StarterSound::Case beds[] = {StarterSound::sundayLoop, StarterSound::warmRoomTone};
  for (int j = 0; j < 4; ++j) {
    auto made = clip(beds[j % 2], episode.tracks[3].id);
    if (!made) continue;
    // Four beds lie end to end, a quarter of the length each, alternating between two sounds. Each
    // loops to fill its quarter; in an hour it fades in over 1.5 s and out over 3 s.
    made->anchor = Anchor::raw(std::int64_t(j) * (length / 4), 0);
    made->loop = true;
    made->length = length / 4;
    made->fadeIn = {length / 2400, Curve::linear, 0, 0};
    made->fadeOut = {length / 1200, Curve::linear, 0, 0};
    made->duck = -1200;
    clips.push_back(*made);
  }
  const StarterSound::Case effects[] = {StarterSound::softWhoosh, StarterSound::riser, StarterSound::softSting,
                                        StarterSound::pageTurn};
  for (int i = 0; i < 12; ++i) {
    auto made = clip(effects[i % 4], episode.tracks[4].id);
    if (!made) continue;
    // In an hour the first effect comes at 30 s and the others every 300 s, up to 3330 s; each of
    // the four sounds is used three times.
    made->anchor = Anchor::raw(length / 120 + std::int64_t(i) * (length / 12), 0);
    clips.push_back(*made);
  }
  std::vector<Source> sources{*voice};
  std::vector<Source> library;
  for (const auto& [sound, source] : bySound) library.push_back(source);
  // The map yields the sources in the order of its keys; they are put in order of name here,
  // behind the voice.
  std::stable_sort(library.begin(), library.end(), [](const Source& a, const Source& b) { return a.name < b.name; });
  sources.insert(sources.end(), library.begin(), library.end());

  // Sources, takes and clips go in as one edit, so the takes and clips arrive together with the
  // sources they refer to.
  auto placed = episode.applying(Edit::insert(sources, takes, clips));
  if (!placed) return std::unexpected(describe(placed.error()));
  episode = std::move(*placed);
  for (int j = 0; j < 20; ++j) {
    // In an hour the cuts start at 60 s and then every 180 s, with lengths of 0.5, 1, 1.5 and 2 s
    // in turn. Each is applied to the result of the one before.
    const std::int64_t start = length / 60 + std::int64_t(j) * (length / 20);
    auto cut = episode.applying(Edit::cut({start, start + (length / 7200) * (1 + j % 4)}));
    if (!cut) return std::unexpected(describe(cut.error()));
    episode = std::move(*cut);
  }
  if (auto written = package.write(episode); !written) return std::unexpected(describe(written.error()));
  // Whole, in its place, or not at all; never over a package made meanwhile.
  if (::renameat2(AT_FDCWD, building.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) != 0) {
    // Saved at once, because the removal and the read below may overwrite errno.
    const int error = errno;
    fs::remove_all(building, ignored);
    // Another build may have put its package there first; if that one can be read, it serves as
    // the result.
    if (EpisodePackage{final}.read()) return final;
    return std::unexpected("move errno " + std::to_string(error));
  }
  return final;
}

}  // namespace Corvane::TestEpisode
