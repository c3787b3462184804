// Start-up with a client document the SDK refuses: the program stops before it prints anything.
#include "Corvane/Backend/Environment.hpp"

#include <cstdio>

int main() {
  const auto& configuration = Corvane::Backend::environment();
  std::printf("started with %s\n", configuration.url.absoluteString().c_str());
  return 0;
}
