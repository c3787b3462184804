#pragma once
// A writer for objects whose members come in a fixed order (the session record lines):
// members are appended in the order the caller gives them.
#include "util/Json.hpp"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::util {

class JsonLine {
 public:
  JsonLine() {
    text_.reserve(128);
    text_ += '{';
  }

  JsonLine& text(std::string_view key, std::string_view value);
  JsonLine& boolean(std::string_view key, bool value);
  JsonLine& number(std::string_view key, std::uint64_t value);
  JsonLine& texts(std::string_view key, const std::vector<std::string>& values);
  // A value already written as JSON (a nested fixed-order object or array).
  JsonLine& raw(std::string_view key, std::string_view json);

  // The finished object text.
  std::string finish();

 private:
  void key(std::string_view name);
  std::string text_;
  bool first_ = true;
};

}  // namespace ostrel::util
