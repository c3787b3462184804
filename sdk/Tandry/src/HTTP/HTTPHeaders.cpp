/*
 * Keeps header fields in a list, in the order they were first set; set, remove and get match names
 * without regard to case.
 */
#include "Tandry/HTTP/HTTPHeaders.hpp"

#include <algorithm>

namespace Tandry {

// A match keeps its place and its name's old spelling. Only the first match changes.
void HTTPHeaders::set(std::string name, std::string value) {
  for (auto& field : fields_) {
    if (equalsIgnoringCase(field.first, name)) {
      field.second = std::move(value);
      return;
    }
  }
  fields_.emplace_back(std::move(name), std::move(value));
}

void HTTPHeaders::remove(std::string_view name) {
  std::erase_if(fields_, [&](const auto& field) { return equalsIgnoringCase(field.first, name); });
}

std::optional<std::string> HTTPHeaders::get(std::string_view name) const {
  for (const auto& field : fields_)
    if (equalsIgnoringCase(field.first, name)) return field.second;
  return std::nullopt;
}

std::map<std::string, std::string> HTTPHeaders::map() const {
  return std::map<std::string, std::string>(fields_.begin(), fields_.end());
}

}  // namespace Tandry
