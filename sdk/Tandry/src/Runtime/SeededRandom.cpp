#include "Tandry/Runtime/SeededRandom.hpp"

namespace Tandry::Runtime {

void SeededRandom::fill(unsigned char* bytes, std::size_t count) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(engine_() >> 56);
}

}  // namespace Tandry::Runtime
