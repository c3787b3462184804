#pragma once

#include "Tandry/AuthAPI/SharedRecords.hpp"
#include "Tandry/Call/TandryError.hpp"

#include <expected>
#include <string_view>

namespace Tandry {

// An acknowledgement as a result: an answer of "success": false is the service's refusal
// ("unsuccessful", with the answer's status 200), not a success.
std::expected<void, TandryError> acknowledged(const std::expected<AuthAPI::SuccessResponse, TandryError>& answer,
                                              std::string_view op);

// The outcome of a call whose answer is not used.
template <class T>
std::expected<void, TandryError> dropped(const std::expected<T, TandryError>& answer) {
  if (!answer) return std::unexpected(answer.error());
  return {};
}

}  // namespace Tandry
