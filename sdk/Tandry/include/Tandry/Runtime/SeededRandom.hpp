/*
 * Seeds a 64-bit Mersenne Twister once, at construction, so equal seeds start from equal states.
 */
#pragma once

#include "Tandry/Runtime/RandomSource.hpp"

#include <mutex>
#include <random>

namespace Tandry::Runtime {

// A repeatable source for tests.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
  void fill(unsigned char* bytes, std::size_t count) override;

 private:
  std::mutex mutex_;
  // Each draw advances this state, so repeating a run also needs the same order of draws.
  std::mt19937_64 engine_;
};

}  // namespace Tandry::Runtime
