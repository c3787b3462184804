#pragma once

#include "ClipsTab.hpp"
#include "PlanTab.hpp"
#include "Route.hpp"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace VezuveVor {
struct Episode;
}

namespace Corvane {

// Where the person is, as the Producer reads it: the route on show, the plan and clips tabs, and
// the shown episode's document and length (none and 0 without a shown episode), and how many
// episodes the show has. Computed afresh on every read.
struct ProducerPlace {
  Route route;
  PlanTab planTab = PlanTab::script;
  ClipsTab clipsTab = ClipsTab::moments;
  const VezuveVor::Episode* episode = nullptr;
  std::int64_t length = 0;  // frames of the edited episode
  std::int64_t episodes = 0;  // the show's episodes in the library

  // The sentence that opens every prompt, for the model: plain English.
  QString place() const;
  // The short line under the panel's header: empty on an episode's stage until its document is
  // read, since what the Producer sees there is not known yet.
  QString context() const;
  // Example requests that fit the place.
  QStringList suggestions() const;
};

}  // namespace Corvane
