/*
 * Turns an episode into a snapshot of immutable shared parts and back. Parts equal to those of a
 * neighbouring snapshot are shared with it, so a row of similar snapshots stores an unchanged part
 * once.
 */
#include "VezuveVor/EpisodeSnapshot.hpp"

namespace VezuveVor {

namespace {

// Equality is by value, so the comparison costs time in proportion to the part. Without a
// neighbour, or with a null pointer in it, a new copy is made.
template <class T>
std::shared_ptr<const T> share(const T& value, const std::shared_ptr<const T>* neighbour) {
  if (neighbour != nullptr && *neighbour && **neighbour == value) return *neighbour;
  return std::make_shared<const T>(value);
}

} // namespace

EpisodeSnapshot::EpisodeSnapshot(const Episode& e, const EpisodeSnapshot* n)
    : format_(e.format),
      id_(e.id),
      title_(e.title),
      created_(e.created),
      sources_(share(e.sources, n ? &n->sources_ : nullptr)),
      takes_(share(e.takes, n ? &n->takes_ : nullptr)),
      tracks_(share(e.tracks, n ? &n->tracks_ : nullptr)),
      clips_(share(e.clips, n ? &n->clips_ : nullptr)),
      cuts_(share(e.cuts, n ? &n->cuts_ : nullptr)),
      rundown_(share(e.rundown, n ? &n->rundown_ : nullptr)),
      marks_(share(e.marks, n ? &n->marks_ : nullptr)),
      language_(e.language),
      sound_(share(e.sound, n ? &n->sound_ : nullptr)),
      packaging_(share(e.packaging, n ? &n->packaging_ : nullptr)),
      moments_(share(e.moments, n ? &n->moments_ : nullptr)),
      release_(e.release),
      research_(share(e.research, n ? &n->research_ : nullptr)),
      scene_(share(e.scene, n ? &n->scene_ : nullptr)) {}

// The initialiser is positional: its order must follow the fields of Episode. The parts are copied
// out, so changing the result leaves the snapshot as it was.
Episode EpisodeSnapshot::episode() const {
  return Episode{format_, id_,       title_,   created_,    *sources_,   *takes_,   *tracks_,
                 *clips_, *cuts_,    *rundown_, *marks_,    language_,   *sound_,   *packaging_,
                 *moments_, release_, *research_, *scene_};
}

} // namespace VezuveVor
