#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Tandry::Runtime {

// Every random choice that behaviour depends on (identifiers, jitter, keys) draws from a source
// that tests can replace.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void fill(unsigned char* bytes, std::size_t count) = 0;

  std::uint64_t next();
  // A uniform double in [0, 1).
  double unit();
  // A version 4 UUID as upper-case text with hyphens.
  std::string uuid();
};

// The operating system's secure source (OpenSSL's generator).
std::shared_ptr<RandomSource> systemRandom();

}  // namespace Tandry::Runtime
