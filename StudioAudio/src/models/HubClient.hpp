#pragma once
// Blocking HTTP requests to the model hub over libcurl: redirects followed by hand, each to https
// only (http only to this computer), at most a few; stalled transfers time out, and so do those
// slower than a floor rate over a window; a stop aborts.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <stop_token>
#include <string>

namespace StudioAudio::Models {

class HubClient {
 public:
  enum class Failure { unreachable, address, cancelled, refusedBody, tooSlow };
  struct Reply {
    long status = 0;
    std::string commit;  // x-repo-commit, where the hub sends it
  };
  // Takes the body's bytes of a reply with this status; false ends the transfer (refusedBody).
  using Sink = std::function<bool(long status, std::span<const char> bytes)>;

  struct Limits {
    std::chrono::seconds stall{30};    // no byte for this long: unreachable
    std::chrono::seconds connect{20};
    // Fewer than `slowest` bytes a second over `slowFor` (from the transfer's start, then window
    // after window): tooSlow. Zero: no floor.
    std::int64_t slowest = 0;
    std::chrono::milliseconds slowFor{60'000};
  };

  HubClient(Limits limits, std::stop_token stop, std::function<void()> tick = {});

  // Whether an address may be fetched: https, or http to a loopback host.
  static bool allowed(const std::string& url);

  // GET, from byte `from` on when it is above zero (Range). The sink sees only the final reply's body.
  std::expected<Reply, Failure> get(const std::string& url, std::int64_t from, const Sink& sink) const;
  // A small body (a listing), at most `limit` bytes.
  std::expected<std::pair<Reply, std::string>, Failure> text(const std::string& url, std::size_t limit) const;

 private:
  Limits limits_;
  std::stop_token stop_;
  std::function<void()> tick_;  // called while a transfer runs, for progress
};

}  // namespace StudioAudio::Models
