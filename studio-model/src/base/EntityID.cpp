/*
 * Makes random identifiers and decides whether a name can stand as a single path component.
 */
#include "VezuveVor/base/EntityID.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace VezuveVor {

namespace {

// The 32 symbols divide the range of a 64-bit number evenly, so the remainder in make favours none
// of them. Another length could lose this.
constexpr std::string_view alphabet = "0123456789abcdefghjkmnpqrstvwxyz";
constexpr int idLength = 12;

// Fills the buffer from the kernel's secure source; there is no sound way on without it.
void secureRandom(unsigned char* bytes, std::size_t count) {
  std::size_t filled = 0;
  while (filled < count) {
    ssize_t got = getrandom(bytes + filled, count - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
}

}  // namespace

EntityID EntityID::make(char prefix) {
  // Eight random bytes go into each symbol.
  unsigned char bytes[idLength * 8];
  secureRandom(bytes, sizeof bytes);
  std::string value;
  value.reserve(2 + idLength);
  value += prefix;
  value += '_';
  for (int i = 0; i < idLength; ++i) {
    std::uint64_t r;
    std::memcpy(&r, bytes + i * 8, 8);
    // A number whose remainder is 10 picks 'a', as the ten digits come first.
    value += alphabet[r % alphabet.size()];
  }
  return EntityID{std::move(value)};
}

// A slash would lead into another folder, and a NUL would cut the name short in a C call. Names
// with a leading dot are refused, but dots further in are fine.
bool isUsableAsName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.front() == '.') return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool EntityID::isUsableAsName() const { return VezuveVor::isUsableAsName(value); }

}  // namespace VezuveVor
