#pragma once

#include <optional>
#include <string_view>

namespace Tandro {

// A request method of a backend route.
class TDMethod {
 public:
  enum Value { get, post, patch, put, remove, query };

  constexpr TDMethod(Value value) : value_(value) {}
  // Exactly one of the six wire texts, compared case-sensitively.
  static std::optional<TDMethod> fromRawValue(std::string_view text);

  constexpr Value value() const { return value_; }
  std::string_view rawValue() const;
  constexpr bool carriesBody() const { return value_ != get; }

  friend constexpr bool operator==(TDMethod a, TDMethod b) { return a.value_ == b.value_; }

 private:
  Value value_;
};

}  // namespace Tandro
