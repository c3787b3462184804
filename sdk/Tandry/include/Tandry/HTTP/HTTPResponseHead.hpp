#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tandry {

// The head of an HTTP answer: its status and header fields as they came.
struct HTTPResponseHead {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> fields;
};

// The fields with lowercased names; a later field replaces an earlier one of the same name.
std::map<std::string, std::string> headerFields(const HTTPResponseHead& head);

}  // namespace Tandry
