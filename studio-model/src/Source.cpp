/*
 * Derives a video time and a file name from a source's fields.
 */
#include "VezuveVor/Source.hpp"

namespace VezuveVor {

double Source::Video::seconds(std::int64_t frame) const {
  // With a pace of 1000000000, frame 96000 gives 2.0 seconds; half that pace gives 1.0.
  return (static_cast<double>(frame) / 48000.0) * static_cast<double>(pace) / 1000000000.0;
}

std::string Source::peaksFile() const { return "peaks/" + id.value + ".peaks"; }

} // namespace VezuveVor
