#pragma once
#include <string>

namespace ostrel::record {

// What a helper agent did inside one "helper" call.
struct HelperUse {
  std::string model;   // the helper's model, written provider/model
  std::string report;  // what it reported
  bool operator==(const HelperUse&) const = default;
};

}  // namespace ostrel::record
