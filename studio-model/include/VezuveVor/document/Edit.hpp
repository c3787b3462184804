#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "VezuveVor/document/Clip.hpp"
#include "VezuveVor/time/Cut.hpp"
#include "VezuveVor/base/EntityID.hpp"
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

// One change to an episode, performed by Episode::applying on a copy. Never written to a file.
struct Edit {
  struct Rename {
    std::string title;
    bool operator==(const Rename&) const = default;
  };
  struct Insert {
    std::vector<Source> sources;
    std::vector<Take> takes;
    std::vector<Clip> clips;
    bool operator==(const Insert&) const = default;
  };
  struct SetTake {
    Take take;
    bool operator==(const SetTake&) const = default;
  };
  struct SetClip {
    Clip clip;
    bool operator==(const SetClip&) const = default;
  };
  struct Remove {
    std::vector<EntityID> takes;
    std::vector<EntityID> clips;
    bool operator==(const Remove&) const = default;
  };
  struct SplitTake {
    EntityID take;
    std::int64_t at;  // a frame of the take's source
    EntityID newID;
    bool operator==(const SplitTake&) const = default;
  };
  struct SplitClip {
    EntityID clip;
    std::int64_t at;  // an offset from the clip's start
    EntityID newID;
    bool operator==(const SplitClip&) const = default;
  };
  struct MakeRoom {
    std::int64_t at;
    std::int64_t frames;
    std::map<EntityID, EntityID> splits;  // take across `at` -> id of its second half
    bool operator==(const MakeRoom&) const = default;
  };
  struct AddCut {
    Cut cut;
    bool operator==(const AddCut&) const = default;
  };
  struct Uncut {
    Cut cut;
    bool operator==(const Uncut&) const = default;
  };
  struct SetTrack {
    Track track;
    bool operator==(const SetTrack&) const = default;
  };
  struct InsertTrack {
    Track track;
    std::int64_t at;  // index
    bool operator==(const InsertTrack&) const = default;
  };
  struct RemoveTrack {
    EntityID track;
    bool operator==(const RemoveTrack&) const = default;
  };
  struct SetRundown {
    Rundown rundown;
    bool operator==(const SetRundown&) const = default;
  };
  struct AddMark {
    Mark mark;
    bool operator==(const AddMark&) const = default;
  };
  struct Unmark {
    EntityID mark;
    bool operator==(const Unmark&) const = default;
  };
  struct SetLanguage {
    std::string language;
    bool operator==(const SetLanguage&) const = default;
  };
  struct SetSound {
    std::optional<StudioSound> sound;
    bool operator==(const SetSound&) const = default;
  };
  struct SetPackaging {
    Packaging packaging;
    bool operator==(const SetPackaging&) const = default;
  };
  struct SetMoments {
    std::vector<Moment> moments;
    bool operator==(const SetMoments&) const = default;
  };
  struct SetRelease {
    Release release;
    bool operator==(const SetRelease&) const = default;
  };
  struct SetResearch {
    std::optional<Research> research;
    bool operator==(const SetResearch&) const = default;
  };
  struct SetScene {
    std::optional<SceneVideo> scene;
    bool operator==(const SetScene&) const = default;
  };
  struct Batch {
    std::vector<Edit> edits;
    bool operator==(const Batch& other) const;
  };

  // The 24 kinds, in their order.
  enum class Kind {
    rename,
    insert,
    setTake,
    setClip,
    remove,
    splitTake,
    splitClip,
    makeRoom,
    cut,
    uncut,
    setTrack,
    insertTrack,
    removeTrack,
    setRundown,
    mark,
    unmark,
    setLanguage,
    setSound,
    setPackaging,
    setMoments,
    setRelease,
    setResearch,
    setScene,
    batch
  };

  std::variant<Rename, Insert, SetTake, SetClip, Remove, SplitTake, SplitClip, MakeRoom, AddCut, Uncut, SetTrack,
               InsertTrack, RemoveTrack, SetRundown, AddMark, Unmark, SetLanguage, SetSound, SetPackaging, SetMoments,
               SetRelease, SetResearch, SetScene, Batch>
      value;

  Kind kind() const { return static_cast<Kind>(value.index()); }

  static Edit rename(std::string title) { return {Rename{std::move(title)}}; }
  static Edit insert(std::vector<Source> sources, std::vector<Take> takes, std::vector<Clip> clips) {
    return {Insert{std::move(sources), std::move(takes), std::move(clips)}};
  }
  static Edit setTake(Take take) { return {SetTake{std::move(take)}}; }
  static Edit setClip(Clip clip) { return {SetClip{std::move(clip)}}; }
  static Edit remove(std::vector<EntityID> takes, std::vector<EntityID> clips) {
    return {Remove{std::move(takes), std::move(clips)}};
  }
  static Edit splitTake(EntityID take, std::int64_t at, EntityID newID) {
    return {SplitTake{std::move(take), at, std::move(newID)}};
  }
  static Edit splitClip(EntityID clip, std::int64_t at, EntityID newID) {
    return {SplitClip{std::move(clip), at, std::move(newID)}};
  }
  static Edit makeRoom(std::int64_t at, std::int64_t frames, std::map<EntityID, EntityID> splits) {
    return {MakeRoom{at, frames, std::move(splits)}};
  }
  static Edit cut(Cut cut) { return {AddCut{cut}}; }
  static Edit uncut(Cut cut) { return {Uncut{cut}}; }
  static Edit setTrack(Track track) { return {SetTrack{std::move(track)}}; }
  static Edit insertTrack(Track track, std::int64_t at) { return {InsertTrack{std::move(track), at}}; }
  static Edit removeTrack(EntityID track) { return {RemoveTrack{std::move(track)}}; }
  static Edit setRundown(Rundown rundown) { return {SetRundown{std::move(rundown)}}; }
  static Edit mark(Mark mark) { return {AddMark{std::move(mark)}}; }
  static Edit unmark(EntityID mark) { return {Unmark{std::move(mark)}}; }
  static Edit setLanguage(std::string language) { return {SetLanguage{std::move(language)}}; }
  static Edit setSound(std::optional<StudioSound> sound) { return {SetSound{std::move(sound)}}; }
  static Edit setPackaging(Packaging packaging) { return {SetPackaging{std::move(packaging)}}; }
  static Edit setMoments(std::vector<Moment> moments) { return {SetMoments{std::move(moments)}}; }
  static Edit setRelease(Release release) { return {SetRelease{std::move(release)}}; }
  static Edit setResearch(std::optional<Research> research) { return {SetResearch{std::move(research)}}; }
  static Edit setScene(std::optional<SceneVideo> scene) { return {SetScene{std::move(scene)}}; }
  static Edit batch(std::vector<Edit> edits) { return {Batch{std::move(edits)}}; }

  bool operator==(const Edit&) const = default;
};

inline bool Edit::Batch::operator==(const Batch& other) const { return edits == other.edits; }

}  // namespace VezuveVor
