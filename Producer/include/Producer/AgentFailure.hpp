#pragma once
// Why a Producer turn could not be completed, sorted into the kinds the panel explains apart.
#include <QString>
#include <QStringView>

namespace Producer {

struct AgentFailure {
  enum class Kind { other, missing, signedOut, limit, unreachable };

  Kind kind = Kind::other;
  QString text;  // only for `other`: the agent's own words

  static AgentFailure other(QString text) { return {Kind::other, std::move(text)}; }
  static AgentFailure missing() { return {Kind::missing, {}}; }
  static AgentFailure signedOut() { return {Kind::signedOut, {}}; }
  static AgentFailure limit() { return {Kind::limit, {}}; }
  static AgentFailure unreachable() { return {Kind::unreachable, {}}; }

  // Sorts an agent's free-text failure by telling phrases; never gives `missing`.
  static AgentFailure reading(QStringView text);

  bool operator==(const AgentFailure&) const = default;
};

}  // namespace Producer
