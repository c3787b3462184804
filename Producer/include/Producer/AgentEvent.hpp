#pragma once
// One step of a Producer turn as every brain reports it.
#include "Producer/AgentFailure.hpp"

#include <QString>
#include <optional>

namespace Producer {

struct AgentEvent {
  enum class Kind { started, text, tool, finished, paragraph };

  Kind kind = Kind::paragraph;
  QString text;                         // started: conversation id; text: fragment; tool: display name
  std::optional<AgentFailure> failure;  // finished: none when the turn ended normally or was stopped

  static AgentEvent started(QString id) { return {Kind::started, std::move(id), std::nullopt}; }
  static AgentEvent textPart(QString text) { return {Kind::text, std::move(text), std::nullopt}; }
  static AgentEvent tool(QString name) { return {Kind::tool, std::move(name), std::nullopt}; }
  static AgentEvent finished(std::optional<AgentFailure> failure = std::nullopt) {
    AgentEvent event;
    event.kind = Kind::finished;
    if (failure) event.failure.emplace(std::move(*failure));
    return event;
  }
  static AgentEvent paragraph() { return {Kind::paragraph, {}, std::nullopt}; }

  bool operator==(const AgentEvent&) const = default;
};

}  // namespace Producer
