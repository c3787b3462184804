#pragma once

#include "EpisodeStatus.hpp"

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/Packaging.hpp"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <optional>

namespace Corvane {

// One row of the episode library, identified by its package folder. `length` is the mix's in
// frames at 48 kHz; `created` and `modified` are whole seconds since 1970 UTC.
struct LibrarySummary {
  QUrl url;
  QString title;
  std::int64_t created = 0;
  std::int64_t length = 0;
  bool hasAudio = false;
  EpisodeStatus status;
  std::optional<VezuveVor::CoverLook> cover;
  std::int64_t modified = 0;
  // The titles of the moments picked as clips, in the episode's order, and whether a scene video
  // has its reading recorded: what posts about the episode can be made of.
  QStringList clips;
  bool scene = false;

  // The row of an episode in the package at `url`, modified at `modified`.
  static LibrarySummary of(const VezuveVor::Episode& episode, QUrl url, std::int64_t modified);

  friend bool operator==(const LibrarySummary&, const LibrarySummary&) = default;
};

}  // namespace Corvane
