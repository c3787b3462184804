#pragma once

#include <string>

namespace Tandry {

// A failure of the shared JSON coders: text that is not JSON, a value of the wrong shape, a number
// that cannot be written, or nesting deeper than the decoder allows.
struct JSONError {
  std::string message;

  friend bool operator==(const JSONError&, const JSONError&) = default;
};

}  // namespace Tandry
