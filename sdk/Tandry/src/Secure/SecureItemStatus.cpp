#include "Tandry/Secure/SecureItemStatus.hpp"

#include "Tandry/Text/Texts.hpp"

namespace Tandry {

std::string SecureItemStatus::describe(std::int32_t status) {
  std::string_view meaning = status == notFound                ? Texts::itemNotFound
                             : status == duplicateItem         ? Texts::itemAlreadyThere
                             : status == interactionNotAllowed ? Texts::keyringLocked
                             : status == missingEntitlement    ? Texts::groupNotOurs
                             : status == noAccessForItem       ? Texts::keyringRefused
                             : status == keyUnavailable        ? Texts::keyNotKept
                                                               : Texts::keyringFailed;
  return std::string(meaning) + ", " + std::string(Texts::statusPrefix) + std::to_string(status);
}

}  // namespace Tandry
