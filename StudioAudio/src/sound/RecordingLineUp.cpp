/*
 * Compares recordings pair by pair to find how they lie against each other in time, then has
 * `VezuveVor::LineUp::place` position them from the pairs. The files are opened first and each is
 * added to the aligner before the first comparison.
 */
#include "StudioAudio/sound/RecordingLineUp.hpp"

#include <memory>

#include "AudioCore/Aligner.hpp"
#include "AudioCore/Sources.hpp"

namespace StudioAudio {

std::expected<LinedUp, LineUpError> lineUp(const std::vector<std::filesystem::path>& files, std::stop_token stop) {
  const auto n = files.size();
  // Above the limit nothing is opened; the index in the error is that of the first file too many.
  if (n > 4096) return std::unexpected(LineUpError{false, AudioCore::AudioError::argument, 4096});
  auto sources = std::make_shared<AudioCore::Sources>();
  // A file's index serves as its id in the sources and the aligner, so the pairs below refer
  // straight to `files`.
  for (std::size_t i = 0; i < n; ++i)
    if (auto opened = sources->open(static_cast<std::uint32_t>(i), files[i]); !opened)
      return std::unexpected(LineUpError{false, opened.error(), i});

  AudioCore::Aligner aligner(sources);
  for (std::size_t i = 0; i < n; ++i) {
    // The flag marks a cancellation; the audio error beside it carries no meaning then.
    if (stop.stop_requested()) return std::unexpected(LineUpError{true, AudioCore::AudioError::io, i});
    if (auto added = aligner.add(static_cast<std::uint32_t>(i)); !added)
      return std::unexpected(LineUpError{false, added.error(), i});
  }
  LinedUp out;
  for (std::size_t i = 0; i < n; ++i) {
    // Each pair is compared once, lower index first: 4 files take 6 comparisons.
    for (std::size_t j = i + 1; j < n; ++j) {
      if (stop.stop_requested()) return std::unexpected(LineUpError{true, AudioCore::AudioError::io, j});
      auto paired = aligner.pair(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
      if (!paired) return std::unexpected(LineUpError{false, paired.error(), j});
      // No match between two files isn't an error; the pair is just left out.
      if (!paired->has_value()) continue;
      const auto& a = **paired;
      out.pairs.push_back({static_cast<std::int64_t>(i), static_cast<std::int64_t>(j), a.offset, a.speed, a.agreed});
    }
  }
  out.placed = VezuveVor::LineUp::place(static_cast<std::int64_t>(n), out.pairs);
  return out;
}

}  // namespace StudioAudio
