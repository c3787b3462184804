#pragma once

#include "Tandry/Text/Date.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tandry {

// Where the realtime socket reports its connections and frames (the debug console's recorder).
// Called synchronously on the socket's executor: it must never wait. Every report carries the
// owner generation read when its connection was made, so reports of an earlier owner can be
// dropped. The address is given as requested; the receiver redacts it before it keeps it.
class RealtimeFrameSink {
 public:
  enum class Direction { in, out };
  virtual ~RealtimeFrameSink() = default;
  virtual std::uint64_t ownerGeneration() = 0;
  virtual void opened(const std::string& url, std::optional<std::uint64_t> owner, Date at) = 0;
  virtual void closed(const std::optional<std::string>& reason, std::optional<std::uint64_t> owner, Date at) = 0;
  virtual void record(Direction direction, std::string_view text, std::optional<std::uint64_t> owner, Date at) = 0;
  // The same for a frame the socket has parsed already (`parsed` is that document), so that a
  // receiver need not parse it again.
  virtual void recordParsed(Direction direction, std::string_view text, const nlohmann::json& parsed,
                            std::optional<std::uint64_t> owner, Date at) {
    (void)parsed;
    record(direction, text, owner, at);
  }
};

}  // namespace Tandry
