/*
 * Decodes one JSON envelope into a typed ChatEvent, or into nothing when it cannot be used.
 * `decode` takes the type, the data object and the sequence number from the envelope, then hands a
 * Reader over the data to the builder for that type. A builder checks its required keys first and
 * gives up without them; other keys fall back to absent, empty or a default. Reader treats a value
 * of the wrong JSON type like a missing one, so a malformed optional key does not cost the whole
 * event.
 */
#include "Tandro/Chat/ChatEvent.hpp"

#include <cmath>
#include <limits>

namespace Tandro {
namespace {

using Tandry::JSONValue;
using Object = JSONValue::Object;

// Numbers at or beyond this magnitude do not fit a signed 64-bit integer for our purposes.
constexpr double wholeLimit = 9.2e18;
// The largest integer a double holds exactly: sequence numbers beyond it are not trusted.
constexpr double seqLimit = 9007199254740991.0;
constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();

// Reads keys of one "data" object by the wire's rules: a value of another JSON type is absent.
class Reader {
 public:
  // Keeps a reference, so the object must outlive the Reader. The Readers here are locals over
  // parts of the envelope being decoded.
  explicit Reader(const Object& object) : object_(object) {}

  // The pointer leads into the object itself. A key holding JSON null is still found, so `has` and
  // `any` see it while the typed readers report it as absent.
  const JSONValue* value(const char* key) const {
    auto found = object_.find(key);
    return found == object_.end() ? nullptr : &found->second;
  }
  bool has(const char* key) const { return value(key) != nullptr; }

  std::optional<std::string> text(const char* key) const {
    auto* found = value(key);
    if (auto* text = found ? found->stringValue() : nullptr) return *text;
    return std::nullopt;
  }
  std::string textOrEmpty(const char* key) const { return text(key).value_or(std::string()); }
  // Treats "" like a missing key. Builders use it for ids that must really identify something.
  std::optional<std::string> nonEmptyText(const char* key) const {
    auto read = text(key);
    if (read && read->empty()) return std::nullopt;
    return read;
  }
  std::optional<std::int64_t> whole(const char* key) const {
    auto* found = value(key);
    auto* number = found ? found->numberValue() : nullptr;
    // 3.0 reads as 3 and 3.5 as absent. NaN fails the trunc comparison, because it is unequal to
    // itself, and infinity fails the limit; both have to be stopped before the cast, which would
    // be undefined for them.
    if (!number || std::trunc(*number) != *number || std::fabs(*number) >= wholeLimit) return std::nullopt;
    return static_cast<std::int64_t>(*number);
  }
  std::int64_t wholeOr0(const char* key) const { return whole(key).value_or(0); }
  // Any number, rounded up, saturating at both ends.
  std::int64_t textPosition(const char* key) const {
    auto* found = value(key);
    auto* number = found ? found->numberValue() : nullptr;
    // Unlike `whole` and `offset`, a missing position is not an error but 0. 2.1 becomes 3, and
    // 1e19 becomes the largest integer.
    if (!number) return 0;
    double up = std::ceil(*number);
    if (up >= wholeLimit) return largest;
    if (up <= -wholeLimit) return smallest;
    return static_cast<std::int64_t>(up);
  }
  // A whole number of 0 or more; none (the event does not decode) otherwise.
  std::optional<std::int64_t> offset(const char* key) const {
    auto* found = value(key);
    auto* number = found ? found->numberValue() : nullptr;
    // Returning none here makes `decode` drop the text or reset event, so a missing offset is
    // never mistaken for 0.
    if (!number || *number < 0 || std::trunc(*number) != *number) return std::nullopt;
    // An oversized offset is capped rather than refused, unlike in `whole`.
    if (*number >= wholeLimit) return largest;
    return static_cast<std::int64_t>(*number);
  }
  std::optional<bool> flag(const char* key) const {
    auto* found = value(key);
    if (auto* flag = found ? found->boolValue() : nullptr) return *flag;
    return std::nullopt;
  }
  std::optional<double> decimal(const char* key) const {
    auto* found = value(key);
    if (auto* number = found ? found->numberValue() : nullptr) return *number;
    return std::nullopt;
  }
  std::optional<JSONValue> any(const char* key) const {
    if (auto* found = value(key)) return *found;
    return std::nullopt;
  }
  const Object* object(const char* key) const {
    auto* found = value(key);
    return found ? found->objectValue() : nullptr;
  }
  // No map and an empty map stay distinct. Entries that are not strings are left out: {"a": "x",
  // "b": 1} gives only "a".
  std::optional<ChatTextMap> textMap(const char* key) const {
    auto* map = object(key);
    if (!map) return std::nullopt;
    ChatTextMap texts;
    for (const auto& [name, entry] : *map)
      if (auto* text = entry.stringValue()) texts.emplace(name, *text);
    return texts;
  }
  std::optional<std::vector<TDChat::Attachment>> attachments(const char* key) const;
  // None of the keys is required, so an empty object still gives a publication, with empty strings
  // throughout.
  std::optional<TDChat::Publication> publication(const char* key) const {
    auto* found = object(key);
    if (!found) return std::nullopt;
    Reader inner(*found);
    return TDChat::Publication{inner.textOrEmpty("operation"), inner.textOrEmpty("repository"), inner.textOrEmpty("remote"),
                               inner.textOrEmpty("branch"),    inner.textOrEmpty("base"),       inner.textOrEmpty("commit"),
                               inner.textOrEmpty("display")};
  }

