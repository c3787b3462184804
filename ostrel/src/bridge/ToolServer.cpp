/*
 * Accepts connections on a private Unix socket and answers JSON-RPC requests, one per line. The
 * accept loop gives each connection to serve, which splits the bytes into lines and passes them to
 * handle; tool calls go on to threads of their own. Replies may therefore come in another order
 * than the requests, matched by id. Detached threads share ownership of the toolbox, the writer
 * and the connection set, so they can outlive the server object.
 */
#include "bridge/ToolServer.hpp"

#include "protocol/Rpc.hpp"
#include "tools/Texts.hpp"
#include "util/Json.hpp"
#include "util/Text.hpp"
#include "util/Errno.hpp"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ostrel::bridge {
namespace {

using nlohmann::json;

constexpr std::size_t socketPathRoom = sizeof(sockaddr_un::sun_path);

// Writes reply lines of one connection; several threads share it.
class Writer {
 public:
  explicit Writer(int fd) : fd_(fd) {}
  // Runs when the last owner lets go, which may be a tool thread that finishes after its
  // connection has ended.
  ~Writer() { ::close(fd_); }
  void send(const std::string& line) {
    // Held for the whole line: a send may take only part of it, and another thread's reply must
    // not land in between.
    std::lock_guard hold(lock_);
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
      ssize_t n = ::send(fd_, p, left, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        return;  // a failed write is dropped
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }

 private:
  int fd_;
  std::mutex lock_;
};

// The added newline ends the message, in the same framing that serve reads.
void reply(Writer& writer, const json& id, json result) {
  writer.send(util::compact(rpc::result(id, std::move(result))) + "\n");
}

void replyError(Writer& writer, const json& id, const Error& error) {
  writer.send(util::compact(rpc::error(id, error)) + "\n");
}

void handle(const std::string& line, const std::shared_ptr<tools::Toolbox>& toolbox,
            const std::shared_ptr<Writer>& writer) {
  json message;
  if (!util::parse(line, message)) return;
  if (!message.is_object()) return;
  auto id = message.find("id");
  auto method = message.find("method");
  // A message without an id is a notification and gets no answer, nor does one without a method
  // name.
  if (id == message.end() || method == message.end() || !method->is_string()) return;
  json params = message.contains("params") ? message["params"] : json();
  const std::string& name = method->get_ref<const std::string&>();
  if (name == "ping") return reply(*writer, *id, json::object());
  if (name == "initialize") {
    // The client's own version is echoed when it sends one as a string; the constant is only the
    // fallback.
    std::string version = protocolVersion;
    if (params.is_object())
      if (auto v = params.find("protocolVersion"); v != params.end() && v->is_string()) version = v->get<std::string>();
    return reply(*writer, *id,
                 json{{"protocolVersion", version},
                      {"capabilities", {{"tools", json::object()}}},
                      {"serverInfo", {{"name", "ostrel"}, {"version", "0.1.0"}}}});
  }
  if (name == "tools/list") {
    json list = json::array();
    for (const auto& spec : toolbox->specs())
      list.push_back({{"name", spec.name}, {"description", spec.description}, {"inputSchema", spec.schema}});
    return reply(*writer, *id, json{{"tools", std::move(list)}});
  }
  if (name != "tools/call")
    return replyError(*writer, *id,
                      Error::message(std::string(tools::text::methodNotFound), Error::Kind::unknownMethod));
  // A missing or non-string name leaves this empty, and missing arguments stay null; the toolbox
  // is called with them all the same.
  std::string tool;
  json arguments;
  if (params.is_object()) {
    if (auto n = params.find("name"); n != params.end() && n->is_string()) tool = n->get<std::string>();
    if (auto a = params.find("arguments"); a != params.end()) arguments = *a;
  }
  // Tools run on their own thread, so the connection keeps reading while they work.
  std::thread([toolbox, writer, callId = *id, tool = std::move(tool), arguments = std::move(arguments)] {
    auto output = toolbox->call(tool, arguments);
    // A failed tool is still a normal result with isError set; the JSON-RPC error form is kept for
    // unknown methods.
    reply(*writer, callId,
          json{{"content", json::array({json{{"type", "text"}, {"text", output.text}}})}, {"isError", output.failed}});
  }).detach();
}

void acceptLoop(int listener, std::shared_ptr<std::atomic<bool>> stop, std::shared_ptr<tools::Toolbox> toolbox,
                std::shared_ptr<Connections> connections) {
  while (!stop->load()) {
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      // The listener does not block, so having no client waiting also ends up here. The short
      // sleep avoids a busy loop and bounds how long the destructor waits for the stop flag to be
      // seen.
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
      continue;
    }
    {
      // The check and the insert share one lock with the destructor. A connection is either in the
      // set before the destructor shuts the set down, or it sees ended and is closed here.
      std::lock_guard hold(connections->lock);
      if (connections->ended) {
        ::close(fd);
        break;
      }
      connections->open.insert(fd);
    }
    std::thread(serve, fd, toolbox, connections).detach();
  }
  ::close(listener);
}

}  // namespace

