#pragma once
#include <optional>
#include <string>

namespace ostrel::providers {

// One provider's readiness.
struct ProviderStatus {
  std::string name;
  bool ready = false;
  std::optional<std::string> detail;  // a sentence for the person
  bool subscription = false;          // an agent program on the person's plan
};

}  // namespace ostrel::providers
