/*
 * Finds where the voice lies in a recording and keeps the answer as a small binary file under the
 * package's peaks folder. A lookup tries that file first; if it is absent or does not decode, the
 * audio itself is measured and the result written back for next time. The episode-wide call runs
 * this lookup for the sources its takes use.
 */
#include "StudioAudio/sound/VoiceActivity.hpp"

#include <cstring>
#include <unordered_set>

#include "AudioCore/Sources.hpp"
#include "VezuveVor/base/DurableWrite.hpp"

namespace StudioAudio::VoiceActivity {

namespace {

constexpr std::size_t headerBytes = 12;
constexpr std::size_t pairBytes = 16;

// Writes eight bytes, lowest first, whatever the machine's own byte order: 258 becomes 02 01 and
// six zeros.
void put(std::string& out, std::int64_t value) {
  auto u = static_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

std::int64_t get(std::string_view bytes, std::size_t at) {
  std::uint64_t u = 0;
  // Going from the highest byte down undoes put. The unsigned char cast keeps a byte of 0x80 or
  // more from sign-extending over the bits already gathered.
  for (int i = 7; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return static_cast<std::int64_t>(u);
}

}  // namespace

std::optional<std::string> cacheFile(const VezuveVor::EntityID& source) {
  if (!source.isUsableAsName()) return std::nullopt;
  return "peaks/" + source.value + ".voice";
}

std::string encode(const Regions& regions) {
  std::string out(magic.begin(), magic.end());
  out.reserve(headerBytes + pairBytes * regions.size());
  put(out, static_cast<std::int64_t>(regions.size()));
  for (const auto& r : regions) {
    put(out, r.start);
    put(out, r.end);
  }
  return out;
}

std::optional<Regions> decode(std::string_view bytes) {
  if (bytes.size() < headerBytes || std::memcmp(bytes.data(), magic.data(), magic.size()) != 0) return std::nullopt;
  const std::int64_t n = get(bytes, 4);
  // Dividing first bounds n, so the multiplication after it cannot overflow and reserve cannot be
  // asked for more than the input holds. With 44 bytes, (44 - 12) / 16 = 2, so only a count of 2
  // passes; 12 bytes with a count of 0 is a valid empty list.
  if (n < 0 || static_cast<std::uint64_t>(n) > (bytes.size() - headerBytes) / pairBytes ||
      bytes.size() != headerBytes + pairBytes * static_cast<std::size_t>(n))
    return std::nullopt;
  Regions out;
  out.reserve(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    const std::int64_t start = get(bytes, headerBytes + pairBytes * i);
    const std::int64_t end = get(bytes, headerBytes + pairBytes * i + 8);
    // One bad pair rejects the whole cache, which makes regions measure the audio again. A range
    // with start equal to end is accepted.
    if (start < 0 || end < start) return std::nullopt;
    out.push_back({start, end});
  }
  return out;
}

std::expected<Regions, AudioCore::AudioError> regions(const VezuveVor::Source& source,
                                                      const VezuveVor::EpisodePackage& package) {
  const auto name = cacheFile(source.id);
  if (!name) return std::unexpected(AudioCore::AudioError::argument);
  auto folder = package.folder();
  if (folder)
    if (auto bytes = folder->read(*name))
      if (auto cached = decode(*bytes)) return *cached;

  // The audio is reached beneath the package, so a link cannot lead the finder out of it.
  auto found = package.locate(source.file);
  if (!found) return std::unexpected(AudioCore::AudioError::io);
  AudioCore::Sources set;
  if (auto opened = set.open(0, found->path()); !opened) return std::unexpected(opened.error());
  auto found_regions = AudioCore::voiceRegions(set, 0);
  if (!found_regions) return std::unexpected(found_regions.error());

  // Saving is best effort: without a folder, or if the write fails, the measured regions are still
  // returned.
  if (folder)
    if (auto peaks = folder->folder("peaks"))
      (void)VezuveVor::writeDurably(encode(*found_regions), *peaks, source.id.value + ".voice");
  return *found_regions;
}

std::map<VezuveVor::EntityID, Regions> all(const VezuveVor::Episode& episode,
                                           const VezuveVor::EpisodePackage& package) {
  std::unordered_set<VezuveVor::EntityID> used;
  for (const auto& take : episode.takes) used.insert(take.source);
  std::map<VezuveVor::EntityID, Regions> out;
  for (const auto& source : episode.sources) {
    // Several takes may share a source, so the set keeps unused sources from being measured.
    if (!used.contains(source.id) || out.contains(source.id)) continue;
    // A source whose regions can't be had is left out of the map, unlike one without voice, which
    // has an empty list.
    if (auto found = regions(source, package)) out.emplace(source.id, std::move(*found));
  }
  return out;
}

}  // namespace StudioAudio::VoiceActivity
