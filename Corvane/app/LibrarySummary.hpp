#pragma once

#include "EpisodeStatus.hpp"

#include <QString>
#include <QUrl>

namespace Corvane {

// One row of the episode library: the package folder (also its identity), title and status.
struct LibrarySummary {
  QUrl url;
  QString title;
  EpisodeStatus status;
};

}  // namespace Corvane
