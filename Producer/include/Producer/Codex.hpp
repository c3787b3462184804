#pragma once
// Running one Producer turn on the Codex program directly: the command line of one
// non-interactive run that reaches the studio tools on the loopback tool server, and reading its
// JSON event lines. The token reaches Codex only in the environment variable `tokenVariable`.
#include "Producer/AgentEvent.hpp"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Producer::Codex {

inline constexpr char tokenVariable[] = "CORVANE_TOOLS_TOKEN";
inline constexpr char webSearch[] = "WebSearch";

struct Turn {
  std::optional<QString> session;  // the conversation's Codex thread id, none on its first turn
  quint16 port = 0;                // the tool server's port
  QString path;                    // the turn's path on it
  QString instructions;            // Instructions::producer()
};

// 50 arguments, 52 with a session; the last is "-" (the prompt goes to standard input).
QStringList arguments(const Turn& turn);
QList<AgentEvent> events(QByteArrayView line);
// A TOML basic string, quotes included.
QString tomlString(const QString& text);

}  // namespace Producer::Codex
