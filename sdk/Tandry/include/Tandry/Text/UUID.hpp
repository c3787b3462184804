#pragma once

#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace Tandry {

// A UUID; its text is the canonical 36-character form in upper case.
struct UUID {
  std::array<unsigned char, 16> bytes{};

  // A new random (version 4) UUID.
  static UUID random();
  // Either letter case; absent for anything but the 8-4-4-4-12 form.
  static std::optional<UUID> parse(std::string_view text);
  std::string text() const;

  friend auto operator<=>(const UUID&, const UUID&) = default;
};

}  // namespace Tandry
