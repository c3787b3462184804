/*
 * Makes the two lines shown for a rehearsal and stores its fields. The pace and the crutch are
 * optional: when absent they are left out of both the text and the JSON, while the other four
 * fields are written each time and required on reading.
 */
#include "ProducerRehearsal.hpp"

#include "RecordTexts.hpp"

#include "VezuveVor/words/ProducerClock.hpp"

namespace Corvane {

namespace JR = VezuveVor::JsonReader;

std::string ProducerRehearsal::title() const {
  if (!part.empty()) return std::string(RecordTexts::rehearsalOf) + part;
  return std::string(RecordTexts::rehearsalPart) + std::to_string(number);
}

std::string ProducerRehearsal::detail() const {
  std::string text = VezuveVor::ProducerClock::text(length);
  if (wordsPerMinute) {
    text += RecordTexts::dot;
    text += std::to_string(*wordsPerMinute);
    text += RecordTexts::wordsAMinute;
  }
  // The count is shown only together with its crutch; without one, `crutchCount` is stored but not
  // shown.
  if (crutch) {
    text += RecordTexts::dot;
    text += RecordTexts::openQuote;
    text += *crutch;
    text += RecordTexts::closeQuote;
    text += ' ';
    text += std::to_string(crutchCount);
    text += RecordTexts::times;
  }
  return text;
}

RecordCodec::Json ProducerRehearsal::toJson() const {
  RecordCodec::Json json = {{"part", part}, {"number", number}, {"length", length}, {"crutchCount", crutchCount}};
  if (wordsPerMinute) json["wordsPerMinute"] = *wordsPerMinute;
  if (crutch) json["crutch"] = *crutch;
  return json;
}

RecordCodec::Read<ProducerRehearsal> ProducerRehearsal::fromJson(const RecordCodec::Json& json) {
  VEZUVEVOR_TRY(object, JR::object(json));
  VEZUVEVOR_TRY(part, JR::string(*object, "part"));
  VEZUVEVOR_TRY(number, JR::int64(*object, "number"));
  VEZUVEVOR_TRY(length, JR::int64(*object, "length"));
  VEZUVEVOR_TRY(pace, JR::optionalInt64(*object, "wordsPerMinute"));
  VEZUVEVOR_TRY(crutch, JR::optionalString(*object, "crutch"));
  VEZUVEVOR_TRY(count, JR::int64(*object, "crutchCount"));
  // The values fill the fields in the order they are declared. Several are integers, so swapping
  // `number` and `length` would still compile.
  return ProducerRehearsal{std::move(part), number, length, pace, std::move(crutch), count};
}

}  // namespace Corvane
