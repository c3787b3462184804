/*
 * Finds the words of an original transcript that its rebuilt version no longer has at about the
 * same time, and mixes the original sound back in at such places. diff compares normalized words
 * and sends padded stretches through merge, so its spots come out sorted by start and farther
 * apart than the merge gap. splice turns spots into a weight per frame through SpotWeights and
 * writes a mono WAV, which takes the destination's name only when complete. diff and merge widen
 * frame counts to Wide before adding, because outside times may lie near the ends of 64 bits.
 */
#include "StudioAudio/dictation/WordGuard.hpp"

#include <algorithm>
#include <limits>
#include <system_error>

#include "AudioCore/Decoder.hpp"
#include "AudioCore/FileWriter.hpp"
#include "SpotWeights.hpp"
#include "Wide.hpp"
#include "VezuveVor/base/Text.hpp"
#include "VezuveVor/base/UUID.hpp"

namespace StudioAudio::WordGuard {
namespace {

using Word = VezuveVor::Transcript::Word;

// Clamps instead of wrapping: a word that ends near the 64-bit maximum gets that maximum after
// padding, not a negative frame.
std::int64_t saturated(Wide v) {
  constexpr auto low = std::numeric_limits<std::int64_t>::min();
  constexpr auto high = std::numeric_limits<std::int64_t>::max();
  return std::int64_t(std::clamp<Wide>(v, low, high));
}

// The pointer leads into the caller's span, so the words must outlive every Counted made from
// them.
struct Counted {
  const Word* word;
  std::string key;
};

// Keeps transcript order and drops words whose key is empty, such as lone punctuation, which would
// otherwise all match one another.
std::vector<Counted> counting(std::span<const Word> words) {
  std::vector<Counted> out;
  for (const Word& word : words) {
    if (word.kind != Word::Kind::word) continue;
    std::string key = normalize(word.text);
    if (!key.empty()) out.push_back({&word, std::move(key)});
  }
  return out;
}

}  // namespace

// Punctuation and spaces vanish, so "don't" and "dont" get the same key.
std::string normalize(std::string_view text) {
  std::string key;
  for (char32_t c : VezuveVor::Text::scalars(VezuveVor::Text::fold(text))) {
    if (VezuveVor::Text::isLetter(c) || VezuveVor::Text::isMark(c) || VezuveVor::Text::isNumber(c))
      VezuveVor::Text::append(key, c);
  }
  return key;
}

// After sorting, each spot either extends the last one kept or begins a new one. If the gap were
// 100 frames, 0–500 and 600–900 would become 0–900, while a spot starting at 601 would stay apart.
// A merged spot keeps the source of its first part.
std::vector<Spot> merge(std::vector<Spot> spots) {
  std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.start < b.start; });
  std::vector<Spot> out;
  for (Spot& spot : spots) {
    if (!out.empty() && Wide(spot.start) <= Wide(out.back().end) + mergeGapFrames) {
      Spot& last = out.back();
      // A spot may lie inside the last one: 100–200 after 0–900 must leave the end at 900.
      last.end = std::max(last.end, spot.end);
      last.original += " " + spot.original;
      if (!last.rebuilt.empty() && !spot.rebuilt.empty()) {
        last.rebuilt += " " + spot.rebuilt;
      } else if (last.rebuilt.empty()) {
        last.rebuilt = std::move(spot.rebuilt);
      }
      continue;
    }
    out.push_back(std::move(spot));
  }
  return out;
}

