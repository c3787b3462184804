#include "PlanRequest.hpp"

#include "PlanStageTexts.hpp"

#include "VezuveVor/words/ProducerClock.hpp"

namespace Corvane::PlanRequest {

std::string rehearsal(const VezuveVor::Part& part, std::int64_t number, const Rehearsal::Heard& heard,
                      std::int64_t planned) {
  namespace T = PlanStageTexts;
  const auto& reading = heard.reading;
  std::string out = T::rehearsedOpen;
  out += T::partNumber + std::to_string(number);
  if (!part.title.empty()) out += T::titledOpen + part.title + T::titledClose;
  out += T::ranFor + VezuveVor::ProducerClock::text(reading.length);
  if (const auto pace = reading.wordsPerMinute()) out += T::atPace + std::to_string(*pace) + T::wordsAMinute;
  out += T::sentenceEnd;
  if (planned >= 1) out += T::readsAloudIn + VezuveVor::ProducerClock::text(planned) + T::sentenceEnd;
  if (reading.crutch)
    out += T::saidCrutch + *reading.crutch + T::crutchTimes + std::to_string(reading.crutchCount) + T::times;
  out += T::heardOpen + heard.said + T::heardClose;
  return out;
}

}  // namespace Corvane::PlanRequest
