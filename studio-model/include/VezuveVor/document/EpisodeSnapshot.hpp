#pragma once
#include <memory>

#include "VezuveVor/document/Episode.hpp"

namespace VezuveVor {

// An episode kept for undo. Its lists and records are held behind shared, immutable pointers,
// so that snapshots taken one edit apart share every part that the edit left unchanged.
class EpisodeSnapshot {
 public:
  // A snapshot of `episode` that reuses the parts it has in common with `neighbour`.
  EpisodeSnapshot(const Episode& episode, const EpisodeSnapshot* neighbour);

  Episode episode() const;

  // A list kept as shared runs of elements. A list made next to a neighbour shares the
  // neighbour's runs that lie wholly in the common beginning or the common end of the two.
  template <class T>
  struct Runs {
    struct Data {
      std::vector<std::shared_ptr<const std::vector<T>>> runs;
      std::size_t size = 0;
    };
    std::shared_ptr<const Data> data;  // shared whole while the list is unchanged

    static Runs make(const std::vector<T>& list, const Runs* neighbour);
    std::vector<T> list() const;
  };

 private:
  template <class T>
  using Part = std::shared_ptr<const T>;

  std::int64_t format_;
  EntityID id_;
  std::string title_;
  std::int64_t created_;
  Runs<Source> sources_;
  Runs<Take> takes_;
  Runs<Track> tracks_;
  Runs<Clip> clips_;
  Runs<Cut> cuts_;
  Part<Rundown> rundown_;
  Runs<Mark> marks_;
  std::string language_;
  Part<std::optional<StudioSound>> sound_;
  Part<Packaging> packaging_;
  Runs<Moment> moments_;
  Release release_;
  Part<std::optional<Research>> research_;
  Part<std::optional<SceneVideo>> scene_;
};

}  // namespace VezuveVor
