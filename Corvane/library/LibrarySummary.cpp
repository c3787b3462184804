#include "LibrarySummary.hpp"

namespace Corvane {

LibrarySummary LibrarySummary::of(const VezuveVor::Episode& episode, QUrl url, std::int64_t modified) {
  return {std::move(url),           QString::fromStdString(episode.title),
          episode.created,          episode.playLength(),
          !episode.sources.empty(), EpisodeStatus(episode),
          episode.packaging.cover,  modified};
}

}  // namespace Corvane
