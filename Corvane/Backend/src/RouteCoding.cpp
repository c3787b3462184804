/*
 * Finds path parameters that would not stay one segment, and raises the error for JSON that
 * matches no text of an enumeration.
 */
#include "Corvane/Backend/RouteCoding.hpp"

#include "Corvane/Backend/Texts.hpp"
#include "Tandro/CodecFailure.hpp"
#include "Tandro/Texts.hpp"

#include <stdexcept>

namespace Corvane::Backend {

std::optional<Tandro::BackendError> separatorInParameter(const Tandro::TDRequest& request) {
  for (const auto& segment : request.path) {
    // Literal segments are skipped; the first parameter with a slash or backslash, such as "a/b",
    // is returned as an encode error.
    if (segment.kind != Tandro::TDPathSegment::Kind::param) continue;
    if (segment.text.find_first_of("/\\") == std::string::npos) continue;
    return Tandro::BackendError::encode(Tandro::CodecFailure(std::string(Tandro::Texts::pathParameter) + segment.text +
                                                             std::string(Tandro::Texts::isNotOneSegment)));
  }
  return std::nullopt;
}

void notACase(const nlohmann::json& json, std::string_view enumeration) {
  throw std::invalid_argument(json.dump() + std::string(Texts::notACase) + std::string(enumeration));
}

}  // namespace Corvane::Backend
