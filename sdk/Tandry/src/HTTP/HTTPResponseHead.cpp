/*
 * Gives an answer's fields as a map under lowercased names; of repeated fields, the last value
 * stays.
 */
#include "Tandry/HTTP/HTTPResponseHead.hpp"

#include "Tandry/HTTP/HTTPHeaders.hpp"

namespace Tandry {

std::map<std::string, std::string> headerFields(const HTTPResponseHead& head) {
  std::map<std::string, std::string> fields;
  for (const auto& [name, value] : head.fields) fields[lowercased(name)] = value;
  return fields;
}

}  // namespace Tandry
