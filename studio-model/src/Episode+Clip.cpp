/*
 * Narrows an episode to one span by applying a single batch of edits.
 */
#include "VezuveVor/Edit.hpp"
#include "VezuveVor/Episode.hpp"

namespace VezuveVor {

std::expected<Episode, EditError> Episode::clip(RawRange span) const {
  std::vector<Edit> edits;
  std::vector<EntityID> pinned;
  for (const Clip& clip : clips) {
    auto kind = clip.anchor.kind();
    if (kind == Anchor::Kind::start || kind == Anchor::Kind::end) pinned.push_back(clip.id);
  }
  if (!pinned.empty()) edits.push_back(Edit::remove({}, std::move(pinned)));
  // A span of 100 to 500 gives the cuts 0 to 100 and 500 to timeLimit; a span from 0 needs no
  // leading cut.
  if (span.start > 0) edits.push_back(Edit::cut(Cut{0, span.start}));
  edits.push_back(Edit::cut(Cut{span.end, timeLimit}));
  return applying(Edit::batch(std::move(edits)));
}

} // namespace VezuveVor
