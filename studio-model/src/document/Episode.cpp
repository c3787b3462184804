#include "VezuveVor/document/Episode.hpp"

#include <algorithm>

namespace VezuveVor {

Episode Episode::init(EntityID id, std::string title, std::int64_t created, std::vector<Track> tracks) {
  Episode episode{};
  episode.format = currentFormat;
  episode.id = std::move(id);
  episode.title = std::move(title);
  episode.created = created;
  episode.tracks = std::move(tracks);
  episode.release = Release{std::nullopt, false, Release::Look::waveform};
  return episode;
}

Episode Episode::makeNew(std::string title, std::int64_t created, int voices) {
  int count = std::max(voices, 1);
  std::vector<Track> tracks;
  tracks.reserve(static_cast<std::size_t>(count) + 2);
  for (int i = 0; i < count; ++i) {
    tracks.push_back(Track{EntityID::make('t'), Track::Kind::voice, "", i % 4, 0, false, false});
  }
  tracks.push_back(Track{EntityID::make('t'), Track::Kind::music, "", 4, 0, false, false});
  tracks.push_back(Track{EntityID::make('t'), Track::Kind::sound, "", 5, 0, false, false});
  Episode episode = init(EntityID::make('e'), std::move(title), created, std::move(tracks));
  episode.sound = StudioSound::standard();
  return episode;
}

namespace {
template <class List>
auto findById(List& list, const EntityID& id) -> decltype(&list.front()) {
  for (auto& element : list) {
    if (element.id == id) return &element;
  }
  return nullptr;
}
}  // namespace

const Source* Episode::source(const EntityID& id) const { return findById(sources, id); }
const Take* Episode::take(const EntityID& id) const { return findById(takes, id); }
const Track* Episode::track(const EntityID& id) const { return findById(tracks, id); }
const Clip* Episode::clip(const EntityID& id) const { return findById(clips, id); }
Source* Episode::source(const EntityID& id) { return findById(sources, id); }
Take* Episode::take(const EntityID& id) { return findById(takes, id); }
Track* Episode::track(const EntityID& id) { return findById(tracks, id); }
Clip* Episode::clip(const EntityID& id) { return findById(clips, id); }

std::int64_t Episode::nextTakeStart() const {
  std::int64_t a = 0;
  bool any = false;
  for (const auto& take : takes) {
    std::int64_t end = take.start + take.to;
    if (!any || end > a) a = end;
    any = true;
  }
  std::int64_t b = cuts.empty() ? 0 : cuts.back().end;
  return std::max(a, b);
}

}  // namespace VezuveVor
