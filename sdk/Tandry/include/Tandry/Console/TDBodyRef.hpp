#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Tandry {

// A recorded request or response body: its bytes carried in the record (`inlineBytes`), or the
// key of the blob file that holds them. `size` is the body's full length, also when only its
// beginning is held (`truncated`).
struct TDBodyRef {
  std::optional<std::string> inlineBytes;
  std::optional<std::string> blobKey;
  std::int64_t size = 0;
  bool truncated = false;

  // Present but empty inline bytes, size 0.
  static TDBodyRef empty() { return TDBodyRef{std::string(), std::nullopt, 0, false}; }
  bool isEmpty() const { return size == 0; }

  friend bool operator==(const TDBodyRef&, const TDBodyRef&) = default;
};

}  // namespace Tandry
