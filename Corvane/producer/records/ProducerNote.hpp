#pragma once

#include "Brain.hpp"
#include "RecordCodec.hpp"

#include <optional>
#include <string>

namespace Corvane {

// The Producer's short status message in a thread: why a turn did not run or did not finish, or
// why a request from another screen was not carried out. The first five kinds are about a brain.
struct ProducerNote {
  enum class Kind {
    missing,
    signedOut,
    limit,
    unreachable,
    failed,
    notReady,
    tooLong,
    stopped,
    needsWeb,
    searchUnfinished,
    scriptUnfinished,
    rewriteNeedsAgent,
    rewriteUnfinished,
    rehearsalNoMicrophone,
    sceneUnwritten,
    sceneUnfinished,
    noLocalModel,
  };
  static constexpr std::size_t kinds = 17;

  // A note of one of the kinds about no brain.
  explicit ProducerNote(Kind kind);
  // A note about a brain (missing to failed).
  ProducerNote(Kind kind, Brain brain);

  Kind kind() const { return kind_; }
  // The brain of the first five kinds.
  std::optional<Brain> brain() const { return brain_; }
  static bool aboutABrain(Kind kind) { return kind <= Kind::failed; }

  std::string text() const;

  RecordCodec::Json toJson() const;
  static RecordCodec::Read<ProducerNote> fromJson(const RecordCodec::Json& json);

  bool operator==(const ProducerNote&) const = default;

 private:
  Kind kind_;
  std::optional<Brain> brain_;
};

}  // namespace Corvane
