#include "util/Env.hpp"

#include <cstring>

extern char** environ;

namespace ostrel::util {

Env processEnv() {
  Env env;
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* text = *entry;
    const char* eq = std::strchr(text, '=');
    if (!eq) continue;
    env.emplace_back(std::string(text, eq), std::string(eq + 1));
  }
  return env;
}

std::optional<std::string> lookup(const Env& env, std::string_view name) {
  for (const auto& [key, value] : env)
    if (key == name) return value;
  return std::nullopt;
}

}  // namespace ostrel::util
