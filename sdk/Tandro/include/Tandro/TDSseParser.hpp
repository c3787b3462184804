#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tandro {

// Turns the arriving text of a server-sent event stream into events. It keeps an offset into its
// buffer instead of erasing from the front, so a chunk costs time in proportion to its own length,
// and a line still open beyond 1 MiB overflows the parser.
class TDSseParser {
 public:
  struct Event {
    std::optional<std::string> event;
    std::string payload;
    friend bool operator==(const Event&, const Event&) = default;
  };

  static constexpr std::size_t maxPendingLine = 1 << 20;

  // The events the chunk completed, in order.
  std::vector<Event> consume(std::string_view chunk);
  // A line grew past the limit; the parser takes nothing more.
  bool overflowed() const { return overflowed_; }

 private:
  void line(std::string_view text, std::vector<Event>& events);

  std::string buffer_;
  std::size_t start_ = 0;    // where the pending line begins
  std::size_t scanned_ = 0;  // how far the pending line was searched for a line feed
  std::vector<std::string> dataLines_;
  std::optional<std::string> eventName_;
  bool overflowed_ = false;
};

}  // namespace Tandro
