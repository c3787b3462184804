#pragma once
#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/document/Source.hpp"
#include "VezuveVor/document/Take.hpp"

namespace VezuveVor {

// The recovery note written while a take is recorded: its source and take records.
struct RecordingNote {
  Source source;
  Take take;

  nlohmann::json toJson() const;
  static std::expected<RecordingNote, std::string> fromJson(const nlohmann::json& json);
  bool operator==(const RecordingNote&) const = default;
};

}  // namespace VezuveVor
