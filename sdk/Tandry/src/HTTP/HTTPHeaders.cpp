#include "Tandry/HTTP/HTTPHeaders.hpp"

#include <algorithm>
#include <cctype>

namespace Tandry {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string lowercased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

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
