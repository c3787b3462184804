#pragma once
// Recording notes and interrupted takes written straight into a test package.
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

// A mono take of `frames` frames of the fake signal left as an interrupted recording leaves
// it: data size unknown, a frame cut short at its end.
inline void interruptedTake(const fs::path& file, std::uint32_t frames) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  const unsigned char head[68] = {'c', 'a', 'f', 'f', 0, 1, 0, 0, 'd', 'e', 's', 'c', 0, 0, 0, 0, 0, 0, 0, 32,
                                  0x40, 0xE7, 0x70, 0, 0, 0, 0, 0, 'l', 'p', 'c', 'm', 0, 0, 0, 3, 0, 0, 0, 4,
                                  0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 32, 'd', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF,
                                  0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  out.write(reinterpret_cast<const char*>(head), 68);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const float v = AudioCore::fakeSignal(i);
    out.write(reinterpret_cast<const char*>(&v), 4);
  }
  out.write("\1\2", 2);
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
