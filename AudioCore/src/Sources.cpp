/*
 * Holds opened audio files by slot number in one handle, which engines and renderers read from,
 * and answers length and channel queries per slot.
 */
#include "AudioCore/Sources.hpp"

namespace AudioCore {

Sources::Sources() : raw_(required(cv_sources_create())) {}

std::expected<void, AudioError> Sources::open(std::uint32_t slot, const std::filesystem::path& file) {
  return check(cv_sources_open(raw(), slot, file.c_str()));
}
std::int64_t Sources::frames(std::uint32_t slot) const { return cv_sources_frames(raw(), slot); }
std::uint32_t Sources::channels(std::uint32_t slot) const { return cv_sources_channels(raw(), slot); }

}  // namespace AudioCore
