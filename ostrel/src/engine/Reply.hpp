#pragma once
#include "record/Turn.hpp"
#include <optional>
#include <string>
#include <vector>

namespace ostrel::engine {

// The answer of one "send": the last attempt's outcome and every turn the call made.
struct Reply {
  std::string text;
  std::string provider;
  std::string model;
  bool failed = false;
  bool stopped = false;
  std::optional<record::Limit> limit;
  std::vector<record::Turn> turns;
};

}  // namespace ostrel::engine
