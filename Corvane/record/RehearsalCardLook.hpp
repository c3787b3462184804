#pragma once

#include "ProducerRehearsal.hpp"

#include <QString>

namespace Corvane {

// What the rehearsal card of a Producer conversation reads: the rehearsed part and how it went.
struct RehearsalCardLook {
  QString title;   // "Rehearsal · Intro", "Rehearsal · Part 3"
  QString detail;  // "4:32 · 142 words a minute · “um” 7 times", each fact when known

  static RehearsalCardLook of(const ProducerRehearsal& rehearsal);
  bool operator==(const RehearsalCardLook&) const = default;
};

}  // namespace Corvane
