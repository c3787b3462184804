#pragma once
// The engine's error: a message of its own, a system input/output error, or an error of the
// JSON reader. Its display text is what a peer receives as an error answer's message; its kind
// says which error answer that is (protocol/Rpc maps kinds to codes, in that one place).
#include <cstddef>
#include <optional>
#include <string>
#include <system_error>

namespace ostrel {

class Error {
 public:
  // What a peer is told: a request that was tried and failed, or a method nobody offers.
  enum class Kind { failed, unknownMethod };

  static Error message(std::string text, Kind kind = Kind::failed) {
    return Error(kind, Source::message, std::move(text), {}, {}, {});
  }
  static Error io(std::error_code code) { return Error(Kind::failed, Source::io, {}, code, {}, {}); }
  static Error io(int errnoValue) { return io(std::error_code(errnoValue, std::system_category())); }
  // A reader problem; line and column when the reader knows the position.
  static Error json(std::string text, std::optional<std::size_t> line = {}, std::optional<std::size_t> column = {}) {
    return Error(Kind::failed, Source::json, std::move(text), {}, line, column);
  }

  Kind kind() const { return kind_; }
  std::error_code code() const { return code_; }

  // The message; the system's text; or the reader's text followed by " at line L column C".
  std::string text() const;

 private:
  enum class Source { message, io, json };
  Error(Kind kind, Source source, std::string text, std::error_code code, std::optional<std::size_t> line,
        std::optional<std::size_t> column)
      : kind_(kind), source_(source), text_(std::move(text)), code_(code), line_(line), column_(column) {}
  Kind kind_;
  Source source_;
  std::string text_;
  std::error_code code_;
  std::optional<std::size_t> line_;
  std::optional<std::size_t> column_;
};

// The system's text for an error number ("No such file or directory (os error 2)" style is not
// used: the plain strerror text).
std::string systemText(int errnoValue);

}  // namespace ostrel
