#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Corvane {

// How far bringing recordings in as a new episode has come: what is brought, what is known of
// it so far, and the step it is at.
struct Bringing {
  enum class Step { copying, liningUp, done };

  QStringList names;              // the recordings' file names; never empty while it runs
  std::optional<double> seconds;  // the length, once known
  std::optional<double> rate;     // the sample rate in hertz, when the recordings share one
  std::optional<QString> origin;  // where they come from, when they share it
  double progress = 0;            // 0 to 1
  Step step = Step::copying;
  int notLinedUp = 0;  // with done: the files not lined up to the others

  friend bool operator==(const Bringing&, const Bringing&) = default;
};

}  // namespace Corvane
