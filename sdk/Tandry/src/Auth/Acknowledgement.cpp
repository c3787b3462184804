#include "Acknowledgement.hpp"

#include "Tandry/Text/Texts.hpp"

namespace Tandry {

std::expected<void, TandryError> acknowledged(const std::expected<AuthAPI::SuccessResponse, TandryError>& answer,
                                              std::string_view op) {
  if (!answer) return std::unexpected(answer.error());
  if (answer->success) return {};
  TandryError refusal;
  refusal.op = std::string(op);
  refusal.status = 200;
  refusal.code = "unsuccessful";
  refusal.message = std::string(op) + std::string(Texts::answeredUnsuccessful);
  return std::unexpected(refusal);
}

}  // namespace Tandry
