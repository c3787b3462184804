#pragma once

#include <string_view>

// The accessibility classes written with an item's data.
namespace Tandry::KeychainAccessible {

inline constexpr std::string_view afterFirstUnlockThisDeviceOnly = "afterFirstUnlockThisDeviceOnly";
inline constexpr std::string_view whenUnlockedThisDeviceOnly = "whenUnlockedThisDeviceOnly";

}  // namespace Tandry::KeychainAccessible
