/*
 * Turns an Episode into an immutable snapshot and back, reusing storage from a neighbouring
 * snapshot wherever the content is equal. Lists are held as short shared runs, so a small edit to
 * a long list makes only the runs around the change anew. The constructor passes each list or
 * record to Runs::make or share together with the neighbour's counterpart, and episode() copies
 * everything out into a plain Episode. Shared data is const behind shared_ptr, so neither snapshot
 * can change what the other holds.
 */
#include "VezuveVor/document/EpisodeSnapshot.hpp"

#include <algorithm>
#include <type_traits>

namespace VezuveVor {

namespace {

// Equality is by value, so an equal but separately built record still ends up on the neighbour's
// pointer. A null neighbour or an empty pointer leads to a fresh copy.
template <class T>
std::shared_ptr<const T> share(const T& value, const std::shared_ptr<const T>* neighbour) {
  if (neighbour != nullptr && *neighbour && **neighbour == value) return *neighbour;
  return std::make_shared<const T>(value);
}

constexpr std::size_t runLength = 16;

// Cuts the half-open range [from, to) into runs of at most runLength; with from equal to to it
// adds nothing.
template <class T>
void appendRuns(std::vector<std::shared_ptr<const std::vector<T>>>& runs, const std::vector<T>& list, std::size_t from,
                std::size_t to) {
  while (from < to) {
    std::size_t end = std::min(to, from + runLength);
    runs.push_back(std::make_shared<const std::vector<T>>(list.begin() + static_cast<std::ptrdiff_t>(from),
                                                          list.begin() + static_cast<std::ptrdiff_t>(end)));
    from = end;
  }
}

}  // namespace

// With 40 elements in runs of 16, 16 and 8 and a change at index 20, prefix is 20 and suffix is
// 19. Run 0 is shared, the short last run is given up, and elements 16 to 39 are built again as
// runs of 16 and 8.
template <class T>
EpisodeSnapshot::Runs<T> EpisodeSnapshot::Runs<T>::make(const std::vector<T>& list, const Runs* neighbour) {
  auto result = std::make_shared<Data>();
  result->size = list.size();
  const Data* old = neighbour != nullptr ? neighbour->data.get() : nullptr;
  if (old == nullptr || old->size == 0 || list.empty()) {
    appendRuns(result->runs, list, 0, list.size());
    return Runs{std::move(result)};
  }
  // Pointers give the old elements an index without copying them; the neighbour's runs keep them
  // alive during the comparison.
  std::vector<const T*> elements;
  elements.reserve(old->size);
  for (const auto& run : old->runs) {
    for (const auto& element : *run) elements.push_back(&element);
  }
  const std::size_t most = std::min(elements.size(), list.size());
  std::size_t prefix = 0;
  while (prefix < most && *elements[prefix] == list[prefix]) ++prefix;
  // Nothing differs, so the whole Data is shared, not just its runs.
  if (prefix == elements.size() && prefix == list.size()) return *neighbour;
  std::size_t suffix = 0;
  // The bound most - prefix keeps the two common ends from overlapping when equal elements repeat:
  // from [a, a] to [a, a, a] the prefix is 2 and the suffix 0.
  while (suffix < most - prefix && *elements[elements.size() - 1 - suffix] == list[list.size() - 1 - suffix]) {
    ++suffix;
  }

  // Runs of the neighbour wholly inside the common beginning, then wholly inside the common end.
  std::size_t shared = 0;
  std::size_t first = 0;
  while (first < old->runs.size() && shared + old->runs[first]->size() <= prefix) {
    result->runs.push_back(old->runs[first]);
    shared += old->runs[first]->size();
    ++first;
  }
  // A short run next to the change is made again with it, so short runs do not pile up.
  if (first > 0 && old->runs[first - 1]->size() < runLength) {
    --first;
    shared -= old->runs[first]->size();
    result->runs.pop_back();
  }
  std::size_t last = old->runs.size();
  std::size_t tail = 0;
  while (last > first && tail + old->runs[last - 1]->size() <= suffix) {
    tail += old->runs[last - 1]->size();
    --last;
  }
  if (last < old->runs.size() && old->runs[last]->size() < runLength) {
    tail -= old->runs[last]->size();
    ++last;
  }
  // Here shared counts the elements covered by kept front runs and tail those covered by kept end
  // runs, so this fills exactly the gap between them.
  appendRuns(result->runs, list, shared, list.size() - tail);
  for (std::size_t i = last; i < old->runs.size(); ++i) result->runs.push_back(old->runs[i]);
  return Runs{std::move(result)};
}

template <class T>
std::vector<T> EpisodeSnapshot::Runs<T>::list() const {
  std::vector<T> result;
  result.reserve(data->size);
  for (const auto& run : data->runs) result.insert(result.end(), run->begin(), run->end());
  return result;
}

// The decltype operands are never evaluated, so front() only names the element type and an empty
// list is no problem.
EpisodeSnapshot::EpisodeSnapshot(const Episode& e, const EpisodeSnapshot* n)
    : format_(e.format),
      id_(e.id),
      title_(e.title),
      created_(e.created),
      sources_(Runs<std::decay_t<decltype(e.sources.front())>>::make(e.sources, n ? &n->sources_ : nullptr)),
      takes_(Runs<std::decay_t<decltype(e.takes.front())>>::make(e.takes, n ? &n->takes_ : nullptr)),
      tracks_(Runs<std::decay_t<decltype(e.tracks.front())>>::make(e.tracks, n ? &n->tracks_ : nullptr)),
      clips_(Runs<std::decay_t<decltype(e.clips.front())>>::make(e.clips, n ? &n->clips_ : nullptr)),
      cuts_(Runs<std::decay_t<decltype(e.cuts.front())>>::make(e.cuts, n ? &n->cuts_ : nullptr)),
      rundown_(share(e.rundown, n ? &n->rundown_ : nullptr)),
      marks_(Runs<std::decay_t<decltype(e.marks.front())>>::make(e.marks, n ? &n->marks_ : nullptr)),
      language_(e.language),
      sound_(share(e.sound, n ? &n->sound_ : nullptr)),
      packaging_(share(e.packaging, n ? &n->packaging_ : nullptr)),
      moments_(Runs<std::decay_t<decltype(e.moments.front())>>::make(e.moments, n ? &n->moments_ : nullptr)),
      release_(e.release),
      research_(share(e.research, n ? &n->research_ : nullptr)),
      scene_(share(e.scene, n ? &n->scene_ : nullptr)) {}

Episode EpisodeSnapshot::episode() const {
  // The values are positional and must follow the order of Episode's members.
  return Episode{format_,        id_,           title_,          created_,  sources_.list(), takes_.list(),
                 tracks_.list(), clips_.list(), cuts_.list(),    *rundown_, marks_.list(),   language_,
                 *sound_,        *packaging_,   moments_.list(), release_,  *research_,      *scene_};
}

}  // namespace VezuveVor
