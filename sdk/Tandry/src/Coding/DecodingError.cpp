/*
 * Builds a decoding error whose message joins the kind, the path if there is one, and the text,
 * while keeping the three apart for callers.
 */
#include "Tandry/Coding/DecodingError.hpp"

#include "Tandry/Text/Texts.hpp"

namespace Tandry::Coding {

namespace {

std::string describe(DecodingError::Kind kind, const std::string& path, const std::string& text) {
  std::string description(DecodingError::kindName(kind));
  if (!path.empty()) {
    description += Texts::codingAt;
    description += path;
  }
  description += ": ";
  description += text;
  return description;
}

}  // namespace

// The base is initialized before the members, so describe reads path and text before they are
// moved from.
DecodingError::DecodingError(Kind kind, std::string path, std::string text)
    : DecodingFailure(describe(kind, path, text)), kind_(kind), path_(std::move(path)), text_(std::move(text)) {}

std::string_view DecodingError::kindName(Kind kind) {
  switch (kind) {
    case Kind::keyMissing:
      return Texts::keyMissing;
    case Kind::valueMissing:
      return Texts::valueMissing;
    case Kind::typeMismatch:
      return Texts::typeMismatch;
    case Kind::dataCorrupted:
      break;
  }
  return Texts::dataCorrupted;
}

}  // namespace Tandry::Coding
