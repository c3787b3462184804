#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace Tandry {

// One consent key as the application shows it: a platform key copied from the backend's key list,
// or one of the application's custom keys (category "custom", no titles or descriptions, not ads).
struct ConsentKeyInfo {
  std::string key;
  std::string category;
  std::map<std::string, std::string> title;
  std::map<std::string, std::string> description;
  bool ads = false;

  static ConsentKeyInfo custom(std::string key) { return {std::move(key), "custom", {}, {}, false}; }

  friend bool operator==(const ConsentKeyInfo&, const ConsentKeyInfo&) = default;
};

}  // namespace Tandry

template <>
struct std::hash<Tandry::ConsentKeyInfo> {
  std::size_t operator()(const Tandry::ConsentKeyInfo& info) const noexcept {
    std::size_t seed = 0;
    auto feed = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    std::hash<std::string> text;
    feed(text(info.key));
    feed(text(info.category));
    for (const auto& [name, value] : info.title) feed(text(name)), feed(text(value));
    feed(0x7469746c65ULL);
    for (const auto& [name, value] : info.description) feed(text(name)), feed(text(value));
    feed(std::hash<bool>{}(info.ads));
    return seed;
  }
};
