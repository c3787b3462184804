// The manifest beside a kept model over any bytes: read without a fault, and what reads writes
// back to a manifest that reads the same.
#include <cstdlib>
#include <string_view>

#include "ModelManifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace M = StudioAudio::Models;
  const auto read = M::ManifestJson::read(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read) return 0;
  const auto again = M::ManifestJson::read(M::ManifestJson::write(*read));
  if (!again || !(*again == *read)) std::abort();
  return 0;
}
