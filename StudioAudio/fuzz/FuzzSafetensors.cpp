// The safetensors reader over any bytes: every tensor it accepts lies inside the file with the
// length its dtype and shape give, and every element of it can be read.
#include <cstdlib>

#include "MemoryFile.hpp"
#include "Safetensors.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using StudioAudio::Models::Safetensors;
  const ModelFuzz::MemoryFile file(data, size);
  if (!file.ok()) return 0;
  // The first bytes' judgement agrees with the reader's: what it cannot start, it does not open.
  const auto start = Safetensors::mayStart(std::as_bytes(std::span(data, size)), size);
  const auto opened = Safetensors::open(file.path());
  if (opened && start != true) std::abort();
  if (!opened) return 0;
  float sum = 0;
  for (const auto& [name, tensor] : opened->tensors()) {
    const std::size_t width = tensor.dtype == Safetensors::DType::f32 ? 4 : 2;
    if (tensor.data.size() != static_cast<std::size_t>(tensor.count) * width) std::abort();
    // The first and last elements, read as the converter reads them.
    if (tensor.count > 0) sum += tensor.at(0) + tensor.at(tensor.count - 1) + float(tensor.halfAt(tensor.count - 1));
  }
  volatile float kept = sum;
  (void)kept;
  return 0;
}
