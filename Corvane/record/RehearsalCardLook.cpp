/*
 * Converts a rehearsal's title and detail from UTF-8 into the card's QStrings.
 */
#include "RehearsalCardLook.hpp"

namespace Corvane {

RehearsalCardLook RehearsalCardLook::of(const ProducerRehearsal& rehearsal) {
  return {QString::fromStdString(rehearsal.title()), QString::fromStdString(rehearsal.detail())};
}

}  // namespace Corvane
