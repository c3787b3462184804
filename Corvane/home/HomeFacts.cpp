/*
 * Looks through a few episode packages and their output folders and turns what lies there into
 * dated facts, plus the episode with the newest clip videos. For each place, read asks
 * transcribedFact about the package, splits the .mp4 files of the movies folder into clips and the
 * scene video, and totals the host folder. Modification times date the facts, and nothing is kept
 * between calls. Once the places are done, old facts are dropped, the rest sorted and the list cut
 * short.
 */
#include "HomeFacts.hpp"

#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/words/Cleanup.hpp"
#include "VezuveVor/words/Spoken.hpp"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace Corvane {

namespace {

// A regular file directly in a folder, with its size and modification time (0 when unknown).
struct FoundFile {
  fs::path path;
  std::int64_t bytes = 0;
  std::int64_t at = 0;
};

// The regular files directly in the folder, hidden ones too; none when it cannot be listed.
std::vector<FoundFile> regularFiles(const QString& folder) {
  std::vector<FoundFile> found;
  std::error_code error;
  fs::directory_iterator entries(folder.toStdString(), error);
  if (error) return found;
  for (const fs::directory_entry& entry : entries) {
    // Symbolic links are followed, as a file manager shows them; broken ones are skipped.
    struct stat status {};
    if (::stat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    found.push_back({entry.path(), static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec)});
  }
  return found;
}

std::int64_t newestOf(const std::vector<FoundFile>& files) {
  std::int64_t at = 0;
  for (const auto& file : files) at = std::max(at, file.at);
  return at;
}

std::int64_t bytesOf(const std::vector<FoundFile>& files) {
  std::int64_t sum = 0;
  for (const auto& file : files) sum += file.bytes;
  return sum;
}

std::optional<HomeFacts::Item> transcribedFact(const HomeFacts::Place& place, const VezuveVor::Episode& episode,
                                           const VezuveVor::EpisodePackage& package) {
  // Transcribed once every source a take uses has its words stored, and no hearing of the episode
  // is under way (here, or on the transcript service): a job cut short by a quit, or one hearing
  // the words again, has not transcribed the episode yet.
  std::vector<VezuveVor::EntityID> sources;
  // Sources no take uses are left out, so with three sources and takes from two of them, two
  // transcripts are enough.
  for (const auto& source : episode.sources)
    if (std::ranges::any_of(episode.takes, [&source](const auto& take) { return take.source == source.id; }))
      sources.push_back(source.id);
  // Without the empty test, an episode with no takes would pass the count check below as 0 equal
  // to 0 and be reported as transcribed.
  if (sources.empty() || package.hearsHere()) return std::nullopt;
  if (std::ranges::any_of(sources, [&package](const auto& id) { return package.pendingTranscript(id).has_value(); }))
    return std::nullopt;
  VezuveVor::Transcripts transcripts;
  for (auto& [source, transcript] : package.readTranscripts(sources)) transcripts.emplace(source, std::move(transcript));
  if (transcripts.size() != sources.size()) return std::nullopt;
  // Dated by the newest of their files.
  std::int64_t at = 0;
  // A transcript that has no path or fails stat adds nothing to the date; if none gives a time, at
  // stays 0 and read drops the fact as too old.
  for (const auto& id : sources) {
    struct stat status {};
    if (const auto path = package.transcript(id); path && ::stat(path->c_str(), &status) == 0)
      at = std::max(at, static_cast<std::int64_t>(status.st_mtim.tv_sec));
  }
  const VezuveVor::Spoken spoken(episode, transcripts);
  const VezuveVor::Cleanup cleanup(spoken, episode);
  return HomeFacts::Item{place.url, place.number,
                         HomeFacts::Item::Transcribed{place.length, static_cast<std::int64_t>(cleanup.cuts().size())},
                         at};
}

// A clip's name: the file's name without its extension, cut before the last " (" (the size).
QString clipName(const fs::path& file) {
  // "Intro (square).mp4" and "Intro (tall).mp4" both become "Intro", and "Part (two) (tall).mp4"
  // becomes "Part (two)"; a name without " (" stays whole.
  QString name = QString::fromStdString(file.stem().string());
  if (const auto size = name.lastIndexOf(QStringLiteral(" (")); size >= 0) name.truncate(size);
  return name;
}

}  // namespace

