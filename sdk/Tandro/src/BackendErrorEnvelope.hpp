#pragma once

#include "Tandro/AnyCodableValue.hpp"
#include "Tandro/FieldError.hpp"
#include "Tandro/WireField.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tandro {

// The JSON object of the backend's error answer.
struct BackendErrorEnvelope {
  std::string error;
  std::optional<std::string> errorDescription;
  std::optional<std::int64_t> status;
  std::optional<std::string> requestId;
  std::optional<std::vector<AnyCodableValue>> details;
  std::optional<AnyCodableValue> data;

  static auto wireFields() {
    return std::tuple{wireField("error", &BackendErrorEnvelope::error),
                      wireField("errorDescription", &BackendErrorEnvelope::errorDescription),
                      wireField("status", &BackendErrorEnvelope::status),
                      wireField("requestId", &BackendErrorEnvelope::requestId),
                      wireField("details", &BackendErrorEnvelope::details),
                      wireField("data", &BackendErrorEnvelope::data)};
  }

  // Every object among the details whose "field" and "message" are strings, in order.
  std::vector<FieldError> fieldErrors() const;
};

}  // namespace Tandro
