#pragma once

#include "Tandro/Chat/State.hpp"

#include <Tandry/Text/JSONValue.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Tandro {

// One event of a hosted chat, live from its topic or a part of a page of history: the envelope
// {"type", "data", "id"} decoded. Plain values without identity.
struct ChatEvent {
  // A message written into the chat.
  struct Said {
    std::int64_t seq = 0;
    std::string clientId;
    std::optional<std::string> id;
    std::string text;
    std::optional<std::string> author;
    std::optional<std::string> authorName;
    std::optional<std::string> delivery;
    std::optional<std::string> status;
    std::optional<std::string> error;
    std::optional<std::string> responseId;
    std::optional<std::string> createdAt;
    std::optional<ChatTextMap> metadata;
    std::optional<std::string> kind;
    std::optional<TDChat::MessageVoice> voice;
    std::optional<std::vector<TDChat::Attachment>> attachments;
    friend bool operator==(const Said&, const Said&) = default;
  };

  // What a turn event says about who started the turn: nothing, nobody, or a user.
  struct StartedBy {
    bool told = false;
    std::optional<std::string> user;
    friend bool operator==(const StartedBy&, const StartedBy&) = default;
  };
  struct TurnEvent {
    TDChat::Turn turn;
    StartedBy startedBy;
    friend bool operator==(const TurnEvent&, const TurnEvent&) = default;
  };
  struct TextChunk {
    std::string responseId;
    std::int64_t offset = 0;
    std::string text;
    friend bool operator==(const TextChunk&, const TextChunk&) = default;
  };
  struct Reset {
    std::string responseId;
    std::int64_t offset = 0;
    friend bool operator==(const Reset&, const Reset&) = default;
  };
  // One reasoning step.
  struct Thought {
    std::int64_t seq = 0;
    std::string responseId;
    std::string runId;
    std::optional<std::string> stepId;
    std::string text;
    bool unavailable = false;
    std::optional<std::string> model;
    std::optional<std::string> reason;
    friend bool operator==(const Thought&, const Thought&) = default;
  };
  // One earlier message of a history batch.
  struct Past {
    bool assistant = false;
    std::optional<std::string> messageId;
    std::optional<std::string> clientId;
    std::optional<std::string> author;
    std::optional<std::string> authorName;
    std::string text;
    std::optional<ChatTextMap> metadata;
    std::optional<std::string> createdAt;
    std::optional<std::string> responseId;
    bool truncated = false;
    std::optional<std::vector<TDChat::Attachment>> attachments;
    friend bool operator==(const Past&, const Past&) = default;
  };
  struct History {
    std::optional<TDChat::ForkedFrom> forkedFrom;
    std::int64_t part = 0;
    std::int64_t parts = 0;
    std::vector<Past> items;
    friend bool operator==(const History&, const History&) = default;
  };
  // One line of a voice conversation's transcript.
  struct Line {
    std::int64_t seq = 0;
    std::string id;
    std::string voiceId;
    TDChat::VoiceRole role;
    std::optional<std::string> userId;
    std::string authorName;
    std::string text;
    bool final = true;
    std::string createdAt;
    friend bool operator==(const Line&, const Line&) = default;
  };

  enum class Kind { message, turn, text, reset, thinking, tool, agent, goal, history, voice, transcript };
  using Payload = std::variant<Said, TurnEvent, TextChunk, Reset, Thought, TDChat::Tool, TDChat::Agent, TDChat::GoalEvent,
                               History, TDChat::VoiceEvent, Line>;
  Payload payload;

  Kind kind() const { return static_cast<Kind>(payload.index()); }
  // The sequence number from the envelope; 0 for text, reset and history, which carry none.
  std::int64_t seq() const;

  // The event in one envelope; none for anything that is not one (never an error).
  static std::optional<ChatEvent> decode(const Tandry::JSONValue& envelope);

  friend bool operator==(const ChatEvent&, const ChatEvent&) = default;
};

}  // namespace Tandro