std::filesystem::path socketBase(const char* runtimeDir) {
  // "/ostrel-" + 13 characters + "/tools"
  constexpr std::size_t suffix = 8 + 13 + 6;
  // On Linux the room is 108 bytes and the suffix 27, so a folder of 80 bytes fits (107 plus the
  // closing NUL) and one of 81 does not.
  if (runtimeDir && runtimeDir[0] == '/' && std::strlen(runtimeDir) + suffix < socketPathRoom) {
    struct stat st {};
    if (::stat(runtimeDir, &st) == 0 && S_ISDIR(st.st_mode)) return runtimeDir;
  }
  return "/tmp";
}

std::expected<std::unique_ptr<ToolServer>, std::error_code> ToolServer::start(std::shared_ptr<tools::Toolbox> toolbox) {
  return startIn(socketBase(std::getenv("XDG_RUNTIME_DIR")), std::move(toolbox));
}

std::expected<std::unique_ptr<ToolServer>, std::error_code> ToolServer::startIn(
    const std::filesystem::path& base, std::shared_ptr<tools::Toolbox> toolbox) {
  std::unique_ptr<ToolServer> server(new ToolServer());
  server->folder_ = base / ("ostrel-" + util::uuid().substr(0, 13));
  server->socket_ = server->folder_ / "tools";
  if (server->socket_.native().size() >= socketPathRoom)
    return std::unexpected(std::error_code(ENAMETOOLONG, std::system_category()));
  if (::mkdir(server->folder_.c_str(), 0700) != 0) return std::unexpected(lastError());
  // The folder is the turn's alone: owner only, whatever the umask made of it.
  ::chmod(server->folder_.c_str(), 0700);
  // Takes errno before the clean-up calls can change it, then closes the listener, if there is
  // one, and removes the folder.
  auto fail = [&](int fd) {
    auto e = lastError();
    if (fd >= 0) ::close(fd);
    std::error_code ignored;
    std::filesystem::remove_all(server->folder_, ignored);
    return std::unexpected(e);
  };
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener < 0) return fail(-1);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, server->socket_.c_str(), server->socket_.native().size());
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return fail(listener);
  if (::listen(listener, SOMAXCONN) != 0) return fail(listener);
  // From here the accept thread owns the listener and closes it when its loop ends.
  server->accept_ = std::thread(acceptLoop, listener, server->stop_, std::move(toolbox), server->connections_);
  return server;
}

// The order matters: first no new connection may enter the set, then the open ones are shut down,
// and the folder goes only after the accept thread has ended. Descriptors are shut down but not
// closed, because each serve thread closes its own. Connection and tool threads are not waited
// for.
ToolServer::~ToolServer() {
  stop_->store(true);
  {
    std::lock_guard hold(connections_->lock);
    connections_->ended = true;
    for (int fd : connections_->open) ::shutdown(fd, SHUT_RDWR);
  }
  // A server whose start failed has no accept thread to join.
  if (accept_.joinable()) accept_.join();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void serve(int fd, std::shared_ptr<tools::Toolbox> toolbox, std::shared_ptr<Connections> connections) {
  // Erasing and closing happen under one lock. Otherwise the system could reuse the number for a
  // new connection, and the set would then lose or shut down the wrong one.
  auto forget = [&] {
    std::lock_guard hold(connections->lock);
    connections->open.erase(fd);
    ::close(fd);
  };
  int flags = ::fcntl(fd, F_GETFL);
  // The read loop takes every recv error but EINTR as the end, so a non-blocking descriptor would
  // end the connection as soon as no data was waiting.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // Tool threads may still reply after forget has closed fd; with a duplicate of their own they
  // can't write to a reused number.
  int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return forget();
  auto writer = std::make_shared<Writer>(copy);

  std::string pending;
  std::size_t scanned = 0;  // bytes of pending known to hold no line end
  char buffer[8192];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t from = 0;
    bool broken = false;
    // Say "ab" arrives, then "c\nd". After the first read scanned is 2, so the search skips those
    // bytes and finds the newline at 3; "abc" is handled, "d" stays and scanned becomes 1. Long
    // lines in many pieces are thus not searched again from the start.
    for (std::size_t nl; (nl = pending.find('\n', scanned)) != std::string::npos; from = scanned = nl + 1) {
      std::string_view line(pending.data() + from, nl - from);
      if (line.size() > longestLine || !util::validUtf8(line)) {
        broken = true;
        break;
      }
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      handle(std::string(line), toolbox, writer);
    }
    if (broken) break;
    pending.erase(0, from);
    scanned = pending.size();
    if (pending.size() > longestLine) break;  // a line that never ends
  }
  forget();
}

}  // namespace ostrel::bridge
