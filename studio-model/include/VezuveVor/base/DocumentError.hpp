#pragma once
#include <cstdint>
#include <string>

namespace VezuveVor {

// The error of reading and writing package documents. Carries no message for users; screens
// choose their own words per case.
struct DocumentError {
  enum class Kind { newerFormat, damaged, io };

  Kind kind;
  std::int64_t format = 0;  // newerFormat: the document's format
  std::string text;         // damaged: why
  int errorNumber = 0;      // io: the system error number

  static DocumentError newerFormat(std::int64_t format) { return {Kind::newerFormat, format, {}, 0}; }
  static DocumentError damaged(std::string text) { return {Kind::damaged, 0, std::move(text), 0}; }
  static DocumentError io(int errorNumber) { return {Kind::io, 0, {}, errorNumber}; }

  // For logs and developer tools: "newer format 11", "damaged: ...", "io error 13".
  std::string description() const;

  bool operator==(const DocumentError&) const = default;
};

} // namespace VezuveVor
