// The hub's listing of a repository over any bytes: read without a fault, and what it accepts
// names every file the conversion needs once, with a size in bounds and a digest of its kind.
#include <cstdlib>
#include <string_view>

#include "HubListing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace M = StudioAudio::Models;
  const auto files = M::HubListing::read(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!files) return 0;
  if (files->size() != std::size(M::HubListing::needed)) std::abort();
  for (std::size_t i = 0; i < files->size(); ++i) {
    const auto& file = (*files)[i];
    if (file.name != M::HubListing::needed[i] || file.size <= 0) std::abort();
    if (!M::HubListing::hexOf(file.digest, file.kind == M::Digest::Kind::sha256 ? 64 : 40)) std::abort();
  }
  return 0;
}
