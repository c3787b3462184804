#pragma once
#include <memory>

#include "VezuveVor/Episode.hpp"

namespace VezuveVor {

// An episode kept for undo. Its lists and records are held behind shared, immutable pointers,
// so that snapshots taken one edit apart share every part that the edit left unchanged.
class EpisodeSnapshot {
public:
  // A snapshot of `episode` that reuses the parts it has in common with `neighbour`.
  EpisodeSnapshot(const Episode& episode, const EpisodeSnapshot* neighbour);

  Episode episode() const;

private:
  template <class T>
  using Part = std::shared_ptr<const T>;

  std::int64_t format_;
  EntityID id_;
  std::string title_;
  std::int64_t created_;
  Part<std::vector<Source>> sources_;
  Part<std::vector<Take>> takes_;
  Part<std::vector<Track>> tracks_;
  Part<std::vector<Clip>> clips_;
  Part<std::vector<Cut>> cuts_;
  Part<Rundown> rundown_;
  Part<std::vector<Mark>> marks_;
  std::string language_;
  Part<std::optional<StudioSound>> sound_;
  Part<Packaging> packaging_;
  Part<std::vector<Moment>> moments_;
  Release release_;
  Part<std::optional<Research>> research_;
  Part<std::optional<SceneVideo>> scene_;
};

} // namespace VezuveVor
