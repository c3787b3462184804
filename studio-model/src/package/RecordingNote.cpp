/*
 * Turns a recording note into a JSON object with a "source" and a "take" record and back, failing
 * if the value is no object or either record cannot be read.
 */
#include "VezuveVor/package/RecordingNote.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

nlohmann::json RecordingNote::toJson() const { return Json{{"source", source.toJson()}, {"take", take.toJson()}}; }

std::expected<RecordingNote, std::string> RecordingNote::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(source, record<Source>(*checked, "source"));
  VEZUVEVOR_TRY(take, record<Take>(*checked, "take"));
  return RecordingNote{std::move(source), std::move(take)};
}

}  // namespace VezuveVor
