#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace VezuveVor {

// A random (version 4) UUID.
struct UUID {
  std::array<std::uint8_t, 16> bytes{};

  static UUID random();
  // Lower-case 8-4-4-4-12 text.
  std::string text() const;

  bool operator==(const UUID&) const = default;
};

}  // namespace VezuveVor
