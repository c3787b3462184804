#pragma once
#include <functional>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "VezuveVor/document/Anchor.hpp"
#include "VezuveVor/document/Clip.hpp"
#include "VezuveVor/time/Cut.hpp"
#include "VezuveVor/document/EditError.hpp"
#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Fade.hpp"
#include "VezuveVor/time/FrameRange.hpp"
#include "VezuveVor/time/Frames.hpp"
#include "VezuveVor/document/LevelPoint.hpp"
#include "VezuveVor/base/Levels.hpp"
#include "VezuveVor/document/Mark.hpp"
#include "VezuveVor/document/Moment.hpp"
#include "VezuveVor/document/Packaging.hpp"
#include "VezuveVor/document/Release.hpp"
#include "VezuveVor/document/Research.hpp"
#include "VezuveVor/document/Rundown.hpp"
#include "VezuveVor/document/SceneVideo.hpp"
#include "VezuveVor/document/Source.hpp"
#include "VezuveVor/document/StudioSound.hpp"
#include "VezuveVor/document/Take.hpp"
#include "VezuveVor/document/Track.hpp"

namespace VezuveVor {

struct Edit;
struct Plan;

// The episode: one plain value, saved as "episode.json". Changed only through edits.
struct Episode {
  static constexpr std::int64_t currentFormat = 10;

  std::int64_t format;
  EntityID id;  // prefix e
  std::string title;
  std::int64_t created;  // whole seconds since 1970 UTC
  std::vector<Source> sources;
  std::vector<Take> takes;
  std::vector<Track> tracks;
  std::vector<Clip> clips;
  std::vector<Cut> cuts;  // ascending, non-empty, apart, none before 0
  Rundown rundown;
  std::vector<Mark> marks;
  std::string language;
  std::optional<StudioSound> sound;
  Packaging packaging;
  std::vector<Moment> moments;
  Release release;
  std::optional<Research> research;
  std::optional<SceneVideo> scene;

  // The given identity and tracks; every other field at its default (no studio sound).
  static Episode init(EntityID id, std::string title, std::int64_t created, std::vector<Track> tracks);
  // A new episode: max(voices, 1) voice tracks, a music and a sound track, standard studio sound.
  static Episode makeNew(std::string title, std::int64_t created, int voices);

  // First element with the identifier, or nullptr.
  const Source* source(const EntityID& id) const;
  const Take* take(const EntityID& id) const;
  const Track* track(const EntityID& id) const;
  const Clip* clip(const EntityID& id) const;
  Source* source(const EntityID& id);
  Take* take(const EntityID& id);
  Track* track(const EntityID& id);
  Clip* clip(const EntityID& id);

  // The raw frame at which the next recorded take begins.
  std::int64_t nextTakeStart() const;

  // The rules on the rundown, the marks and the language. `ids` holds the identifiers of the
  // episode's other elements; every part, point and mark identifier is added to it.
  std::vector<std::string> rundownProblems(std::unordered_set<EntityID>& ids) const;
  // The same rules with `claim` in place of the set: it takes an identifier and says whether it
  // was new. The episode's own check claims views of its identifiers, without copying them.
  std::vector<std::string> rundownProblems(const std::function<bool(const EntityID&)>& claim) const;
  // (source id, track id) of each source's first take, in order of first appearance.
  std::vector<std::pair<EntityID, EntityID>> voiceSources() const;
  // The recordings that need a processed file, with the amounts to process them with.
  std::vector<std::pair<Source, StudioSound::Amounts>> studioSoundWork() const;

  // The shortest a take or clip can be trimmed to: 10 ms.
  static constexpr std::int64_t shortest = 480;

  // The edited copy of the episode, or why the edit was refused (nothing changed, a rule broken
  // with the first problem's text, an element missing, a value out of range).
  std::expected<Episode, EditError> applying(const Edit& edit) const;
  // Splits a take at a frame of its source, strictly between its from and to; the second half
  // gets `newID` and clips anchored at or after the frame follow it.
  std::expected<void, EditError> splitTake(const EntityID& take, std::int64_t at, const EntityID& newID);
  // The cuts that lie within the take's raw span and overlap no other take.
  std::vector<Cut> cutsOnlyIn(const Take& take) const;
  // Opens a gap of `frames` at raw frame `at`; takes across `at` are split with the ids in `splits`.
  std::expected<void, EditError> makeRoom(std::int64_t at, std::int64_t frames,
                                          const std::map<EntityID, EntityID>& splits);
  // An insert whose takes sit where they were recorded, as one batch that makes room at `at`,
  // inserts the takes there and cuts `over`; nothing for an edit that is no insert with takes.
  std::optional<Edit> placing(const Edit& edit, std::int64_t at, std::optional<Cut> over) const;

  // The chapters on the edited time line: the stored ones when there are any, otherwise one per
  // rundown part with takes; ascending, none at the same position, the first at 0.
  std::vector<Chapter> chapters() const;

  // The mix plan of the episode, given where somebody speaks in each source.
  Plan compile(const VoiceActivity& activity) const;
  // The length of that plan (which does not hang on where somebody speaks), without its segments.
  std::int64_t playLength() const;

  // Every way the episode breaks the model's rules, in the fixed order of the checks.
  std::vector<std::string> problems() const;
  // How many time values lie beyond timeLimit either side of 0.
  std::int64_t timesOutOfBounds() const;

  bool operator==(const Episode&) const = default;
};

}  // namespace VezuveVor
