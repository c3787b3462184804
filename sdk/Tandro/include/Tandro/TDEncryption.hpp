#pragma once

#include <string>
#include <vector>

namespace Tandro {

// The places of a route whose values travel sealed: pointers under "/body" or "/query" in the
// request, under "/response" in the answer.
struct TDEncryption {
  std::vector<std::string> request;
  std::vector<std::string> response;

  friend bool operator==(const TDEncryption&, const TDEncryption&) = default;
};

}  // namespace Tandro
