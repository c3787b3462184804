#pragma once

#include "ProducerItem.hpp"
#include "RecordCodec.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane {

// One conversation, oldest item first, and how each brain continues its own conversation on the
// next turn. Stored as one file: `encode` and `decode`; any failure fails the whole file.
struct ProducerThread {
  std::vector<ProducerItem> items;
  std::optional<std::string> claude;  // the session id of Claude Code driven directly (lower case)
  bool claudeBegan = false;           // Claude Code reported that session started: resume it
  std::optional<std::string> codex;   // the session of Codex driven directly
  std::optional<std::string> ostrel;  // the agent engine's session
  std::optional<std::string> hostedChat;

  RecordCodec::Json toJson() const;
  static RecordCodec::Read<ProducerThread> fromJson(const RecordCodec::Json& json);

  // The file's bytes; fails only for a value with no JSON form (text that is not UTF-8).
  RecordCodec::Read<std::string> encode() const;
  // The first problem's text on any failure.
  static RecordCodec::Read<ProducerThread> decode(std::string_view bytes);

  bool operator==(const ProducerThread&) const = default;
};

}  // namespace Corvane
