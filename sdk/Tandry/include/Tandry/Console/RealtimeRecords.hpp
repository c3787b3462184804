#pragma once

#include "Tandry/Console/TDBodyRef.hpp"
#include "Tandry/Text/Date.hpp"
#include "Tandry/Text/UUID.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tandry {

// How a realtime channel, or the connection that carries them, stands as the console shows it.
struct RealtimeChannelStatus {
  enum class Case { refused, idle, joining, joined, offline };
  Case kind = Case::idle;
  // For `refused`: the server's reason and whether a later attempt may overcome it.
  std::string reason;
  bool retryable = false;

  static RealtimeChannelStatus refused(std::string reason, bool retryable) {
    return {Case::refused, std::move(reason), retryable};
  }
  static RealtimeChannelStatus idle() { return {Case::idle, {}, false}; }
  static RealtimeChannelStatus joining() { return {Case::joining, {}, false}; }
  static RealtimeChannelStatus joined() { return {Case::joined, {}, false}; }
  static RealtimeChannelStatus offline() { return {Case::offline, {}, false}; }
  bool isCarrying() const { return kind == Case::joined; }

  friend bool operator==(const RealtimeChannelStatus& a, const RealtimeChannelStatus& b) {
    if (a.kind != b.kind) return false;
    return a.kind != Case::refused || (a.reason == b.reason && a.retryable == b.retryable);
  }
};

// One recorded websocket text frame, redacted.
struct TDRealtimeFrame {
  enum class Direction { out, in };
  static std::string_view rawValue(Direction direction) { return direction == Direction::out ? "out" : "in"; }

  UUID id;
  Date at;
  Direction direction = Direction::in;
  // The topic without "realtime:" ("phoenix" for heartbeats), "?" when the frame is unreadable.
  std::string topic;
  std::string event;
  // The frame's UTF-8 length before redaction.
  std::int64_t bytes = 0;
  // The redacted text, at most 65,536 bytes inline, with the whole redacted length as its size.
  std::optional<TDBodyRef> body;

  friend bool operator==(const TDRealtimeFrame&, const TDRealtimeFrame&) = default;
};

// The current or last connection.
struct TDRealtimeConnectionInfo {
  std::string url;
  // `joined` while open, `offline` once closed.
  RealtimeChannelStatus state;
  std::optional<Date> openedAt;
  std::optional<Date> closedAt;
  std::optional<std::string> closeReason;
  // Opens after the first since the store was last cleared.
  std::int64_t reconnectCount = 0;

  friend bool operator==(const TDRealtimeConnectionInfo&, const TDRealtimeConnectionInfo&) = default;
};

// One channel as the frames tell it; its identity is its topic.
struct TDRealtimeChannelInfo {
  std::string topic;
  RealtimeChannelStatus status;
  // The first recorded join, kept after.
  std::optional<Date> joinedAt;

  const std::string& id() const { return topic; }
  friend bool operator==(const TDRealtimeChannelInfo&, const TDRealtimeChannelInfo&) = default;
};

}  // namespace Tandry
