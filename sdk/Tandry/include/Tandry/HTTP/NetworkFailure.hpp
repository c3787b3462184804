#pragma once

#include <boost/system/error_code.hpp>

#include <cstdint>
#include <string>

namespace Tandry {

// Why an exchange ended without a whole HTTP answer: the system's error and its readable
// description, or a cancellation; and how far the exchange had come, so that a caller can tell a
// request that never left from one the server may have acted on.
struct NetworkFailure {
  boost::system::error_code code;
  std::string description;
  bool cancelled = false;
  // The whole request had gone out.
  bool requestSent = false;
  // Bytes of the answer (head and body) that had come.
  std::uint64_t received = 0;
  // The exchange ran past its time limit (idle, or the whole call's).
  bool timedOut = false;
};

}  // namespace Tandry
