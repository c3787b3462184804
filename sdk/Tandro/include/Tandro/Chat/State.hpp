#pragma once

#include "Tandro/Chat/Hashing.hpp"
#include "Tandro/Chat/Shared.hpp"
#include "Tandro/Chat/TDChat.hpp"

#include <Tandry/Text/JSONValue.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

// What one hosted chat shows at one moment, and every value it holds. Plain values: copied freely
// between threads, their arrays, maps and long texts shared between copies (Chat/Shared.hpp).
// Equality and hashing take every stored field; a record's `members()` names them in order.
namespace Tandro {

using ChatStorage::List;
using ChatStorage::Maybe;
using ChatStorage::Shared;
using ChatStorage::Text;
using ChatTextMap = std::map<std::string, std::string>;
using ChatFields = std::map<std::string, Tandry::JSONValue>;

// A vocabulary: one raw word, kept unchanged, so a word the service adds later survives and is
// equal only to the same word of the same vocabulary.
template <class Vocabulary>
struct ChatWord {
  std::string rawValue;
  ChatWord() = default;
  explicit ChatWord(std::string raw) : rawValue(std::move(raw)) {}
  friend bool operator==(const ChatWord&, const ChatWord&) = default;
  auto members() const { return std::tie(rawValue); }
};

struct TDChat::MessageKind : ChatWord<MessageKind> {
  using ChatWord::ChatWord;
  static const MessageKind text, voice;
};
inline const TDChat::MessageKind TDChat::MessageKind::text{"text"};
inline const TDChat::MessageKind TDChat::MessageKind::voice{"voice"};

struct TDChat::AttachmentKind : ChatWord<AttachmentKind> {
  using ChatWord::ChatWord;
  static const AttachmentKind image, file;
};
inline const TDChat::AttachmentKind TDChat::AttachmentKind::image{"image"};
inline const TDChat::AttachmentKind TDChat::AttachmentKind::file{"file"};

struct TDChat::VoiceStatus : ChatWord<VoiceStatus> {
  using ChatWord::ChatWord;
  static const VoiceStatus started, closed;
};
inline const TDChat::VoiceStatus TDChat::VoiceStatus::started{"started"};
inline const TDChat::VoiceStatus TDChat::VoiceStatus::closed{"closed"};

struct TDChat::VoiceRole : ChatWord<VoiceRole> {
  using ChatWord::ChatWord;
  static const VoiceRole user, assistant;
};
inline const TDChat::VoiceRole TDChat::VoiceRole::user{"user"};
inline const TDChat::VoiceRole TDChat::VoiceRole::assistant{"assistant"};

struct TDChat::GoalKind : ChatWord<GoalKind> {
  using ChatWord::ChatWord;
  static const GoalKind set, updated, turnStarted, judged, verified, statusChanged, cleared;
};
inline const TDChat::GoalKind TDChat::GoalKind::set{"set"};
inline const TDChat::GoalKind TDChat::GoalKind::updated{"updated"};
inline const TDChat::GoalKind TDChat::GoalKind::turnStarted{"turn_started"};
inline const TDChat::GoalKind TDChat::GoalKind::judged{"judged"};
inline const TDChat::GoalKind TDChat::GoalKind::verified{"verified"};
inline const TDChat::GoalKind TDChat::GoalKind::statusChanged{"status_changed"};
inline const TDChat::GoalKind TDChat::GoalKind::cleared{"cleared"};

struct TDChat::TurnStatus : ChatWord<TurnStatus> {
  using ChatWord::ChatWord;
  static const TurnStatus running, completed, failed, canceled, waiting, timedOut, budgetExceeded;
};
inline const TDChat::TurnStatus TDChat::TurnStatus::running{"running"};
inline const TDChat::TurnStatus TDChat::TurnStatus::completed{"completed"};
inline const TDChat::TurnStatus TDChat::TurnStatus::failed{"failed"};
inline const TDChat::TurnStatus TDChat::TurnStatus::canceled{"canceled"};
inline const TDChat::TurnStatus TDChat::TurnStatus::waiting{"waiting"};
inline const TDChat::TurnStatus TDChat::TurnStatus::timedOut{"timed_out"};
inline const TDChat::TurnStatus TDChat::TurnStatus::budgetExceeded{"budget_exceeded"};

struct TDChat::TurnEnd : ChatWord<TurnEnd> {
  using ChatWord::ChatWord;
  static const TurnEnd completed, stopped, failed, budgetExceeded;
};
inline const TDChat::TurnEnd TDChat::TurnEnd::completed{"completed"};
inline const TDChat::TurnEnd TDChat::TurnEnd::stopped{"stopped"};
inline const TDChat::TurnEnd TDChat::TurnEnd::failed{"failed"};
inline const TDChat::TurnEnd TDChat::TurnEnd::budgetExceeded{"budget_exceeded"};

struct TDChat::WaitingReason : ChatWord<WaitingReason> {
  using ChatWord::ChatWord;
  static const WaitingReason approval, toolOutput, subagents, message;
};
inline const TDChat::WaitingReason TDChat::WaitingReason::approval{"approval"};
inline const TDChat::WaitingReason TDChat::WaitingReason::toolOutput{"tool_output"};
inline const TDChat::WaitingReason TDChat::WaitingReason::subagents{"subagents"};
inline const TDChat::WaitingReason TDChat::WaitingReason::message{"message"};

struct TDChat::ToolStatus : ChatWord<ToolStatus> {
  using ChatWord::ChatWord;
  static const ToolStatus running, awaitingOutput, awaitingApproval, approved, denied, expired, completed, failed, canceled;
};
inline const TDChat::ToolStatus TDChat::ToolStatus::running{"running"};
inline const TDChat::ToolStatus TDChat::ToolStatus::awaitingOutput{"awaiting_output"};
inline const TDChat::ToolStatus TDChat::ToolStatus::awaitingApproval{"awaiting_approval"};
inline const TDChat::ToolStatus TDChat::ToolStatus::approved{"approved"};
inline const TDChat::ToolStatus TDChat::ToolStatus::denied{"denied"};
inline const TDChat::ToolStatus TDChat::ToolStatus::expired{"expired"};
inline const TDChat::ToolStatus TDChat::ToolStatus::completed{"completed"};
inline const TDChat::ToolStatus TDChat::ToolStatus::failed{"failed"};
inline const TDChat::ToolStatus TDChat::ToolStatus::canceled{"canceled"};

// The raw text of a message status, and the status of a raw text (none for any other word).
std::string_view rawValue(TDChat::MessageStatus status);
std::optional<TDChat::MessageStatus> messageStatus(std::string_view rawValue);

struct TDChat::MessageVoice {
  std::string id;
  VoiceRole role;
  friend bool operator==(const MessageVoice&, const MessageVoice&) = default;
  auto members() const { return std::tie(id, role); }
};

struct TDChat::Attachment {
  AttachmentKind kind;
  std::string bucket;
  std::string path;
  std::string name;
  std::string contentType;
  std::int64_t size = 0;
  std::string sha256;
  std::optional<std::string> workspacePath;
  // The index in the message's list as it came, counting elements that were left out.
  std::int64_t position = 0;
  friend bool operator==(const Attachment&, const Attachment&) = default;
  auto members() const { return std::tie(kind, bucket, path, name, contentType, size, sha256, workspacePath, position); }
};

struct TDChat::Message {
  std::string clientId;
  std::optional<std::string> id;
  Text text;
  std::optional<std::string> author;
  std::string authorName;
  std::string delivery = "next";
  MessageStatus status = MessageStatus::pending;
  std::optional<std::string> error;
  std::optional<std::string> responseId;
  std::string createdAt;
  bool mine = false;
  ChatTextMap metadata;
  bool history = false;
  bool truncated = false;
  MessageKind kind = MessageKind::text;
  std::optional<MessageVoice> voice;
  List<Attachment> attachments;
  friend bool operator==(const Message&, const Message&) = default;
  auto members() const {
    return std::tie(clientId, id, text, author, authorName, delivery, status, error, responseId, createdAt, mine, metadata,
                    history, truncated, kind, voice, attachments);
  }
};

struct TDChat::Publication {
  std::string operation;
  std::string repository;
  std::string remote;
  std::string branch;
  std::string base;
  std::string commit;
  std::string display;
  friend bool operator==(const Publication&, const Publication&) = default;
  auto members() const { return std::tie(operation, repository, remote, branch, base, commit, display); }
};

struct TDChat::Failure {
  std::optional<std::string> code;
  std::optional<std::string> message;
  std::optional<bool> retryable;
  friend bool operator==(const Failure&, const Failure&) = default;
  auto members() const { return std::tie(code, message, retryable); }
};

struct TDChat::GoalTurn {
  std::string goalId;
  std::string role;
  std::int64_t seq = 0;
  friend bool operator==(const GoalTurn&, const GoalTurn&) = default;
  auto members() const { return std::tie(goalId, role, seq); }
};

struct TDChat::Turn {
  struct Waiting {
    WaitingReason reason;
    std::int64_t textOffset = 0;
    std::optional<std::string> approvalId;
    std::optional<std::string> toolCallId;
    std::optional<std::string> toolName;
    std::optional<Tandry::JSONValue> input;
    std::optional<std::string> expiresAt;
    std::optional<Publication> publication;
    friend bool operator==(const Waiting&, const Waiting&) = default;
    auto members() const { return std::tie(reason, textOffset, approvalId, toolCallId, toolName, input, expiresAt, publication); }
  };

