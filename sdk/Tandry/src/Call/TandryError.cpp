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
  // The message begins with the operation's name as a rule: the name is not said twice.
  std::string_view said = message;
  if (!op.empty() && said.starts_with(op) && said.substr(op.size()).starts_with(": ")) said.remove_prefix(op.size() + 2);
  std::string text = op + ": " + std::to_string(status) + " " + code + ": " + std::string(said);
  if (requestId) {
    text += Texts::request;
    text += *requestId;
    text += ")";
  }
  return text;
}

}  // namespace Tandry
