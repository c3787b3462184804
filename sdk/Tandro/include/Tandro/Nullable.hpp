#pragma once

#include <optional>

namespace Tandro {

// A member that the wire carries as an explicit null, told apart from a member left out (an
// absent std::optional is left out; a Nullable null is written as null).
template <class T>
class Nullable {
 public:
  Nullable() = default;
  Nullable(std::optional<T> value) : value_(std::move(value)) {}
  static Nullable null() { return Nullable(); }
  static Nullable value(T payload) { return Nullable(std::optional<T>(std::move(payload))); }

  bool isNull() const { return !value_.has_value(); }
  // The payload; absent for null.
  const std::optional<T>& wrapped() const { return value_; }

  friend bool operator==(const Nullable&, const Nullable&) = default;

 private:
  std::optional<T> value_;
};

}  // namespace Tandro
