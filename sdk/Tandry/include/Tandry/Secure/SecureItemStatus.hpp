#pragma once

#include <cstdint>
#include <string>

// The status codes of secure-item operations. The stores of the system report the same numbers
// whatever holds the items, so that callers branch on one set of outcomes.
namespace Tandry::SecureItemStatus {

inline constexpr std::int32_t success = 0;
// No item matches.
inline constexpr std::int32_t notFound = -25300;
// An item with the same identity is already there.
inline constexpr std::int32_t duplicateItem = -25299;
// The store is locked and could not be unlocked now.
inline constexpr std::int32_t interactionNotAllowed = -25308;
// The process may not use the item's group.
inline constexpr std::int32_t missingEntitlement = -34018;
// The store refused the item, or no store answers.
inline constexpr std::int32_t noAccessForItem = -25243;
// A key could neither be stored nor read back.
inline constexpr std::int32_t keyUnavailable = -67671;

// What the status means and its number, for a log where the store gave no words of its own
// ("locked, status -25308").
std::string describe(std::int32_t status);

}  // namespace Tandry::SecureItemStatus
