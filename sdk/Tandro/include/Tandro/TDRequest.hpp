#pragma once

#include "Tandro/TDMethod.hpp"
#include "Tandro/TDPathSegment.hpp"
#include "Tandro/TDWireValue.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Tandry {
struct QueryItem;
}

namespace Tandro {

// What one call of a route sends.
struct TDRequest {
  TDMethod method;
  std::vector<TDPathSegment> path;
  std::optional<TDWireValue> body;
  std::optional<TDWireValue> query;
  std::map<std::string, std::string> headers;

  // The query's items: written with member names as declared, members in ascending order of name;
  // texts, flags and numbers give one item each (whole numbers below 9.007e15 as integers), lists
  // one per text, flag or number element; nulls and objects nothing. A query that cannot be
  // written or is no object gives no items.
  std::vector<Tandry::QueryItem> queryItems() const;
  // The same rule over the query's plain JSON text.
  static std::vector<Tandry::QueryItem> queryItems(std::string_view json);
};

}  // namespace Tandro
