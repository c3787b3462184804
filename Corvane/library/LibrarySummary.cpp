/*
 * Reduces an episode document to one library row, passing the package's url and modification time
 * through as given.
 */
#include "LibrarySummary.hpp"

namespace Corvane {

LibrarySummary LibrarySummary::of(const VezuveVor::Episode& episode, QUrl url, std::int64_t modified) {
  QStringList clips;
  for (const auto& moment : episode.moments)
    if (moment.picked) clips.append(QString::fromStdString(moment.title));
  // Positional: the values must follow the order in which LibrarySummary declares its fields.
  return {std::move(url),           QString::fromStdString(episode.title),
          episode.created,          episode.playLength(),
          !episode.sources.empty(), EpisodeStatus(episode),
          episode.packaging.cover,  modified,
          std::move(clips),         episode.scene && episode.scene->voice};
}

}  // namespace Corvane
