#pragma once

#include "Tandro/Texts.hpp"

#include <Tandry/Call/TandryError.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Tandro {

// The rules of one read of the chat's older history, shared by the chat's read and the page
// route: a limit or turns, not both; turns from 1 to 20; and, for the route (`withLimit`), a
// limit from 1 to 1000.
inline std::optional<Tandry::TandryError> partsQueryProblem(std::optional<std::int64_t> limit,
                                                            std::optional<std::int64_t> turns, bool withLimit) {
  auto refused = [](std::string message) {
    return Tandry::TandryError{"ListChatParts", 0, "invalid_request", std::move(message), {}, {}, {}};
  };
  if (limit && turns) return refused(std::string(Texts::limitOrTurns));
  if (!limit && turns && (*turns < 1 || *turns > 20))
    return refused(std::string(Texts::turnsRange) + std::to_string(*turns) + ")");
  if (withLimit && limit && (*limit < 1 || *limit > 1000)) return refused(std::string(Texts::limitRange));
  return std::nullopt;
}

}  // namespace Tandro
