#pragma once

#include "Tandry/Text/ASCIICase.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tandry {

// Request header fields in the order they were first set; names compare without regard to case,
// and setting a name again replaces its value.
class HTTPHeaders {
 public:
  void set(std::string name, std::string value);
  void remove(std::string_view name);
  std::optional<std::string> get(std::string_view name) const;
  bool has(std::string_view name) const { return get(name).has_value(); }
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
  std::map<std::string, std::string> map() const;

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace Tandry
