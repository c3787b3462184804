#pragma once
#include <string>

namespace VezuveVor {

// Why an edit was refused. Only `breaksRule` carries a text (the first rule problem); whoever
// shows the other cases words them.
struct EditError {
  enum class Kind { breaksRule, nothingChanged, missing, outOfRange, trackKindChanged };

  Kind kind;
  std::string text;  // breaksRule only

  static EditError breaksRule(std::string text) { return {Kind::breaksRule, std::move(text)}; }
  static EditError nothingChanged() { return {Kind::nothingChanged, {}}; }
  static EditError missing() { return {Kind::missing, {}}; }
  static EditError outOfRange() { return {Kind::outOfRange, {}}; }
  static EditError trackKindChanged() { return {Kind::trackKindChanged, {}}; }

  bool operator==(const EditError&) const = default;
};

}  // namespace VezuveVor
