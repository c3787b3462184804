#pragma once
// A model reference: a provider and optionally one of its models, "provider/model" or "provider".
#include "protocol/Error.hpp"
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct Target {
  std::string provider;
  std::optional<std::string> model;

  static std::expected<Target, Error> parse(std::string_view text);
  // Whether text is a valid provider part.
  static bool validProvider(std::string_view provider);
  // "provider/model", or the provider alone.
  std::string id() const;
  bool operator==(const Target&) const = default;
};

}  // namespace ostrel
