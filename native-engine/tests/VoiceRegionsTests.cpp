// Voice regions of generated recordings: floors, pauses, clicks and the edges of the file.
#include <gtest/gtest.h>

#include "SignalSupport.hpp"
#include "TakeSupport.hpp"
#include "cv_files.h"
#include "cv_regions.h"

namespace {

using cvsig::Signal;

// Finds voice regions in takes made of pink noise, at -65 dB for the floor and -20 dB for words,
// and compares them with the known layout. The shared helper asks for the regions twice, from a
// source slot and from a decoder on the same file, and expects equal answers. The last test calls
// the slot version directly to check its counts.
Signal floor_noise(double seconds, unsigned seed) { return cvsig::pink(seconds, -65, 1, seed); }
Signal word(double seconds, unsigned seed) { return cvsig::pink(seconds, -20, 1, seed); }

// The regions of the signal as a take in a slot, checked to be those of the same file decoded.
std::vector<cv_region> regions_of(const Signal& s) {
  cvtake::SourceSet set;
  EXPECT_TRUE(set.put(3, s));
  std::vector<cv_region> out(16);
  const int32_t n = cv_voice_regions(set.raw, 3, out.data(), static_cast<uint32_t>(out.size()));
  EXPECT_GE(n, 0);
  // A negative result would turn into a huge size without the clamp.
  out.resize(static_cast<std::size_t>(std::max(n, 0)));

  uint32_t channels = 0;
  cv_status status = CV_OK;
  // The name follows from slot 3 above, and the file exists only as long as the source set does.
  cv_decoder* decoder = cv_decoder_open((set.dir / "take3.caf").c_str(), 1.0, &channels, nullptr, &status);
  EXPECT_NE(decoder, nullptr);
  if (decoder != nullptr) {
    std::vector<cv_region> decoded(16);
    const int32_t m = cv_voice_regions_decoded(decoder, channels, decoded.data(), static_cast<uint32_t>(decoded.size()));
    cv_decoder_close(decoder);
    decoded.resize(static_cast<std::size_t>(std::max(m, 0)));
    EXPECT_EQ(m, n);
    for (std::size_t i = 0; i < std::min(out.size(), decoded.size()); ++i) {
      EXPECT_EQ(decoded[i].start, out[i].start) << "region " << i << " decoded";
      EXPECT_EQ(decoded[i].end, out[i].end) << "region " << i << " decoded";
    }
  }
  return out;
}

}  // namespace

TEST(VoiceRegions, Cases) {
  struct Case {
    const char* name;
    Signal signal;
    std::size_t regions;
  };
  auto join = [](std::initializer_list<Signal> parts) {
    Signal out{1, {}};
    for (const auto& p : parts) out.append(p);
    return out;
  };
  // The two pauses bracket the length at which words stop being joined, between 0.25 and 0.35 s.
  // The steady tone shows that loudness without a quieter floor is not a region.
  const Case cases[] = {
      {"digital silence", cvsig::silence(3), 0},
      {"steady tone", cvsig::sine(3, 440, 0.3), 0},
      {"pause of 0.25 s joins",
       join({floor_noise(1, 1), word(0.5, 2), floor_noise(0.25, 3), word(0.5, 4), floor_noise(1.5, 5)}), 1},
      {"pause of 0.35 s splits",
       join({floor_noise(1, 1), word(0.5, 2), floor_noise(0.35, 3), word(0.5, 4), floor_noise(1.5, 5)}), 2},
      {"lone click is dropped", join({floor_noise(1.5, 1), word(0.1, 2), floor_noise(1.5, 3)}), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(regions_of(c.signal).size(), c.regions) << c.name;
}

TEST(VoiceRegions, WideningStopsAtTheEdgesOfTheFile) {
  Signal s = word(0.6, 1);
  s.append(cvsig::pink(2.0, -65, 1, 2));
  s.append(word(0.6037, 3));  // the last block is partial
  const auto r = regions_of(s);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].start, 0);
  // Regions are widened by 2400 frames, 50 ms, on each side: this one ends at 31,200 and the next
  // starts at 122,400. The outer sides have no room to widen and stop at 0 and at the last frame.
  EXPECT_EQ(r[0].end, 28800 + 2400);
  EXPECT_EQ(r[1].start, 28800 + 96000 - 2400);
  EXPECT_EQ(r[1].end, s.frames());
}

TEST(VoiceRegions, CapacityAndClosedSlots) {
  cvtake::SourceSet set;
  Signal s = cvsig::pink(1, -65, 1, 1);
  for (int i = 0; i < 3; ++i) {
    s.append(word(0.5, 10 + i));
    s.append(cvsig::pink(1, -65, 1, 20 + i));
  }
  ASSERT_TRUE(set.put(0, s));
  cv_region one[1] = {{-1, -1}};
  // The return value is the number found, not the number written: no capacity leaves the marker of
  // -1 alone, and room for one still returns 3.
  EXPECT_EQ(cv_voice_regions(set.raw, 0, one, 0), 3);
  EXPECT_EQ(one[0].start, -1);
  EXPECT_EQ(cv_voice_regions(set.raw, 0, one, 1), 3);
  EXPECT_EQ(one[0].start, 48000 - 2400);
  // A slot without a take, or a number far out of range, gives zero regions and not an error code.
  EXPECT_EQ(cv_voice_regions(set.raw, 7, one, 1), 0);
  EXPECT_EQ(cv_voice_regions(set.raw, 9999, one, 1), 0);
}
