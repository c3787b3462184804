#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

// One configured OpenAI-compatible chat-completions provider.
struct ApiOptions {
  std::optional<std::string> url;
  std::optional<std::string> key;
  std::optional<std::uint64_t> context;
};

}  // namespace ostrel
