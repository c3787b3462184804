#pragma once
// Recording notes and interrupted takes written straight into a test package.
#include "InterruptedTake.hpp"
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "../StudioPackage.hpp"
#include "AudioCore/Decoder.hpp"
#include "AudioCore/Capture.hpp"
#include "VezuveVor/package/RecordingNote.hpp"

namespace StudioTest {

// A note for a new source on the track, as the recorder writes it.
inline VezuveVor::RecordingNote note(const VezuveVor::EntityID& track, std::int64_t at = 0,
                                     std::optional<VezuveVor::EntityID> part = std::nullopt) {
  using namespace VezuveVor;
  const EntityID source = EntityID::make('s');
  return {Source{source, Source::Kind::recording, "takes/" + source.value + ".caf", 1, 0, "", std::nullopt},
          Take{EntityID::make('k'), source, track, at, 0, 0, std::move(part)}};
}

inline void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

inline void writeNote(const VezuveVor::EpisodePackage& package, const VezuveVor::RecordingNote& n) {
  writeText(*package.recordingNote(n.source.id), n.toJson().dump(2));
}

inline std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A mono take of `frames` frames of the fake signal left as an interrupted recording leaves it.
inline void interruptedTake(const fs::path& file, std::uint32_t frames) {
  fs::create_directories(file.parent_path());
  AudioCoreTesting::writeInterruptedTake(file, frames, [](std::uint32_t i) { return AudioCore::fakeSignal(i); });
}

// How many leading frames of a mono take are the fake signal of `source`; -1 when unreadable.
inline std::int64_t fakeFrames(const fs::path& take, std::int64_t source = 0) {
  auto decoder = AudioCore::Decoder::open(take);
  if (!decoder) return -1;
  std::vector<float> block(4096);
  std::int64_t at = 0;
  for (;;) {
    auto got = decoder->read(block.data(), 4096);
    if (!got || *got == 0) return at;
    for (std::int64_t i = 0; i < *got; ++i, ++at)
      if (block[static_cast<std::size_t>(i)] != AudioCore::fakeSignal(source, at)) return at;
  }
}

}  // namespace StudioTest
