#pragma once

#include "Tandry/HTTP/HTTPRequest.hpp"
#include "Tandry/HTTP/HTTPResponseHead.hpp"
#include "Tandry/HTTP/NetworkFailure.hpp"
#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/HTTP/TaskWatch.hpp"

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

namespace boost::asio::ssl {
class context;
}

namespace Tandry {

class HTTPConnectionPool;

// Which check a refused certificate failed (OpenSSL's verify result), in words a user can act on.
std::string certificateProblem(long verifyResult);
struct HTTPConnection;

// A whole answer, or as much of its body as its limit let in.
struct HTTPAnswer {
  HTTPResponseHead head;
  std::string data;
  // The body went on past the limit (or, for a limit that wants no more, was not over at it):
  // `data` holds the limit's bytes, and the rest was never read (the connection was closed rather
  // than drained).
  bool cut = false;
};

// How much of an answer's body to take in, decided once its head has come.
struct HTTPBodyCap {
  std::size_t most = std::numeric_limits<std::size_t>::max();
  // The first `most` bytes are all that is wanted: once they are in, the exchange ends at once,
  // without waiting to learn whether more would come. Otherwise one byte more is read, to tell a
  // body that goes on past the limit from one that ends at it.
  bool enough = false;
};
using HTTPBodyLimit = std::function<HTTPBodyCap(const HTTPResponseHead&)>;

// The body of an answer whose head has arrived, read piece by piece on the session's executor.
class HTTPBodySource {
 public:
  static constexpr std::size_t pieceSize = 256 * 1024;

  virtual ~HTTPBodySource() = default;
  // Appends the next bytes, at most `most` (and at most a piece), to `into` (so a caller that
  // collects bytes copies nothing) and gives how many came: 0 at the end of the body. `into` must
  // outlive the read; on a failure it is unchanged.
  virtual Runtime::Task<std::expected<std::size_t, NetworkFailure>> read(std::string& into, std::size_t most) = 0;
  Runtime::Task<std::expected<std::size_t, NetworkFailure>> read(std::string& into) { return read(into, pieceSize); }
  // Where the reads run: a task started there reads each piece without a hop to another strand
  // and back.
  virtual Runtime::Executor executor() const = 0;
};

struct HTTPStreamedAnswer {
  HTTPResponseHead head;
  std::shared_ptr<HTTPBodySource> body;
};

// The HTTP engine: HTTP/1.1 over TLS (Boost.Beast over Asio SSL on OpenSSL), every peer checked
// against the trust store with its host name (SNI sent), connections kept alive and reused, no
// redirect ever followed, no cookies, no cache. The time-out is both an idle time-out (an exchange
// fails when no byte moves for that long) and the time limit of a whole answer: `send` fails when
// the answer has not come whole within it (sending a request body, which progress reports, is
// bounded by the idle time-out alone), `open` when the head has not come within it; the body of an
// opened answer with a status from 200 to 299, a long stream, is bounded by the idle time-out
// only, while that of a refusal stays under the time limit. A request's own deadline shortens the
// time limit, never lengthens it.
// Arguments are taken by reference: g++ 12 mishandles by-value arguments made inside a co_await
// expression.
class HTTPSession : public std::enable_shared_from_this<HTTPSession> {
 public:
  struct Options {
    Runtime::Clock::Duration timeout = std::chrono::seconds(60);
    // PEM certificates to trust instead of the system's store (tests).
    std::string trustFile;
    // Where the I/O runs; the SDK's shared executor when empty.
    std::optional<Runtime::Executor> executor;
    std::size_t idleConnectionsPerHost = 8;
  };

  static std::shared_ptr<HTTPSession> make(Options options);
  // One each per process, made on first use: 60 and 180 seconds, the system's trust store.
  static std::shared_ptr<HTTPSession> defaultSession();
  static std::shared_ptr<HTTPSession> uploadSession();

  ~HTTPSession();
  Runtime::Clock::Duration timeout() const { return options_.timeout; }

  // Sends the request and reads the whole answer, or its body up to the limit (none: all of it);
  // progress and metrics go to the watch when there is one.
  Runtime::Task<std::expected<HTTPAnswer, NetworkFailure>> send(const HTTPRequest& request,
                                                                const std::shared_ptr<TaskWatch>& watch = nullptr,
                                                                const HTTPBodyLimit& limit = nullptr);
  // The same with a request the session takes over rather than copies.
  Runtime::Task<std::expected<HTTPAnswer, NetworkFailure>> send(HTTPRequest&& request,
                                                                const std::shared_ptr<TaskWatch>& watch = nullptr,
                                                                const HTTPBodyLimit& limit = nullptr);
  // Sends the request and gives the answer's head with its body still to be read.
  Runtime::Task<std::expected<HTTPStreamedAnswer, NetworkFailure>> open(const HTTPRequest& request);

  const Runtime::Executor& executor() const { return executor_; }
  // The TLS settings every connection of the session uses (what it trusts), for other protocols
  // that speak to the same peers. Made on the first connection: reading the system's trust store
  // takes tens of milliseconds, which a program that makes its client as it starts should not wait
  // for. Any thread.
  const std::shared_ptr<boost::asio::ssl::context>& tls() const;

 private:
  explicit HTTPSession(Options options);
  friend struct HTTPExchange;

  Options options_;
  Runtime::Executor executor_;
  std::unique_ptr<HTTPConnectionPool> pool_;
  mutable std::once_flag tlsMade_;
  mutable std::shared_ptr<boost::asio::ssl::context> tls_;
};

}  // namespace Tandry
