#include "VezuveVor/base/DocumentError.hpp"

namespace VezuveVor {

std::string DocumentError::description() const {
  switch (kind) {
    case Kind::newerFormat: return "newer format " + std::to_string(format);
    case Kind::damaged: return "damaged: " + text;
    case Kind::io: return "io error " + std::to_string(errorNumber);
  }
  return {};
}

} // namespace VezuveVor
