#pragma once
// Running one Producer turn on the Claude Code program directly: its command line, the MCP
// configuration that points it at the loopback tool server, and reading its streamed JSON output.
#include "Producer/AgentEvent.hpp"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Producer::ClaudeCode {

struct Turn {
  QString session;       // the conversation's Claude Code session id (a lower-case UUID)
  bool resume = false;   // the program has reported the session as started
  QString tools;         // path of the MCP configuration file of this turn
  QString instructions;  // Instructions::producer()
};

// The 20 arguments; the prompt goes to standard input.
QStringList arguments(const Turn& turn);
// {"mcpServers":{"studio":{"headers":{"Authorization":"Bearer …"},"type":"http","url":"http://127.0.0.1:…"}}}
QByteArray toolsFile(quint16 port, const QString& path, const QString& token);
// The events of one output line.
QList<AgentEvent> events(QByteArrayView line);

}  // namespace Producer::ClaudeCode