// An original word counts as kept when a rebuilt word with the same key touches its time, widened
// by the tolerance on both sides. Matches are not used up, so one rebuilt word can answer for
// several originals.
std::vector<Spot> diff(std::span<const Word> original, std::span<const Word> rebuilt,
                       const VezuveVor::EntityID& source) {
  auto originals = counting(original);
  if (originals.empty()) return {};
  auto rebuilts = counting(rebuilt);

  // Rebuilt words by start; no candidate starts earlier than the longest rebuilt word before the
  // widened original, so each original looks only at the words of its own stretch of time.
  std::vector<std::size_t> byStart(rebuilts.size());
  for (std::size_t i = 0; i < byStart.size(); ++i) byStart[i] = i;
  auto startOf = [&](std::size_t i) { return rebuilts[i].word->start; };
  if (!std::ranges::is_sorted(byStart, {}, startOf)) std::ranges::stable_sort(byStart, {}, startOf);
  Wide longest = 0;
  for (const Counted& r : rebuilts) longest = std::max<Wide>(longest, Wide(r.word->end) - r.word->start);

  std::vector<Spot> spots;
  std::size_t cursor = 0;
  Wide lastLow = std::numeric_limits<std::int64_t>::min();
  std::vector<std::size_t> candidates;
  for (const Counted& o : originals) {
    const Wide from = Wide(o.word->start) - matchToleranceFrames;
    const Wide to = Wide(o.word->end) + matchToleranceFrames;
    // With a tolerance of 10, an original starting at 100 and a longest word of 50, low is 40: a
    // word starting at 39 ends by 89, before the stretch begins at 90.
    const Wide low = from - longest;
    if (low < lastLow) cursor = 0;  // out of order: look again from the first
    lastLow = low;
    while (cursor < byStart.size() && startOf(byStart[cursor]) < low) ++cursor;

    candidates.clear();
    bool safe = false;
    for (std::size_t k = cursor; k < byStart.size() && startOf(byStart[k]) <= to; ++k) {
      const Counted& r = rebuilts[byStart[k]];
      // The order by start says nothing about ends, so a word that ended too early is skipped and
      // the search goes on.
      if (r.word->end < from) continue;
      if (r.key == o.key) {
        safe = true;
        break;
      }
      candidates.push_back(byStart[k]);
    }
    if (safe) continue;
    // Indices ascending means transcript order again, so the spot's rebuilt text reads as the
    // transcript does even where start times are out of order.
    std::ranges::sort(candidates);
    Spot spot{source,
              std::max<std::int64_t>(saturated(Wide(o.word->start) - paddingFrames), 0),
              saturated(Wide(o.word->end) + paddingFrames),
              o.word->text,
              {}};
    spot.rebuilt = VezuveVor::Text::joined(candidates, " ", [&](std::size_t i) { return rebuilts[i].word->text; });
    spots.push_back(std::move(spot));
  }
  return merge(std::move(spots));
}

double originalWeight(std::int64_t at, std::span<const Spot> sorted, std::int64_t crossfade) {
  return SpotWeights(sorted, crossfade).at(at);
}

// The part file lies in the destination's own folder because a rename cannot cross file systems,
// and its random name keeps two runs apart.
std::expected<void, AudioCore::AudioError> splice(const std::filesystem::path& original,
                                                  const std::filesystem::path& rebuilt, std::span<const Spot> spots,
                                                  const std::filesystem::path& destination,
                                                  std::int64_t crossfadeFrames) {
  auto first = AudioCore::Decoder::open(original);
  if (!first) return std::unexpected(first.error());
  auto second = AudioCore::Decoder::open(rebuilt);
  if (!second) return std::unexpected(second.error());
  AudioCore::Decoder& from = *first;
  AudioCore::Decoder& into = *second;

  std::filesystem::path folder = destination.parent_path();
  // A bare file name has an empty parent path.
  if (folder.empty()) folder = ".";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::filesystem::path part =
      folder / ("." + destination.filename().string() + "." + VezuveVor::UUID::random().text() + ".part");
  std::filesystem::remove(part, ignored);
  auto opened = AudioCore::FileWriter::open(part, AudioCore::FileWriter::Kind::Wav(), 1);
  if (!opened) return std::unexpected(opened.error());
  AudioCore::FileWriter& writer = *opened;
  auto fail = [&](AudioCore::AudioError error) -> std::expected<void, AudioCore::AudioError> {
    if (!writer.closed()) (void)writer.close();
    std::filesystem::remove(part, ignored);
    return std::unexpected(error);
  };

  std::vector<Spot> sorted(spots.begin(), spots.end());
  std::ranges::stable_sort(sorted, {}, &Spot::start);
  SpotWeights weights(sorted, crossfadeFrames);

  constexpr std::int64_t step = 8192;
  std::vector<float> a(step * 2), b(step * 2), out(step);
  std::int64_t written = 0;
  while (true) {
    // The rebuilt file sets the length: the loop ends with it, and the original is asked for no
    // more frames than it gave.
    auto n = into.read(b.data(), step);
    if (!n) return fail(n.error());
    if (*n == 0) break;
    auto m = from.read(a.data(), *n);
    if (!m) return fail(m.error());
    for (std::int64_t i = 0; i < *n; ++i) {
      float made = into.channels == 2 ? (b[2 * i] + b[2 * i + 1]) * 0.5f : b[i];
      // Past the original's end both sides are the rebuilt sample, so the weight changes nothing
      // there.
      float kept = made;
      if (i < *m) kept = from.channels == 2 ? (a[2 * i] + a[2 * i + 1]) * 0.5f : a[i];
      float c = float(weights.at(written + i));
      // Weight 1 is all original, 0 all rebuilt: 0.25 with 0.8 kept and 0.4 made gives 0.5.
      out[i] = kept * c + made * (1 - c);
    }
    if (auto put = writer.write(out.data(), *n); !put) return fail(put.error());
    written += *n;
  }
  // Closing can still fail, so it comes before the rename lets the file replace an earlier one.
  if (auto closed = writer.close(); !closed) return fail(closed.error());
  if (::rename(part.c_str(), destination.c_str()) != 0) {
    std::filesystem::remove(part, ignored);
    return std::unexpected(AudioCore::AudioError::io);
  }
  return {};
}

}  // namespace StudioAudio::WordGuard
