// The whisper.cpp file check over any bytes: it must refuse or accept without a fault, and what it
// accepts must be a whole model of a kind it names.
#include <cstdlib>

#include "MemoryFile.hpp"
#include "StudioAudio/models/WhisperFormat.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ModelFuzz::MemoryFile file(data, size);
  if (!file.ok()) return 0;
  const auto checked = StudioAudio::Models::WhisperFormat::check(file.path());
  if (checked && (checked->size != static_cast<std::int64_t>(size) || checked->id().empty())) std::abort();
  if (!checked && checked.error().sentence.empty()) std::abort();
  return 0;
}
