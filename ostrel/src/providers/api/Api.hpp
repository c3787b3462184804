#pragma once
// A provider for an OpenAI-compatible chat-completions service.
#include "providers/Provider.hpp"
#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::providers::api {

class Api {
public:
  // Cannot fail: the engine checks names and urls before.
  static SharedProvider make(const std::string& name, const std::string& url, std::optional<std::string> key,
                             std::optional<std::uint64_t> context);
};

}  // namespace ostrel::providers::api
