#pragma once

#include "ProducerChange.hpp"
#include "ProducerNote.hpp"
#include "ProducerRehearsal.hpp"
#include "RecordCodec.hpp"

#include <string>
#include <variant>

namespace Corvane {

// One entry of a conversation thread: what the user asked, what the Producer wrote, a change it
// made, a note or a rehearsal result. Identified by `id` in lists.
struct ProducerItem {
  struct Mine {
    std::string text;
    bool operator==(const Mine&) const = default;
  };
  struct Reply {
    std::string text;
    bool operator==(const Reply&) const = default;
  };
  // In the order of the cases' names: "mine", "reply", "change", "note", "rehearsal".
  using Kind = std::variant<Mine, Reply, ProducerChange, ProducerNote, ProducerRehearsal>;

  VezuveVor::UUID id;
  Kind kind;

  // A new item with a fresh random id.
  static ProducerItem make(Kind kind);

  RecordCodec::Json toJson() const;
  static RecordCodec::Read<ProducerItem> fromJson(const RecordCodec::Json& json);

  bool operator==(const ProducerItem&) const = default;
};

}  // namespace Corvane
