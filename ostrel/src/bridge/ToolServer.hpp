#pragma once
// The per-turn MCP server: serves one turn's tool box on a Unix socket in a private folder, for
// the agent program's "bridge" command. One accept thread; one thread per connection; one per
// "tools/call". Ending the server closes every connection and removes the folder.
#include "tools/mod/Toolbox.hpp"

#include <atomic>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>

namespace ostrel::bridge {

inline constexpr const char* protocolVersion = "2025-06-18";
// The longest request line a connection takes; a longer one ends the connection.
inline constexpr std::size_t longestLine = 16 * 1024 * 1024;

// The open connections of a server, so that ending it can close them.
struct Connections {
  std::mutex lock;
  std::set<int> open;
  bool ended = false;
};

class ToolServer {
 public:
  // Makes the folder (below $XDG_RUNTIME_DIR when usable, else /tmp), listens and accepts.
  static std::expected<std::unique_ptr<ToolServer>, std::error_code> start(std::shared_ptr<tools::Toolbox> toolbox);
  // The same below a given folder.
  static std::expected<std::unique_ptr<ToolServer>, std::error_code> startIn(const std::filesystem::path& base,
                                                                             std::shared_ptr<tools::Toolbox> toolbox);
  ~ToolServer();
  ToolServer(const ToolServer&) = delete;
  ToolServer& operator=(const ToolServer&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& socketPath() const { return socket_; }

 private:
  ToolServer() = default;
  std::filesystem::path folder_;
  std::filesystem::path socket_;
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<Connections> connections_ = std::make_shared<Connections>();
  std::thread accept_;
};

// The folder below which turn sockets go: $XDG_RUNTIME_DIR when it is an absolute folder and
// a socket path there fits, else /tmp.
std::filesystem::path socketBase(const char* runtimeDir);

// Serves one accepted connection until its peer closes, it breaks a rule, or the server ends.
void serve(int fd, std::shared_ptr<tools::Toolbox> toolbox, std::shared_ptr<Connections> connections);

}  // namespace ostrel::bridge
