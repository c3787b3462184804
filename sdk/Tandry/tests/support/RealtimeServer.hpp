/*
 * Runs a realtime server script as a child process and drives a real socket against it.
 * RealtimeServer starts the script, reads the port from its first output line and then exchanges
 * one JSON line each way per command(). Live builds a RealtimeSocket for that port, whose executor
 * runs only inside until(). Check `problem` before using the server, and keep the server alive for
 * as long as a Live that uses it.
 */
#pragma once

#include "Tandry/Realtime/RealtimeSocket.hpp"

#include "support/FakeRealtime.hpp"
#include "support/RunTask.hpp"
#include "support/ScriptProcess.hpp"

#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef TANDRY_REALTIME_SERVER
#error "TANDRY_REALTIME_SERVER names tests/realtime/realtime_server.py"
#endif

namespace Tandry::Testing {

// The fake server with its own authority in a private folder, driven over its standard input.
class RealtimeServer {
 public:
  explicit RealtimeServer(std::vector<std::string> extra = {}) {
    char folder[] = "/tmp/tandry-realtime-XXXXXX";
    if (!mkdtemp(folder)) {
      problem = "no folder";
      return;
    }
    folder_ = folder;
    // Debian's interpreter, which has python3-websockets.
    std::vector<std::string> args{"/usr/bin/python3", TANDRY_REALTIME_SERVER, "--dir", folder_};
    args.insert(args.end(), extra.begin(), extra.end());
    ScriptProcess process;
    problem = startScript(args, process);
    child_ = process.child;
    to_ = process.to;
    from_ = process.from;
    if (!problem.empty()) return;
    char* line = nullptr;
    size_t size = 0;
    // The first line must look like "READY 8443": `line + 6` skips "READY " with its space,
    // leaving 8443 as the port. No line, or a different one, sets `problem`.
    if (getline(&line, &size, from_) > 0 && std::string(line).rfind("READY ", 0) == 0)
      port = std::atoi(line + 6);
    else
      problem = "the fake realtime server did not start (python3-websockets and openssl are needed)";
    std::free(line);
  }
  ~RealtimeServer() {
    // Closing the pipe gives the script end of input, so it has to come before the wait.
    if (to_) std::fclose(to_);
    if (child_ > 0) {
      int status = 0;
      // Waits up to 200 times 10 ms, about 2 seconds. Once the child is reaped, the next waitpid
      // returns -1, not 0, so the kill below is reached only while it still runs.
      for (int i = 0; i < 200 && waitpid(child_, &status, WNOHANG) == 0; ++i) usleep(10000);
      if (waitpid(child_, &status, WNOHANG) == 0) {
        kill(child_, SIGKILL);
        waitpid(child_, &status, 0);
      }
    }
    if (from_) std::fclose(from_);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  // Each request must get exactly one line back, or later answers would be paired with the wrong
  // requests. Without the flush the line could stay in the buffer while getline waits for its
  // answer. At end of output the result is a null JSON value.
  nlohmann::json command(const nlohmann::json& request) {
    std::string line = request.dump() + "\n";
    std::fputs(line.c_str(), to_);
    std::fflush(to_);
    char* reply = nullptr;
    size_t size = 0;
    nlohmann::json answer;
    if (getline(&reply, &size, from_) > 0) answer = nlohmann::json::parse(reply);
    std::free(reply);
    return answer;
  }
  std::string caFile() const { return folder_ + "/ca.pem"; }

  std::string problem;
  int port = 0;

 private:
  std::string folder_;
  pid_t child_ = -1;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
};


// A realtime socket over real websockets and TLS to the server, run on a context of its own for
// real time.
struct Live {
  // `adjust` may change the socket's settings before the socket is made.
  Live(RealtimeServer& server, const std::string& host = "localhost", bool trusted = true, double heartbeat = 2,
       const std::function<void(RealtimeSocket::Settings&)>& adjust = {}) {
    HTTPSession::Options options;
    if (trusted) options.trustFile = server.caFile();
    RealtimeSocket::Settings settings;
    settings.base = *URL::parse("https://" + host + ":" + std::to_string(server.port));
    settings.publishableKey = "pk_live_test";
    settings.session = HTTPSession::make(options);
    // Wraps the real connector to note each connection in `made`. The pointers are weak, so noting
    // a connection does not keep it alive and the destructor can wait for it to expire.
    settings.connector = [this, inner = beastConnector(settings.session)](const RealtimeRequest& request) {
      auto connection = inner(request);
      made.push_back(connection);
      return connection;
    };
    settings.frames = frames;
    settings.executor = context.get_executor();
    settings.status = RealtimeStatus::make(context.get_executor());
    settings.heartbeatSeconds = heartbeat;
    settings.openTimeout = 3;
    settings.backoff = {0.1, 0.2, 0.4};
    settings.refusedBackoff = {0.2, 0.4};
    if (adjust) adjust(settings);
    socket = RealtimeSocket::make(std::move(settings));
  }
  ~Live() {
    // start() only queues the disconnect; the until() below runs it, for at most about 10 seconds.
    start([this]() -> Runtime::Task<void> { co_await socket->disconnect(); });
    // Connections still at work on the I/O thread end here, before the context they report to.
    until([this] {
      return std::all_of(made.begin(), made.end(), [](const auto& connection) { return connection.expired(); });
    }, 10);
  }
  // Runs the context for real time until `done` or the time is up.
  template <class F>
  bool until(F done, double seconds = 30) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      // A context that has run out of work is stopped, and run_for would return at once; restart()
      // lets it take up work queued since.
      context.restart();
      context.run_for(std::chrono::milliseconds(20));
      if (done()) return true;
    }
    return done();
  }
  void settle(double seconds) {
    until([] { return false; }, seconds);
  }
  void start(std::move_only_function<Runtime::Task<void>()> work) { startTask(context, std::move(work), [](std::exception_ptr) {}); }
  std::size_t closesWith(const std::string& reason) {
    std::size_t n = 0;
    for (auto& report : frames->of("closed")) n += report.text == reason;
    return n;
  }

  // Declared first and so destroyed last, after the socket that uses its executor.
  boost::asio::io_context context;
  std::shared_ptr<RecordingFrames> frames = std::make_shared<RecordingFrames>();
  std::shared_ptr<RealtimeSocket> socket;
  std::vector<std::weak_ptr<RealtimeConnection>> made;
};

}  // namespace Tandry::Testing
