#pragma once
// One Producer turn to run on the agent engine.
#include "Producer/ProducerTools.hpp"

#include <QString>
#include <QStringList>
#include <optional>

namespace Producer {

struct OstrelTurn {
  QString prompt;                  // the person's message
  std::optional<QString> session;  // the engine session to resume
  QString model;                   // the session's first model ("claude-code", "codex")
  QStringList fallback;            // models to fall back to, in order
  QString folder;                  // the session's work folder
  QString instructions;            // the Producer instructions
  ProducerTools tools;             // the studio tools of this turn
  bool webSearch = false;          // offer web_search and web_fetch too
};

}  // namespace Producer
