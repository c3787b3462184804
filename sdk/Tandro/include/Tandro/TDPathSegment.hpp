#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace Tandro {

class BackendError;

// One component of a route's path: a fixed literal, or the raw value of a path parameter.
struct TDPathSegment {
  enum class Kind { literal, param };
  Kind kind = Kind::literal;
  std::string text;

  TDPathSegment(const char* literal) : kind(Kind::literal), text(literal) {}
  TDPathSegment(std::string literal) : kind(Kind::literal), text(std::move(literal)) {}
  static TDPathSegment param(std::string value) { return TDPathSegment(Kind::param, std::move(value)); }

  // "/" and the segments joined by "/": literals as written, parameter values percent-encoded
  // outside the URI-component set. A literal that is not plain, or a value that is not one
  // segment, is refused with an encoding error and nothing later is looked at.
  static std::expected<std::string, BackendError> pathText(const std::vector<TDPathSegment>& segments);
  // Plain characters only, escapes that decode to UTF-8, and the decoded text one segment with
  // neither "/" nor "\".
  static bool isPlain(std::string_view text);
  // Not empty, no control or format character, and after NFKC no "." or ".." between slashes or
  // backslashes.
  static bool isOneSegment(std::string_view text);

  friend bool operator==(const TDPathSegment&, const TDPathSegment&) = default;

 private:
  TDPathSegment(Kind k, std::string t) : kind(k), text(std::move(t)) {}
};

// The text with everything outside "A-Za-z0-9-_.!~*'()" percent-encoded as UTF-8 bytes.
std::string tdURIComponentEncoded(std::string_view text);

}  // namespace Tandro