 private:
  const Object& object_;
};

// A missing list gives none, while a list without usable entries gives an empty vector.
std::optional<std::vector<TDChat::Attachment>> Reader::attachments(const char* key) const {
  auto* found = value(key);
  auto* array = found ? found->arrayValue() : nullptr;
  if (!array) return std::nullopt;
  std::vector<TDChat::Attachment> attachments;
  for (std::size_t index = 0; index < array->size(); ++index) {
    auto* element = (*array)[index].objectValue();
    if (!element) continue;
    Reader inner(*element);
    auto kind = inner.text("kind");
    auto path = inner.text("path");
    // Kind and path are the minimum for an attachment; the other values have fallbacks.
    if (!kind || !path) continue;
    // The last value is the position in the wire's array, not in the result. If entry 0 is
    // skipped, the first attachment kept still carries index 1.
    attachments.push_back(TDChat::Attachment{TDChat::AttachmentKind{*kind}, inner.textOrEmpty("bucket"), *path,
                                             inner.textOrEmpty("name"), inner.textOrEmpty("content_type"),
                                             inner.wholeOr0("size"), inner.textOrEmpty("sha256"), inner.text("workspace_path"),
                                             static_cast<std::int64_t>(index)});
  }
  return attachments;
}

// 0 stands for "no number", which is also the result for a missing id, a string such as "12", or
// 12.5. ChatCore treats seqs of 0 or less as unnumbered and does not remove repeats by seq for
// them.
std::int64_t sequenceNumber(const Object& envelope) {
  auto found = envelope.find("id");
  auto* number = found == envelope.end() ? nullptr : found->second.numberValue();
  // Above this limit neighbouring integers share one double, so two different events could look
  // like the same one. The check also protects the cast.
  if (!number || std::trunc(*number) != *number || std::fabs(*number) > seqLimit) return 0;
  return static_cast<std::int64_t>(*number);
}

// The client id is the sole requirement; a message without text is kept with an empty one.
std::optional<ChatEvent::Said> said(const Reader& data, std::int64_t seq) {
  auto clientId = data.text("client_id");
  if (!clientId) return std::nullopt;
  std::optional<TDChat::MessageVoice> voice;
  if (auto* object = data.object("voice")) {
    Reader inner(*object);
    // A voice object without an id is ignored, and the message itself is kept.
    if (auto id = inner.text("id")) voice = TDChat::MessageVoice{*id, TDChat::VoiceRole{inner.textOrEmpty("role")}};
  }
  return ChatEvent::Said{seq,
                         *clientId,
                         data.text("id"),
                         data.textOrEmpty("text"),
                         data.text("author"),
                         data.text("author_name"),
                         data.text("delivery"),
                         data.text("status"),
                         data.text("error"),
                         data.text("response_id"),
                         data.text("created_at"),
                         data.textMap("metadata"),
                         data.text("kind"),
                         std::move(voice),
                         data.attachments("attachments")};
}

// The wire has two forms. A plain string becomes the message alone, and an object supplies code,
// message and retryable, each of which may be absent. Other types mean no failure.
std::optional<TDChat::Failure> failure(const Reader& data) {
  auto* found = data.value("error");
  if (!found) return std::nullopt;
  if (auto* text = found->stringValue()) return TDChat::Failure{std::nullopt, *text, std::nullopt};
  if (auto* object = found->objectValue()) {
    Reader inner(*object);
    return TDChat::Failure{inner.text("code"), inner.text("message"), inner.flag("retryable")};
  }
  return std::nullopt;
}

// Needs a response id and a status. Nested goal and waiting objects are optional and do not decide
// whether the turn decodes.
std::optional<ChatEvent::TurnEvent> turn(const Reader& data, const Object& fields, std::int64_t seq) {
  auto responseId = data.text("response_id");
  auto status = data.text("status");
  if (!responseId || !status) return std::nullopt;
  ChatEvent::TurnEvent event;
  auto& turn = event.turn;
  turn.seq = seq;
  turn.responseId = *responseId;
  turn.userId = data.text("user_id");
  // Records separately whether the key was present. A user_id of null gives true with no id, while
  // a missing key gives false, a difference that turn.userId alone cannot show.
  event.startedBy = ChatEvent::StartedBy{data.has("user_id"), turn.userId};
  turn.solo = data.flag("solo");
  turn.status = TDChat::TurnStatus{*status};
  if (auto end = data.text("end")) turn.end = TDChat::TurnEnd{*end};
  if (auto* goal = data.object("goal")) {
    Reader inner(*goal);
    // A goal without its id is dropped as a whole. The "seq" read here belongs to the goal object
    // and is unrelated to the event's own sequence number.
    if (auto goalId = inner.text("goal_id")) turn.goal = TDChat::GoalTurn{*goalId, inner.textOrEmpty("role"), inner.wholeOr0("seq")};
  }
  if (auto* waiting = data.object("waiting")) {
    Reader inner(*waiting);
    // Once the object exists, the turn counts as waiting, even if the reason is missing and reads
    // as empty.
    turn.waiting = TDChat::Turn::Waiting{TDChat::WaitingReason{inner.textOrEmpty("reason")},
                                         inner.textPosition("text_offset"),
                                         inner.text("approval_id"),
                                         inner.text("tool_call_id"),
                                         inner.text("tool_name"),
                                         inner.any("input"),
                                         inner.text("expires_at"),
                                         inner.publication("publication")};
  }
  turn.error = failure(data);
  // The full data object stays with the turn, so keys that are not read above remain available.
  turn.fields = fields;
  return event;
}

// The text key must be there but may hold an empty string. An empty step_id counts as absent,
// whereas a missing run_id becomes an empty string.
std::optional<ChatEvent::Thought> thought(const Reader& data, std::int64_t seq) {
  auto responseId = data.text("response_id");
  auto text = data.text("text");
  if (!responseId || !text) return std::nullopt;
  return ChatEvent::Thought{seq,
                            *responseId,
                            data.textOrEmpty("run_id"),
                            data.nonEmptyText("step_id"),
                            *text,
                            data.flag("unavailable").value_or(false),
                            data.text("model"),
                            data.text("reason")};
}

// Both ids are required, since they name the call and the response it belongs to.
std::optional<TDChat::Tool> tool(const Reader& data, const Object& fields, std::int64_t seq) {
  auto callId = data.text("call_id");
  auto responseId = data.text("response_id");
  if (!callId || !responseId) return std::nullopt;
  TDChat::Tool tool;
  tool.seq = seq;
  tool.responseId = *responseId;
  tool.runId = data.text("run_id");
  tool.callId = *callId;
  tool.name = data.textOrEmpty("name");
  tool.status = TDChat::ToolStatus{data.textOrEmpty("status")};
  // Falls back to 0 when missing, so a tool without a position sits at the start of the text.
  tool.textOffset = data.textPosition("text_offset");
  tool.input = data.any("input");
  tool.output = data.any("output");
  tool.approvalId = data.text("approval_id");
  // Absent and 0 stay distinct here, while omittedBytes below turns a missing value into 0.
  tool.imageCount = data.whole("image_count");
  // Keeps three states: true, false and not stated. outputTruncated below folds "not stated" into
  // false.
  tool.isError = data.flag("is_error");
  tool.agentResponseId = data.text("agent_response_id");
  tool.publication = data.publication("publication");
  tool.expiresAt = data.text("expires_at");
  tool.omittedBytes = data.wholeOr0("omitted_bytes");
  tool.outputTruncated = data.flag("output_truncated").value_or(false);
  tool.fields = fields;
  return tool;
}

// The parent response id is what ties an agent to a turn, so it alone is required. The agent's own
// response_id may be empty.
std::optional<TDChat::Agent> agent(const Reader& data, const Object& fields, std::int64_t seq) {
  auto parent = data.text("parent_response_id");
  if (!parent) return std::nullopt;
  return TDChat::Agent{seq,
                       data.textOrEmpty("run_id"),
                       data.textOrEmpty("response_id"),
                       *parent,
                       data.textOrEmpty("name"),
                       data.flag("required").value_or(false),
                       data.textOrEmpty("status"),
                       data.textPosition("text_offset"),
                       data.text("reason"),
                       fields};
}

std::optional<TDChat::GoalEvent> goal(const Reader& data, const Object& fields, std::int64_t seq) {
  auto goalId = data.text("goal_id");
  auto kind = data.text("kind");
  if (!goalId || !kind) return std::nullopt;
  TDChat::GoalEvent event;
  event.seq = seq;
  event.goalId = *goalId;
  event.kind = TDChat::GoalKind{*kind};
  if (auto* goal = data.object("goal")) {
    Reader inner(*goal);
    // The text values default to empty, but the two limits stay absent, so "no limit given"
    // differs from a limit of 0.
    event.goal = TDChat::GoalEvent::Goal{inner.textOrEmpty("objective"),   inner.textOrEmpty("rubric"),
                                         inner.textOrEmpty("status"),      inner.textOrEmpty("stop_code"),
                                         inner.textOrEmpty("stop_reason"), inner.textOrEmpty("phase"),
                                         inner.whole("max_turns"),         inner.decimal("max_cost_usd")};
  }
  event.changed = data.any("changed");
  event.role = data.text("role");
  // Two different numbers meet here: event.seq comes from the envelope's id, this one from "seq"
  // inside the data. With id 40 and data seq 3, event.seq is 40 and event.turn is 3.
  event.turn = data.whole("seq");
  event.responseId = data.text("response_id");
  event.runId = data.text("run_id");
  event.verdict = data.text("verdict");
  event.reason = data.text("reason");
  event.missing = data.any("missing");
  event.from = data.text("from");
  event.to = data.text("to");
  event.code = data.text("code");
  event.fields = fields;
  return event;
}

// Reads one entry of a history batch. Roles other than user and assistant are refused, because the
// result stores the role as a single boolean.
std::optional<ChatEvent::Past> past(const JSONValue& element) {
  auto* object = element.objectValue();
  if (!object) return std::nullopt;
  Reader item(*object);
  auto role = item.text("role");
  auto text = item.text("text");
  if (!role || (*role != "user" && *role != "assistant") || !text) return std::nullopt;
  return ChatEvent::Past{*role == "assistant",
                         item.text("message_id"),
                         item.text("client_id"),
                         item.text("author"),
                         item.text("author_name"),
                         *text,
                         item.textMap("metadata"),
                         item.text("created_at"),
                         item.text("response_id"),
                         item.flag("text_truncated").value_or(false),
                         item.attachments("attachments")};
}

// Items and a part number of 0 or more are required. The envelope's sequence number is not passed
// in, so a history batch counts as unnumbered.
std::optional<ChatEvent::History> history(const Reader& data) {
  auto* found = data.value("items");
  auto* items = found ? found->arrayValue() : nullptr;
  auto part = data.whole("part");
  if (!items || !part || *part < 0) return std::nullopt;
  ChatEvent::History batch;
  batch.part = *part;
  // A whole part is below 9.2e18, so the next number still fits.
  batch.parts = data.whole("parts").value_or(*part + 1);
  if (auto* fork = data.object("forked_from")) {
    Reader inner(*fork);
    if (auto chatId = inner.text("chat_id")) batch.forkedFrom = TDChat::ForkedFrom{*chatId, inner.textOrEmpty("before_message")};
  }
  // Entries that `past` refuses are skipped one by one, and a batch left with no items is still an
  // event.
  for (const auto& element : *items)
    if (auto item = past(element)) batch.items.push_back(std::move(*item));
  return batch;
}

// The voice id must not be empty, because closingKey in ChatCore builds its key from it when a
// closing event has no number. Two voices with empty ids would share one key.
std::optional<TDChat::VoiceEvent> voice(const Reader& data, std::int64_t seq) {
  auto voiceId = data.nonEmptyText("voice_id");
  auto status = data.text("status");
  if (!voiceId || !status) return std::nullopt;
  return TDChat::VoiceEvent{seq,          *voiceId, data.text("user_id"), data.textOrEmpty("delegation"), TDChat::VoiceStatus{*status},
                            data.decimal("seconds"), data.text("close_reason")};
}

// A line without "final" counts as final, so an interim line has to say so with an explicit false.
std::optional<ChatEvent::Line> line(const Reader& data, std::int64_t seq) {
  auto id = data.nonEmptyText("id");
  auto text = data.text("text");
  if (!id || !text) return std::nullopt;
  return ChatEvent::Line{seq,
                         *id,
                         data.textOrEmpty("voice_id"),
                         TDChat::VoiceRole{data.textOrEmpty("role")},
                         data.text("user_id"),
                         data.textOrEmpty("author_name"),
                         *text,
                         data.flag("final").value_or(true),
                         data.textOrEmpty("created_at")};
}

// Wraps a builder's result so that `decode` can return each payload type the same way; an empty
// result stays empty.
template <class T>
std::optional<ChatEvent> event(std::optional<T> payload) {
  if (!payload) return std::nullopt;
  return ChatEvent{std::move(*payload)};
}

}  // namespace

// An unknown type gives none, as does an envelope without a string type or an object as data.
// takePage in ChatCore skips such parts and keeps the rest of the page.
std::optional<ChatEvent> ChatEvent::decode(const JSONValue& envelope) {
  auto* object = envelope.objectValue();
  if (!object) return std::nullopt;
  auto typeFound = object->find("type");
  auto dataFound = object->find("data");
  // The iterators are compared with end() before use, since dereferencing end() is undefined.
  auto* type = typeFound == object->end() ? nullptr : typeFound->second.stringValue();
  auto* fields = dataFound == object->end() ? nullptr : dataFound->second.objectValue();
  if (!type || !fields) return std::nullopt;
  std::int64_t seq = sequenceNumber(*object);
  Reader data(*fields);

  if (*type == "message") return event(said(data, seq));
  if (*type == "turn") return event(turn(data, *fields, seq));
  if (*type == "text" || *type == "reset") {
    // Text and reset share their required keys. Neither receives seq, so an id on the envelope is
    // ignored and ChatEvent::seq() gives 0 for them.
    auto responseId = data.text("response_id");
    auto offset = data.offset("offset");
    if (!responseId || !offset) return std::nullopt;
    if (*type == "reset") return ChatEvent{Reset{*responseId, *offset}};
    return ChatEvent{TextChunk{*responseId, *offset, data.textOrEmpty("text")}};
  }
  if (*type == "thinking") return event(thought(data, seq));
  if (*type == "tool") return event(tool(data, *fields, seq));
  if (*type == "agent") return event(agent(data, *fields, seq));
  if (*type == "goal") return event(goal(data, *fields, seq));
  if (*type == "history") return event(history(data));
  if (*type == "voice") return event(voice(data, seq));
  if (*type == "transcript") return event(line(data, seq));
  return std::nullopt;
}

// Turns keep the number inside the nested turn, and text, reset and history have none, so they
// report 0. A new payload type needs its own seq member or a branch here, otherwise this does not
// compile.
std::int64_t ChatEvent::seq() const {
  return std::visit(
      [](const auto& held) -> std::int64_t {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, TurnEvent>)
          return held.turn.seq;
        else if constexpr (std::is_same_v<T, TextChunk> || std::is_same_v<T, Reset> || std::is_same_v<T, History>)
          return 0;
        else
          return held.seq;
      },
      payload);
}

}  // namespace Tandro
