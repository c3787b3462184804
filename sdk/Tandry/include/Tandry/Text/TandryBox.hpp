#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace Tandry {

// An immutable shared box whose coding, equality and hashing are those of the value inside; a
// box of a record reads and writes exactly the JSON of the record.
template <class T>
class TandryBox {
 public:
  explicit TandryBox(T value) : value_(std::make_shared<const T>(std::move(value))) {}
  const T& value() const { return *value_; }

  friend bool operator==(const TandryBox& a, const TandryBox& b) { return a.value() == b.value(); }

 private:
  std::shared_ptr<const T> value_;
};

}  // namespace Tandry

template <class T>
struct nlohmann::adl_serializer<Tandry::TandryBox<T>> {
  static Tandry::TandryBox<T> from_json(const json& json) { return Tandry::TandryBox<T>(json.get<T>()); }
  static void to_json(json& json, const Tandry::TandryBox<T>& box) { json = box.value(); }
};

template <class T>
struct std::hash<Tandry::TandryBox<T>> {
  std::size_t operator()(const Tandry::TandryBox<T>& box) const { return std::hash<T>{}(box.value()); }
};
