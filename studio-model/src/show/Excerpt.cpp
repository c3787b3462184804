/*
 * Narrows an episode to a span by applying one batch of edits, with the given episode left
 * unchanged.
 */
#include "VezuveVor/show/Excerpt.hpp"

#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"

namespace VezuveVor {

std::expected<Episode, EditError> excerpt(const Episode& episode, RawRange span) {
  std::vector<Edit> edits;
  std::vector<EntityID> pinned;
  for (const Clip& clip : episode.clips) {
    auto kind = clip.anchor.kind();
    // Clips tied to the start or end are removed, not carried into the excerpt.
    if (kind == Anchor::Kind::start || kind == Anchor::Kind::end) pinned.push_back(clip.id);
  }
  if (!pinned.empty()) edits.push_back(Edit::remove({}, std::move(pinned)));
  // A span from zero has nothing before it to cut.
  if (span.start > 0) edits.push_back(Edit::cut(Cut{0, span.start}));
  edits.push_back(Edit::cut(Cut{span.end, timeLimit}));
  return episode.applying(Edit::batch(std::move(edits)));
}

}  // namespace VezuveVor
