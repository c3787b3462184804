#pragma once

#include <string>

namespace Tandry {

// An outside identity provider's answer: at most 65,537 bytes of its body and its HTTP status.
struct ProviderAnswer {
  std::string body;
  int status = 0;
  // Reading stops once more than this many bytes are held.
  static constexpr std::size_t bodyLimit = 65536;
};

}  // namespace Tandry
