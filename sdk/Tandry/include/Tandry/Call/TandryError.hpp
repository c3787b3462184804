#pragma once

#include "Tandry/Text/JSONValue.hpp"

#include <optional>
#include <string>

namespace Tandry {

// The error of the whole SDK. `message` is a full sentence that, as a rule, begins with the
// operation's name; `status` is 0 when the failure arose before or without an answer.
struct TandryError {
  std::string op;
  int status = 0;
  std::string code;
  std::string message;
  std::optional<std::string> requestId;
  std::optional<double> retryAfter;
  std::optional<JSONValue> body;

  // A status the operation's contract does not declare.
  static TandryError undeclared(const std::string& op, int status);
  // "op: status code: message" (the message without the operation's name it begins with) and
  // " (request id)" when there is one.
  std::string description() const;
  // No answer came from the server.
  bool isNetworkError() const { return code == "network_error" || code == "timeout"; }

  friend bool operator==(const TandryError&, const TandryError&) = default;
};

}  // namespace Tandry
