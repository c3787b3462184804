#include "Corvane/Backend/RouteCoding.hpp"

#include "Corvane/Backend/Texts.hpp"

#include <stdexcept>

namespace Corvane::Backend {

void notACase(const nlohmann::json& json, std::string_view enumeration) {
  throw std::invalid_argument(json.dump() + std::string(Texts::notACase) + std::string(enumeration));
}

}  // namespace Corvane::Backend
