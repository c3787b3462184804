#pragma once
// Environment lists as (name, value) pairs, in their order.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::util {

using Env = std::vector<std::pair<std::string, std::string>>;

// The process's own environment as read now.
Env processEnv();

// The value of the first pair with exactly this name.
std::optional<std::string> lookup(const Env& env, std::string_view name);

}  // namespace ostrel::util
