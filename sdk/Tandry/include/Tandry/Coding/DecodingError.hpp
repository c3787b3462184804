#pragma once

#include "Tandry/Text/TandryJSON.hpp"

#include <string>

namespace Tandry::Coding {

// The first failure of reading a record: its kind, where it happened and its text. Its what() is
// the description the SDK's messages carry: "data corrupted at token_type: token_type is not
// \"Bearer\"", or without "at ..." for the document itself.
class DecodingError : public TandryJSON::DecodingFailure {
 public:
  enum class Kind { keyMissing, valueMissing, typeMismatch, dataCorrupted };

  DecodingError(Kind kind, std::string path, std::string text);

  Kind kind() const { return kind_; }
  const std::string& path() const { return path_; }
  const std::string& text() const { return text_; }

  static std::string_view kindName(Kind kind);

 private:
  Kind kind_;
  std::string path_;
  std::string text_;
};

}  // namespace Tandry::Coding
