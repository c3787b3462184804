#pragma once

#include "Brain.hpp"

#include <QString>

namespace Corvane {

// One brain as the settings page lists it: where it runs or what is missing, its icon, a short
// status and whether it can run now.
struct AgentsRow {
  Brain brain;
  QString detail;
  QString icon;
  QString status;
  bool ready = false;
  bool operator==(const AgentsRow&) const = default;
};

}  // namespace Corvane
