#pragma once

#include "Tandro/AnyCodableValue.hpp"
#include "Tandro/JSONDecoder.hpp"
#include "Tandro/JSONEncoder.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tandro {

// What the service said about a failed call.
struct ServerFailure {
  std::string code;
  std::int64_t status = 0;
  std::string message;
  std::optional<std::string> requestId;
  std::vector<AnyCodableValue> details;
  std::optional<AnyCodableValue> data;

  // The first number under the key among the details' objects (a double truncated toward zero,
  // saturating at the ends of the range); absent when none has one.
  std::optional<std::int64_t> detailInt(const std::string& key) const;
  // `data` written and read back as T by the shared coders; absent when that fails.
  template <class T>
  std::optional<T> decodeData() const {
    if (!data) return std::nullopt;
    auto text = JSONEncoder::tandryDefault().encode(*data);
    if (!text) return std::nullopt;
    auto value = JSONDecoder::tandryDefault().decode<T>(*text);
    if (!value) return std::nullopt;
    return std::move(*value);
  }

  friend bool operator==(const ServerFailure&, const ServerFailure&) = default;
};

}  // namespace Tandro
