#pragma once

#include "Tandry/Console/ConsoleStorageLimits.hpp"
#include "Tandry/Console/TDBodyRef.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Tandry {

// The value of the first header whose name equals `name` ignoring case, lower-cased.
std::optional<std::string> lowercasedHeader(std::string_view name, const std::map<std::string, std::string>& fields);

// Bytes kept in a blob file of the console's store, under the SHA-256 of exactly those bytes.
struct ConsoleBlob {
  std::string key;
  std::string bytes;
  friend bool operator==(const ConsoleBlob&, const ConsoleBlob&) = default;
};

struct StoredBody {
  TDBodyRef reference;
  std::optional<ConsoleBlob> blob;
  // Gets the blob's bytes back once they are written (or not kept), for their buffer to be used again.
  std::function<void(std::string)> spent;
};

// How a body is kept: none for no body; empty bytes as `TDBodyRef::empty()`; bodies cut to
// `bodyMaxBytes` (truncated, their full size kept); up to `inlineMaxBytes` inline, longer ones in
// a blob keyed by the lower-case hexadecimal SHA-256 of the kept bytes.
std::optional<StoredBody> storedBody(std::optional<std::string> body, const ConsoleStorageLimits& limits);

// Bytes as lower-case hexadecimal, two digits a byte.
std::string hexString(std::string_view bytes);

}  // namespace Tandry