  std::int64_t seq = 0;
  std::string responseId;
  std::optional<std::string> userId;
  std::optional<bool> solo;
  TurnStatus status;
  std::optional<TurnEnd> end;
  std::optional<GoalTurn> goal;
  std::optional<Waiting> waiting;
  std::optional<Failure> error;
  ChatFields fields;
  friend bool operator==(const Turn&, const Turn&) = default;
  auto members() const { return std::tie(seq, responseId, userId, solo, status, end, goal, waiting, error, fields); }
};

struct TDChat::Thinking {
  std::optional<std::string> stepId;
  std::string runId;
  Text text;
  bool unavailable = false;
  std::optional<std::string> model;
  std::optional<std::string> reason;
  friend bool operator==(const Thinking&, const Thinking&) = default;
  auto members() const { return std::tie(stepId, runId, text, unavailable, model, reason); }
};

struct TDChat::Tool {
  std::int64_t seq = 0;
  std::string responseId;
  std::optional<std::string> runId;
  std::string callId;
  std::string name;
  ToolStatus status;
  std::int64_t textOffset = 0;
  std::optional<Tandry::JSONValue> input;
  std::optional<Tandry::JSONValue> output;
  std::optional<std::string> approvalId;
  std::optional<std::int64_t> imageCount;
  std::optional<bool> isError;
  std::optional<std::string> agentResponseId;
  std::optional<Publication> publication;
  std::optional<std::string> expiresAt;
  std::int64_t omittedBytes = 0;
  bool outputTruncated = false;
  ChatFields fields;
  const std::string& id() const { return callId; }
  friend bool operator==(const Tool&, const Tool&) = default;
  auto members() const {
    return std::tie(seq, responseId, runId, callId, name, status, textOffset, input, output, approvalId, imageCount, isError,
                    agentResponseId, publication, expiresAt, omittedBytes, outputTruncated, fields);
  }
};

struct TDChat::Agent {
  std::int64_t seq = 0;
  std::string runId;
  std::string responseId;
  std::string parentResponseId;
  std::string name;
  bool required = false;
  std::string status;
  std::int64_t textOffset = 0;
  std::optional<std::string> reason;
  ChatFields fields;
  friend bool operator==(const Agent&, const Agent&) = default;
  auto members() const { return std::tie(seq, runId, responseId, parentResponseId, name, required, status, textOffset, reason, fields); }
};

// One part of a response in reading order: a run of text, a tool call, a sub-agent run or a
// thinking step.
struct TDChat::Part {
  enum class Kind { text, tool, agent, thinking };
  std::variant<Text, Shared<Tool>, Shared<Agent>, Shared<Thinking>> payload;

