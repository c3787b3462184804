/*
 * Holds what one operation needs to be sent and derives the request's parts from it. Path
 * parameters go through segment() before they become part of the path, queryFrom() collects items
 * in query_, and target() joins path and query when the request is made.
 */
#include "Tandry/Call/TandryCall.hpp"

#include "Tandry/Text/Texts.hpp"

namespace Tandry {

TandryCall::TandryCall(std::string op, std::string method, std::string path, Auth auth, Answers answers,
                       bool idempotent)
    : op_(std::move(op)),
      method_(std::move(method)),
      path_(std::move(path)),
      auth_(std::move(auth)),
      answers_(std::move(answers)),
      idempotent_(idempotent) {}

// A limit set on the call wins. Otherwise a single raw answer among the declared ones is enough
// for the raw limit to apply, whatever the other answers are.
std::size_t TandryCall::bodyLimit() const {
  if (bodyLimit_) return *bodyLimit_;
  for (const auto& [status, kind] : answers_)
    if (kind == TandryAnswerKind::raw) return rawBodyLimit;
  return jsonBodyLimit;
}

std::expected<std::string, TandryError> TandryCall::segment(const std::string& op, const std::string& name,
                                                            std::string_view value) {
  // Percent-encoding leaves dots as they are, so "." and ".." would be resolved as path steps and
  // lead to another address; an empty value would leave a segment out.
  if (value.empty() || value == "." || value == "..") {
    std::string message = op + ": " + name;
    message += Texts::cannotBe;
    if (value.empty())
      message += Texts::empty;
    else
      message += "\"" + std::string(value) + "\"";
    return std::unexpected(
        TandryError{op, 0, "invalid_path_parameter", std::move(message), std::nullopt, std::nullopt, std::nullopt});
  }
  return WireText::percentEncodedSegment(value);
}

// The value is converted before query_ is touched, so a failure leaves the query as it was.
std::expected<void, JSONError> TandryCall::queryFrom(const std::string& name, const nlohmann::json& json) {
  auto value = JSONValue::from(json);
  if (!value) return std::unexpected(value.error());
  WireText::appendQueryItems(query_, name, *value);
  return {};
}

std::string TandryCall::target() const {
  if (query_.empty()) return path_;
  return path_ + "?" + WireText::encodedQuery(query_);
}

// One alternative that names "userJWT" is enough, even if others do without it. A call with no
// alternatives gives false.
bool TandryCall::takesUserToken() const {
  for (const auto& alternative : auth_)
    for (const auto& scheme : alternative)
      if (scheme == "userJWT") return true;
  return false;
}

}  // namespace Tandry
