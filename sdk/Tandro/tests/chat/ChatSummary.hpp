/*
 * Flattens chat logs and chat states into plain JSON and compares them with expected JSON read
 * from a fixture directory. The overloads build on each other: a state's summary calls those of
 * its messages and responses, and a response's calls the naming of its parts. Rich values shrink
 * to a short prefixed name, an id or a null, which keeps fixtures small. The comparison walks both
 * trees together and leaves the path of the first mismatch for the test's message.
 */
#pragma once

#include "Tandro/Chat/ChatLog.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

// What chat tests compare: a log and a state written as small JSON summaries, and a match of an
// expected summary that names only what a case is about.
namespace Tandro::ChatTesting {

// Message keys can contain zero bytes, which would be unreadable in a fixture, so each becomes a
// colon. The key is taken by value, so the caller's copy is unchanged.
inline std::string readable(std::string key) {
  for (auto& byte : key)
    if (byte == '\0') byte = ':';
  return key;
}

// Keeps an absent text, written as null, apart from an empty one.
inline nlohmann::json orNull(const std::optional<std::string>& text) { return text ? nlohmann::json(*text) : nlohmann::json(); }

// Names a timeline entry by a prefix for its kind: m for a message, r for a response, g for a goal
// event and v for a voice event. The prefix keeps entries of different kinds with equal ids apart.
inline std::string entryName(const ChatLog::Entry& entry) {
  if (auto* message = std::get_if<ChatLog::MessageRef>(&entry.thing)) return "m:" + readable(message->key);
  if (auto* response = std::get_if<ChatLog::ResponseRef>(&entry.thing)) return "r:" + response->id;
  if (auto* goal = std::get_if<Shared<TDChat::GoalEvent>>(&entry.thing)) return "g:" + (*goal)->goalId + ":" + (*goal)->kind.rawValue;
  // The kinds before have been ruled out, so this must be a voice event. A new kind of entry needs
  // its own branch above, or std::get throws here.
  const auto& voice = std::get<Shared<TDChat::VoiceEvent>>(entry.thing);
  return "v:" + voice->voiceId + ":" + voice->status.rawValue;
}

inline nlohmann::json summary(const ChatLog& log) {
  nlohmann::json timeline = nlohmann::json::array();
  for (const auto& entry : log.order) {
    // Two plain values in braces make an array, so a row reads [name, at].
    nlohmann::json row{entryName(entry), entry.at};
    // Messages add a third element. Arrays are matched by length, so an expected message row needs
    // three values and the other rows two.
    if (std::holds_alternative<ChatLog::MessageRef>(entry.thing)) row.push_back(entry.began);
    timeline.push_back(row);
  }
  nlohmann::json answers = nlohmann::json::object();
  // Keyed by id in a JSON object, so an expected summary can name a single answer and ignore the
  // rest, and the order of the walk has no effect.
  log.answers.each([&](const std::string& id, const ChatLog::Answer& answer) {
    answers[id] = {{"text", answer.text.str()},
                   {"from", answer.from},
                   {"cut", answer.cut ? nlohmann::json(*answer.cut) : nlohmann::json()},
                   {"marks", answer.marks.keys()}};
  });
  return {{"timeline", timeline}, {"answers", answers}, {"folded", log.folded}};
}

// Text and thinking parts show their words, tools and agents just their ids.
inline nlohmann::json partName(const TDChat::Part& part) {
  if (auto* text = part.text()) return "text:" + text->str();
  if (auto* tool = part.tool()) return "tool:" + tool->callId;
  if (auto* agent = part.agent()) return "agent:" + agent->runId;
  // Reached when the part is none of the three above, so it must be a thinking part, because the
  // pointer is used unchecked.
  return "thinking:" + part.thinking()->text.str();
}

// The key of the message is not part of the summary. A missing id, author or responseId shows as
// null.
inline nlohmann::json summary(const TDChat::Message& message) {
  return {{"text", message.text.str()},   {"status", std::string(rawValue(message.status))},
          {"mine", message.mine},         {"delivery", message.delivery},
          {"responseId", orNull(message.responseId)}, {"id", orNull(message.id)},
          {"history", message.history},   {"kind", message.kind.rawValue},
          {"author", orNull(message.author)}};
}

// Nested values are reduced: a goal to its id, waiting to a yes or no. The error is null both when
// there is none and when it carries no message, so the two look alike to a fixture.
inline nlohmann::json summary(const TDChat::Response& response) {
  nlohmann::json parts = nlohmann::json::array();
  for (const auto& part : response.parts) parts.push_back(partName(part));
  nlohmann::json thinking = nlohmann::json::array();
  for (const auto& step : response.thinking) thinking.push_back(step->text.str());
  return {{"id", response.id},
          {"text", response.text.str()},
          {"status", response.status ? nlohmann::json(response.status->rawValue) : nlohmann::json()},
          {"end", response.end ? nlohmann::json(response.end->rawValue) : nlohmann::json()},
          {"mine", response.mine},
          {"startedBy", orNull(response.startedBy)},
          {"parentId", orNull(response.parentId)},
          {"agent", orNull(response.agent)},
          {"goal", response.goal ? nlohmann::json(response.goal->goalId) : nlohmann::json()},
          {"history", response.history},
          {"error", response.error && response.error->message ? nlohmann::json(*response.error->message) : nlohmann::json()},
          {"waiting", response.waiting.has_value()},
          {"parts", parts},
          {"thinking", thinking}};
}

// Puts the whole state in one object. Tools waiting for approval or output are listed by call id
// alone, in the order the state holds them.
inline nlohmann::json summary(const TDChat::State& state) {
  nlohmann::json items = nlohmann::json::array();
  for (const auto& item : state.items) items.push_back(item.id());
  nlohmann::json messages = nlohmann::json::array();
  for (const auto& message : state.messages) messages.push_back(summary(*message));
  nlohmann::json responses = nlohmann::json::array();
  for (const auto& response : state.responses) responses.push_back(summary(*response));
  nlohmann::json approvals = nlohmann::json::array();
  for (const auto& tool : state.waiting.approvals) approvals.push_back(tool->callId);
  nlohmann::json outputs = nlohmann::json::array();
  for (const auto& tool : state.waiting.outputs) outputs.push_back(tool->callId);
  nlohmann::json result{{"items", items},         {"messages", messages}, {"responses", responses},
                        {"approvals", approvals}, {"outputs", outputs}};
  // A part of the state that is absent is still written, as null. An expected null can therefore
  // match it, whereas a key that is not there would fail. The same holds for the goal, the fork
  // and the voice.
  result["turn"] = state.turn ? nlohmann::json{{"responseId", state.turn->responseId}, {"status", state.turn->status.rawValue}}
                              : nlohmann::json();
  result["goal"] = state.goal ? nlohmann::json{{"id", state.goal->id},
                                               {"objective", state.goal->objective},
                                               {"status", state.goal->status},
                                               {"stopCode", state.goal->stopCode},
                                               {"stopReason", state.goal->stopReason},
                                               {"events", state.goal->events.size()}}
                              : nlohmann::json();
  // A pair in an array, the chat id and then the message, not an object like its neighbours.
  result["forkedFrom"] = state.forkedFrom ? nlohmann::json{state.forkedFrom->chatId, state.forkedFrom->beforeMessage} : nlohmann::json();
  result["voice"] = state.voice ? nlohmann::json{{"id", state.voice->id}, {"status", state.voice->status.rawValue}, {"mine", state.voice->mine}}
                                : nlohmann::json();
  return result;
}

// Whether the actual summary says what the expected one names: objects by the keys the expected
// one has, arrays element by element, everything else equal.
inline bool matches(const nlohmann::json& expected, const nlohmann::json& actual, std::string& where) {
  // Keys that the actual object has beyond the expected ones are ignored, so an empty expected
  // object matches any object.
  if (expected.is_object()) {
    if (!actual.is_object()) return false;
    for (const auto& [key, value] : expected.items()) {
      // The contains check has to come first, because indexing a const JSON object with an absent
      // key is undefined. The path grows from the inside out as the calls return: text, then
      // 1.text, then messages.1.text. So where must be empty at the first call.
      if (!actual.contains(key) || !matches(value, actual[key], where)) {
        where = key + (where.empty() ? "" : "." + where);
        return false;
      }
    }
    return true;
  }
  if (expected.is_array()) {
    // Unlike objects, arrays must have equal length. On a mismatch of length or type the path is
    // not extended here, so it ends at the key that holds the array.
    if (!actual.is_array() || actual.size() != expected.size()) return false;
    for (std::size_t index = 0; index < expected.size(); ++index)
      if (!matches(expected[index], actual[index], where)) {
        where = std::to_string(index) + (where.empty() ? "" : "." + where);
        return false;
      }
    return true;
  }
  // Numbers compare by value, so an expected 1 equals an actual 1.0. An expected null matches
  // nothing but null.
  return expected == actual;
}

// The directory comes from a macro that the build has to define. A file that cannot be opened
// gives the parser no input, and it throws, so the test fails instead of comparing with an empty
// value.
inline nlohmann::json fixture(const std::string& name) {
  std::ifstream file(std::string(TANDRO_CHAT_FIXTURES) + "/" + name);
  return nlohmann::json::parse(file);
}

}  // namespace Tandro::ChatTesting
