#pragma once

namespace Tandro {

// One hosted assistant chat. The values that describe the chat at one moment are nested here and
// defined in Chat/State.hpp; the chat events in Chat/ChatEvent.hpp, the log they fold into in
// Chat/ChatLog.hpp.
class TDChat {
 public:
  struct State;
  struct Item;
  struct Message;
  struct MessageVoice;
  struct Attachment;
  struct Response;
  struct Part;
  struct Thinking;
  struct Tool;
  struct Agent;
  struct Publication;
  struct Turn;
  struct Failure;
  struct Waiting;
  struct Goal;
  struct GoalEvent;
  struct GoalTurn;
  struct ForkedFrom;
  struct Voice;
  struct VoiceEvent;

  // A page of older history asked for and received, and the mutable value behind a chat: its log,
  // the merge of live events with pages, the cursor of older history and the change counters.
  struct PartsQuery;
  struct PartsPage;
  struct Core;

  // Vocabularies: one raw word each, kept as the service sent it.
  struct MessageKind;
  struct AttachmentKind;
  struct VoiceStatus;
  struct VoiceRole;
  struct GoalKind;
  struct TurnStatus;
  struct TurnEnd;
  struct WaitingReason;
  struct ToolStatus;
  // The one closed vocabulary.
  enum class MessageStatus { pending, delivered, failed };
};

}  // namespace Tandro
