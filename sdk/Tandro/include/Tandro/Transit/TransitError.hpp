#pragma once

#include <string>

namespace Tandro {

// A failure of field encryption's formats and cryptography; `message` is the whole sentence.
struct TransitError {
  enum class Code { unopenable, malformed, unverified };
  Code code = Code::malformed;
  std::string message;

  friend bool operator==(const TransitError&, const TransitError&) = default;
};

}  // namespace Tandro
