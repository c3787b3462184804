#pragma once
#include <cstdint>
#include <string>

namespace VezuveVor {

// The error of reading and writing package documents. Carries no message for users; screens
// choose their own words per case.
struct DocumentError {
  enum class Kind { newerFormat, damaged, io, outside };

  Kind kind;
  std::int64_t format = 0;  // newerFormat: the document's format
  std::string text;         // damaged: why; outside: the path as the package names it
  int errorNumber = 0;      // io: the system error number

  static DocumentError newerFormat(std::int64_t format) { return {Kind::newerFormat, format, {}, 0}; }
  static DocumentError damaged(std::string text) { return {Kind::damaged, 0, std::move(text), 0}; }
  static DocumentError io(int errorNumber) { return {Kind::io, 0, {}, errorNumber}; }
  // A path of the package that leads out of it (through a symbolic link, for one).
  static DocumentError outside(std::string path) { return {Kind::outside, 0, std::move(path), 0}; }

  // For logs and developer tools: "newer format 11", "damaged: ...", the system's words for an io error,
  // "media/a.caf is outside the package".
  std::string description() const;

  bool operator==(const DocumentError&) const = default;
};

}  // namespace VezuveVor
