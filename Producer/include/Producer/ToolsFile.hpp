#pragma once
// The MCP configuration file handed to a Claude Code turn run directly. It holds the tool
// server's bearer token, so it is made owner-only (0600) with an exclusive create that follows no
// symbolic link, in $XDG_RUNTIME_DIR or else a private 0700 folder of the user's under the
// temporary folder, and removed when this object goes (at the end of the turn).
#include "Producer/Environment.hpp"

#include <QByteArray>
#include <QString>
#include <expected>

namespace Producer {

class ToolsFile {
 public:
  // Writes "corvane-tools-<uuid>.json" with the bytes; the reason when it cannot.
  static std::expected<ToolsFile, QString> create(const QByteArray& bytes, const Environment& environment);

  ToolsFile(ToolsFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  ToolsFile& operator=(ToolsFile&& other) noexcept;
  ToolsFile(const ToolsFile&) = delete;
  ToolsFile& operator=(const ToolsFile&) = delete;
  ~ToolsFile();

  const QString& path() const { return path_; }

 private:
  explicit ToolsFile(QString path) : path_(std::move(path)) {}
  QString path_;
};

}  // namespace Producer