  Kind kind() const { return static_cast<Kind>(payload.index()); }
  const Text* text() const { return std::get_if<Text>(&payload); }
  const Tool* tool() const { auto* p = std::get_if<Shared<Tool>>(&payload); return p ? &p->get() : nullptr; }
  const Agent* agent() const { auto* p = std::get_if<Shared<Agent>>(&payload); return p ? &p->get() : nullptr; }
  const Thinking* thinking() const { auto* p = std::get_if<Shared<Thinking>>(&payload); return p ? &p->get() : nullptr; }
  friend bool operator==(const Part&, const Part&) = default;
  auto members() const { return std::tie(payload); }
};

struct TDChat::Response {
  std::string id;
  std::optional<TurnStatus> status;
  std::optional<TurnEnd> end;
  std::optional<Turn::Waiting> waiting;
  std::optional<Failure> error;
  Text text;
  List<Part> parts;
  std::optional<std::string> runId;
  std::optional<std::string> agent;
  std::optional<std::string> parentId;
  std::optional<std::string> startedBy;
  bool mine = false;
  List<Shared<Thinking>> thinking;
  std::optional<GoalTurn> goal;
  bool history = false;
  bool truncated = false;
  friend bool operator==(const Response&, const Response&) = default;
  auto members() const {
    return std::tie(id, status, end, waiting, error, text, parts, runId, agent, parentId, startedBy, mine, thinking, goal, history,
                    truncated);
  }
};

struct TDChat::GoalEvent {
  struct Goal {
    std::string objective;
    std::string rubric;
    std::string status;
    std::string stopCode;
    std::string stopReason;
    std::string phase;
    std::optional<std::int64_t> maxTurns;
    std::optional<double> maxCostUsd;
    friend bool operator==(const Goal&, const Goal&) = default;
    auto members() const { return std::tie(objective, rubric, status, stopCode, stopReason, phase, maxTurns, maxCostUsd); }
  };

