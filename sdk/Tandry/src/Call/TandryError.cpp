#include "Tandry/Call/TandryError.hpp"

#include "Tandry/Text/Texts.hpp"

namespace Tandry {

TandryError TandryError::undeclared(const std::string& op, int status) {
  std::string message = op;
  message += Texts::serverAnswered;
  message += std::to_string(status);
  message += Texts::notDeclared;
  return TandryError{op, status, "undeclared_answer", std::move(message), std::nullopt, std::nullopt, std::nullopt};
}

std::string TandryError::description() const {
  std::string text = op + ": " + std::to_string(status) + " " + code + ": " + message;
  if (requestId) {
    text += Texts::request;
    text += *requestId;
    text += ")";
  }
  return text;
}

}  // namespace Tandry