// The values are part of the text but the time is not: a third clip changes the id, while files
// rewritten with the same count and total size keep it.
QString HomeFacts::Item::id() const {
  const QString kindText = std::visit(
      [](const auto& kind) -> QString {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, Transcribed>)
          return QStringLiteral("transcribed(length: %1, cuts: %2)").arg(kind.length).arg(kind.cuts);
        else if constexpr (std::is_same_v<Kind, Clips>)
          return QStringLiteral("clips(count: %1, bytes: %2)").arg(kind.count).arg(kind.bytes);
        else if constexpr (std::is_same_v<Kind, Scene>)
          return QStringLiteral("scene(seconds: %1)").arg(kind.seconds);
        else
          return QStringLiteral("hostFolder(bytes: %1)").arg(kind.bytes);
      },
      kind);
  return url.path() + u'#' + kindText;
}

HomeFacts HomeFacts::read(const std::vector<Place>& places, std::int64_t now) {
  HomeFacts facts;
  std::vector<Item> items;
  std::int64_t bestClips = 0;
  for (std::size_t i = 0; i < places.size() && i < mostPlaces; ++i) {
    const Place& place = places[i];
    const VezuveVor::EpisodePackage package{place.url.toLocalFile().toStdString()};
    const auto episode = package.read();
    if (episode)
      if (auto fact = transcribedFact(place, *episode, package)) items.push_back(std::move(*fact));

    std::vector<FoundFile> videos = regularFiles(place.movies);
    std::erase_if(videos, [](const FoundFile& file) { return file.path.extension() != ".mp4"; });
    std::vector<FoundFile> clipFiles;
    std::optional<FoundFile> scene;
    for (const auto& video : videos) {
      if (QString::fromStdString(video.path.filename().string()) == place.sceneFile)
        scene = video;
      else
        clipFiles.push_back(video);
    }
    if (!clipFiles.empty()) {
      // Names count once, bytes count per file: two sizes of one clip at 5 MB each give a count of
      // 1 and 10 MB.
      std::set<QString> names;
      for (const auto& file : clipFiles) names.insert(clipName(file.path));
      const auto count = static_cast<std::int64_t>(names.size());
      const std::int64_t at = newestOf(clipFiles);
      items.push_back({place.url, place.number, Item::Clips{count, bytesOf(clipFiles)}, at});
      // Chosen before the age filter and the cut to mostItems, so clips older than the window
      // still count here. On equal times the earlier place stays.
      if (at > bestClips) {
        facts.clips = Clips{place.url, place.number, count};
        bestClips = at;
      }
    }
    if (scene) {
      std::int64_t seconds = 0;
      // Adding half of 48,000 rounds to the nearest second: 71,999 frames give 1, 72,000 give 2.
      // Without a voice take the length stays 0.
      if (episode && episode->scene && episode->scene->voice)
        seconds = (episode->scene->voice->source.frames + 24'000) / 48'000;
      items.push_back({place.url, place.number, Item::Scene{seconds}, scene->at});
    }
    const std::vector<FoundFile> host = regularFiles(place.host);
    if (!host.empty()) items.push_back({place.url, place.number, Item::HostFolder{bytesOf(host)}, newestOf(host)});
  }

  // A fact exactly 1,209,600 seconds old is already dropped; one dated after now has a negative
  // age and stays.
  std::erase_if(items, [now](const Item& item) { return now - item.at >= window; });
  // Facts with equal times keep the order they were added in: by place, then transcript, clips,
  // scene, host folder.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.at > b.at; });
  if (items.size() > mostItems) items.erase(items.begin() + mostItems, items.end());
  facts.items = std::move(items);
  return facts;
}

}  // namespace Corvane
