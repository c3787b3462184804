#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Tandro {

// The strict JSON model of sealed fields: member order and the exact text of every number are
// kept, reading refuses anything outside RFC 8259 with the byte offset of the fault, and writing is
// compact with one fixed escaping.
class WireJSON {
 public:
  struct Member;
  struct Number {
    std::string text;
    friend bool operator==(const Number&, const Number&) = default;
  };
  using Array = std::vector<WireJSON>;
  using Object = std::vector<Member>;
  enum class Kind { boolean, number, string, array, object, null };

  // The failure of reading: "not JSON at byte N: reason".
  struct Malformed {
    std::string message;
    friend bool operator==(const Malformed&, const Malformed&) = default;
  };

  static constexpr int maxDepth = 128;

  WireJSON() = default;
  static WireJSON boolean(bool flag) { return WireJSON(Storage(flag)); }
  static WireJSON number(std::string text) { return WireJSON(Storage(Number{std::move(text)})); }
  static WireJSON string(std::string text) { return WireJSON(Storage(std::move(text))); }
  static WireJSON array(Array items) { return WireJSON(Storage(std::move(items))); }
  static WireJSON object(Object members) { return WireJSON(Storage(std::move(members))); }
  static WireJSON null() { return WireJSON(); }

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  const bool* boolValue() const { return std::get_if<bool>(&storage_); }
  const Number* numberValue() const { return std::get_if<Number>(&storage_); }
  const std::string* stringValue() const { return std::get_if<std::string>(&storage_); }
  const Array* arrayValue() const { return std::get_if<Array>(&storage_); }
  Array* arrayValue() { return std::get_if<Array>(&storage_); }
  const Object* objectValue() const { return std::get_if<Object>(&storage_); }
  Object* objectValue() { return std::get_if<Object>(&storage_); }

  // The whole buffer as one value, whitespace allowed around it.
  static std::expected<WireJSON, Malformed> read(std::string_view bytes);
  // Appends the compact text.
  void write(std::string& out) const;
  std::string written() const {
    std::string out;
    write(out);
    return out;
  }
  // The value of the first member of that name when this is an object.
  const WireJSON* member(std::string_view name) const;

  friend bool operator==(const WireJSON&, const WireJSON&);

 private:
  using Storage = std::variant<bool, Number, std::string, Array, Object, std::monostate>;
  explicit WireJSON(Storage storage) : storage_(std::move(storage)) {}
  Storage storage_ = std::monostate{};
};

struct WireJSON::Member {
  std::string name;
  WireJSON value;
  friend bool operator==(const Member&, const Member&) = default;
};

inline bool operator==(const WireJSON& a, const WireJSON& b) { return a.storage_ == b.storage_; }

}  // namespace Tandro
