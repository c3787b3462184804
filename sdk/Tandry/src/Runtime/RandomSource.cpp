#include "Tandry/Runtime/RandomSource.hpp"

#include <openssl/rand.h>
#include <sys/random.h>

#include <climits>
#include <cstdio>

namespace Tandry::Runtime {

namespace {

class SystemRandom final : public RandomSource {
 public:
  void fill(unsigned char* bytes, std::size_t count) override {
    while (count > 0) {
      int chunk = count > INT_MAX ? INT_MAX : static_cast<int>(count);
      if (RAND_bytes(bytes, chunk) != 1) {
        // OpenSSL's generator failed to seed: ask the kernel directly, never fall back to
        // anything weaker.
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(chunk)) {
          ssize_t got = getrandom(bytes + done, static_cast<std::size_t>(chunk) - done, 0);
          if (got > 0) done += static_cast<std::size_t>(got);
        }
      }
      bytes += chunk;
      count -= static_cast<std::size_t>(chunk);
    }
  }
};

}  // namespace

std::uint64_t RandomSource::next() {
  unsigned char bytes[8];
  fill(bytes, sizeof bytes);
  std::uint64_t value = 0;
  for (unsigned char byte : bytes) value = value << 8 | byte;
  return value;
}

double RandomSource::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

std::string RandomSource::uuid() {
  unsigned char bytes[16];
  fill(bytes, sizeof bytes);
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

std::shared_ptr<RandomSource> systemRandom() {
  static const auto source = std::make_shared<SystemRandom>();
  return source;
}

}  // namespace Tandry::Runtime
