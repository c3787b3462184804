#pragma once
// Interrupted takes: the recording notes a take leaves in its package until the episode
// holds it, found again, their audio and peaks repaired, and each placed by an insert edit.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/package/RecordingNote.hpp"

namespace StudioAudio {

struct Recovery {
  struct Found {
    VezuveVor::EntityID source;
    VezuveVor::Edit edit;
    bool operator==(const Found&) const = default;
  };

  struct Pending {
    // In note order; each edit was checked with the earlier ones applied: apply them in order.
    std::vector<Found> found;
    // Sources whose audio the repair refused; their notes stay for the next opening.
    std::vector<VezuveVor::EntityID> unreadable;
    // Sources the episode refused on their own track and on the first voice track; notes stay.
    std::vector<VezuveVor::EntityID> unplaced;
    // Note files (their names) whose id or files break the package's rules, for instance a
    // note from a package made elsewhere naming a file outside this one. Nothing is opened,
    // changed or removed for them.
    std::vector<std::string> refused;
    bool operator==(const Pending&) const = default;
  };

  // The package files of one note: its take and peaks, both checked to lie beneath the
  // package folder (a link may lead elsewhere inside it, never out).
  struct Files {
    std::filesystem::path audio;
    std::filesystem::path peaks;
  };

  // Notes done and notes in all; called on the thread that does the work.
  using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

  // Finds, repairs and places every note's take, changing files of the package but never
  // the episode. A stop ends the search before the next note; the notes not reached stay.
  static Pending pending(const VezuveVor::EpisodePackage& package, const VezuveVor::Episode& episode,
                         const Progress& progress = {}, std::stop_token stop = {});
  // The same on a thread of its own, so the caller and its episode stay free meanwhile.
  static std::future<Pending> find(VezuveVor::EpisodePackage package, VezuveVor::Episode episode,
                                   Progress progress = {}, std::stop_token stop = {});

  // Removes the note of that source; a missing note or a failed removal is ignored.
  static void finish(const VezuveVor::EntityID& source, const VezuveVor::EpisodePackage& package);
  // The take's insert edit, or, for a take of no frame, nothing after removing its audio,
  // peaks and note.
  static std::optional<VezuveVor::Edit> edit(const VezuveVor::RecordingNote& note, std::int64_t frames,
                                             const VezuveVor::EpisodePackage& package);
  static VezuveVor::Edit insert(const VezuveVor::RecordingNote& note, std::int64_t frames);
  // No edit: nothing; one: itself; more: one insert of all their sources and takes in order.
  static std::optional<VezuveVor::Edit> joined(const std::vector<VezuveVor::Edit>& edits);

  // The note's files when its id names it (file name "recording-" + id + ".json" when
  // `noteName` is given) and its take and peaks files keep to the package; else nothing.
  static std::optional<Files> files(const VezuveVor::RecordingNote& note, const VezuveVor::EpisodePackage& package,
                                    const std::optional<std::string>& noteName = std::nullopt);
};

}  // namespace StudioAudio
