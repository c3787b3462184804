#include "protocol/Error.hpp"

#include <cstring>

namespace ostrel {

std::string systemText(int errnoValue) {
  char buffer[256];
  // GNU strerror_r returns the text, which may or may not be in buffer.
  const char* text = strerror_r(errnoValue, buffer, sizeof buffer);
  return text;
}

std::string Error::text() const {
  switch (source_) {
    case Source::message:
      return text_;
    case Source::io:
      if (code_.category() == std::system_category() || code_.category() == std::generic_category())
        return systemText(code_.value());
      return code_.message();
    case Source::json:
      if (line_ && column_) return text_ + " at line " + std::to_string(*line_) + " column " + std::to_string(*column_);
      return text_;
  }
  return text_;
}

}  // namespace ostrel
