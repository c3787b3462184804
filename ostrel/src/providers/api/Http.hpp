#pragma once
// One HTTP exchange over libcurl, run on a thread of its own: the response head, then the body
// as lines (status 200) or whole (any other status), handed over a channel. Redirects are never
// followed; certificates are checked against the system's trust store.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::providers::api {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;  // "name: value"
  std::string body;
  std::optional<std::chrono::milliseconds> overall;  // no limit when absent
};

struct HttpItem {
  enum class Kind {
    head,         // status and Retry-After arrived
    line,         // one body line of a 200 answer
    body,         // the whole body of another answer
    unreachable,  // no response head: text is the client's error
    broken,       // the body broke off: text says why
    end,          // the exchange is over
  };
  Kind kind;
  long status = 0;
  std::optional<std::string> retryAfter;
  std::string text;
};

class HttpExchange {
 public:
  static std::shared_ptr<HttpExchange> start(HttpRequest request);
  // The next item, or nothing when none came within the timeout.
  std::optional<HttpItem> next(std::chrono::milliseconds timeout);
  // Gives the exchange up: the transfer ends at its next callback.
  void abandon();
  ~HttpExchange();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The head timeout of a chat answer.
inline constexpr std::chrono::seconds headLimit{600};

}  // namespace ostrel::providers::api
