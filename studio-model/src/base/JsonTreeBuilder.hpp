#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace VezuveVor::JsonReader {

// Parser events turned into a JSON value, refusing arrays and objects nested deeper than a
// limit as soon as the parser reaches one.
class JsonTreeBuilder {
 public:
  using Json = nlohmann::json;

  JsonTreeBuilder(Json& root, int depthLimit) : dom_(root, /*allow_exceptions=*/false), limit_(depthLimit) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(std::int64_t value) { return dom_.number_integer(value); }
  bool number_unsigned(std::uint64_t value) { return dom_.number_unsigned(value); }
  bool number_float(double value, const std::string& text) { return dom_.number_float(value, text); }
  bool string(std::string& value) { return dom_.string(value); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool key(std::string& value) { return dom_.key(value); }
  bool start_object(std::size_t size) { return enter() && dom_.start_object(size); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t size) { return enter() && dom_.start_array(size); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) {
    return dom_.parse_error(position, token, error);
  }

  // Counts one level of nesting that does not reach the tree; false beyond the limit.
  bool enter() {
    if (++depth_ > limit_) {
      tooDeep_ = true;
      return false;
    }
    return true;
  }
  void leave() { --depth_; }
  // Whether `levels` more levels of nesting stay within the limit.
  bool roomFor(int levels) const { return depth_ + levels <= limit_; }
  int depth() const { return depth_; }
  bool tooDeep() const { return tooDeep_; }

 private:
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  int limit_;
  int depth_ = 0;
  bool tooDeep_ = false;
};

}  // namespace VezuveVor::JsonReader
