#pragma once
#include <cstdint>
#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace VezuveVor {

// The raw stretch [start, end) is removed from the edited time line.
struct Cut {
  std::int64_t start;
  std::int64_t end;

  std::int64_t length() const { return end - start; }

  nlohmann::json toJson() const;
  static std::expected<Cut, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const Cut&) const = default;
};

}  // namespace VezuveVor