  std::int64_t seq = 0;
  std::string goalId;
  GoalKind kind;
  std::optional<Goal> goal;
  std::optional<Tandry::JSONValue> changed;
  std::optional<std::string> role;
  std::optional<std::int64_t> turn;
  std::optional<std::string> responseId;
  std::optional<std::string> runId;
  std::optional<std::string> verdict;
  std::optional<std::string> reason;
  std::optional<Tandry::JSONValue> missing;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::string> code;
  ChatFields fields;
  friend bool operator==(const GoalEvent&, const GoalEvent&) = default;
  auto members() const {
    return std::tie(seq, goalId, kind, goal, changed, role, turn, responseId, runId, verdict, reason, missing, from, to, code, fields);
  }
};

struct TDChat::Goal {
  std::string id;
  std::string objective;
  std::string rubric;
  std::string status;
  std::string stopCode;
  std::string stopReason;
  std::string phase;
  std::optional<std::int64_t> maxTurns;
  std::optional<double> maxCostUsd;
  List<Shared<GoalEvent>> events;
  friend bool operator==(const Goal&, const Goal&) = default;
  auto members() const { return std::tie(id, objective, rubric, status, stopCode, stopReason, phase, maxTurns, maxCostUsd, events); }
};

struct TDChat::ForkedFrom {
  std::string chatId;
  std::string beforeMessage;
  friend bool operator==(const ForkedFrom&, const ForkedFrom&) = default;
  auto members() const { return std::tie(chatId, beforeMessage); }
};

struct TDChat::VoiceEvent {
  std::int64_t seq = 0;
  std::string voiceId;
  std::optional<std::string> userId;
  std::string delegation;
  VoiceStatus status;
  std::optional<double> seconds;
  std::optional<std::string> closeReason;
  friend bool operator==(const VoiceEvent&, const VoiceEvent&) = default;
  auto members() const { return std::tie(seq, voiceId, userId, delegation, status, seconds, closeReason); }
};

struct TDChat::Voice {
  std::string id;
  std::optional<std::string> userId;
  bool mine = false;
  std::string delegation;
  VoiceStatus status;
  std::optional<double> seconds;
  std::string closeReason;
  friend bool operator==(const Voice&, const Voice&) = default;
  auto members() const { return std::tie(id, userId, mine, delegation, status, seconds, closeReason); }
};

// One entry of the timeline.
struct TDChat::Item {
  enum class Kind { message, response, goal, voice };
  std::variant<Shared<Message>, Shared<Response>, Shared<GoalEvent>, Shared<VoiceEvent>> payload;

  Kind kind() const { return static_cast<Kind>(payload.index()); }
  const Message* message() const { auto* p = std::get_if<Shared<Message>>(&payload); return p ? &p->get() : nullptr; }
  const Response* response() const { auto* p = std::get_if<Shared<Response>>(&payload); return p ? &p->get() : nullptr; }
  const GoalEvent* goal() const { auto* p = std::get_if<Shared<GoalEvent>>(&payload); return p ? &p->get() : nullptr; }
  const VoiceEvent* voice() const { auto* p = std::get_if<Shared<VoiceEvent>>(&payload); return p ? &p->get() : nullptr; }
  // The item's identity, stable while the item changes ("message:" author ":" client id, ...).
  std::string id() const;
  friend bool operator==(const Item&, const Item&) = default;
  auto members() const { return std::tie(payload); }
};

// The tool calls of the user's own responses that wait: for the user's approval, for an output.
struct TDChat::Waiting {
  List<Shared<Tool>> approvals;
  List<Shared<Tool>> outputs;
  friend bool operator==(const Waiting&, const Waiting&) = default;
  auto members() const { return std::tie(approvals, outputs); }
};

struct TDChat::State {
  List<Item> items;
  List<Shared<Message>> messages;
  List<Shared<Response>> responses;
  Maybe<Turn> turn;
  Waiting waiting;
  Maybe<Goal> goal;
  Maybe<ForkedFrom> forkedFrom;
  Maybe<Voice> voice;
  friend bool operator==(const State&, const State&) = default;
  auto members() const { return std::tie(items, messages, responses, turn, waiting, goal, forkedFrom, voice); }
};

inline void hashInto(std::size_t& seed, TDChat::MessageStatus status) { ChatStorage::hashInto(seed, rawValue(status)); }

}  // namespace Tandro

// Every value of the chat hashes through its fields.
template <class T>
requires requires(const T& value) { Tandro::ChatStorage::hashOf(value); value.members(); }
struct std::hash<T> {
  std::size_t operator()(const T& value) const noexcept { return Tandro::ChatStorage::hashOf(value); }
};

