/*
 * Synthesises the eight starter sounds and answers for their names, lengths and levels from one
 * table. samples() looks up the length, seeds a noise generator from the identifier, runs the
 * builder that fits the value and passes the result to finished(), which alone sets the loudness.
 * The looping sounds are built longer than asked, and the extra is folded or faded into the start.
 * The generator is passed by reference, so the order in which a builder draws from it is part of
 * the sound.
 */
#include "StarterSound.hpp"

#include "SoundsTexts.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Corvane {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double rate = 48000.0;

struct Facts {
  std::string_view id;
  const char* title;
  const char* kind;
  // At 48 kHz, so 57600 is 1.2 seconds. The chord pieces divide it by 4, 16 or 32 and need whole
  // results: 384000 / 32 = 12000.
  std::int64_t frames;
  float gain;
};

// Indexed by the enum value, so the rows must stay in the order of StarterSound::Case; a swapped
// row would give a sound another's name, length and noise seed.
constexpr std::array<Facts, 8> facts{{
    {"soft-whoosh", SoundsTexts::softWhoosh, SoundsTexts::transition, 57600, 0.5f},
    {"riser", SoundsTexts::riser, SoundsTexts::transition, 192000, 0.5f},
    {"page-turn", SoundsTexts::pageTurn, SoundsTexts::effect, 38400, 0.4f},
    {"soft-sting", SoundsTexts::softSting, SoundsTexts::sting, 115200, 0.5f},
    {"sunday-loop", SoundsTexts::sundayLoop, SoundsTexts::music, 384000, 0.35f},
    {"late-kitchen", SoundsTexts::lateKitchen, SoundsTexts::music, 576000, 0.35f},
    {"paper-planes", SoundsTexts::paperPlanes, SoundsTexts::music, 384000, 0.35f},
    {"warm-room-tone", SoundsTexts::warmRoomTone, SoundsTexts::bed, 2880000, 0.03f},
}};

using Buffer = std::vector<double>;

Buffer softWhoosh(std::int64_t n, StarterSound::Noise& noise) {
  Buffer out(static_cast<std::size_t>(n), 0.0);
  double y = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    const double e = std::sin(pi * double(i) / double(n));
    // The low-pass opens and closes with the swell, from 300 Hz at the ends to 5500 Hz in the
    // middle, so its coefficient is worked out anew for each sample.
    const double cutoff = 300 + 5200 * e;
    const double a = 1 - std::exp(-2 * pi * cutoff / rate);
    const double x = noise.next();
    y = y + a * (x - y);
    out[std::size_t(i)] = e * e * y;
  }
  return out;
}

Buffer riser(std::int64_t n, StarterSound::Noise& noise) {
  Buffer out(static_cast<std::size_t>(n), 0.0);
  double phase = 0, y = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    const double x = noise.next();
    const double p = double(i) / double(n);
    // The phase is summed step by step because the pitch moves, from 180 Hz at p = 0 towards 1080
    // Hz at p = 1; multiplying a moving frequency by the time would give other pitches.
    phase = phase + 2 * pi * (180 + 900 * p * p) / rate;
    const double s = std::sin(phase);
    const double a = 1 - std::exp(-2 * pi * (200 + 7000 * p * p) / rate);
    y = y + a * (x - y);
    const double v = (0.7 * y + 0.3 * s) * std::pow(p, 2.2);
    // The last 2880 frames (60 ms) ramp down from the loudest point, so the sound does not stop
    // with a click; 1440 frames before the end the factor is 0.5.
    out[std::size_t(i)] = std::min(double(n - i) / 2880.0, 1.0) * v;
  }
  return out;
}

// The rustles add single-precision values into a single-precision buffer.
std::vector<float> pageTurn(std::int64_t n, StarterSound::Noise& noise) {
  struct Rustle {
    double start, length, amplitude;
  };
  // Start and length are in seconds: the second rustle covers frames 10560 to 24000. They do not
  // overlap, and the gaps stay exactly 0.
  constexpr Rustle rustles[] = {{0.05, 0.12, 0.5}, {0.22, 0.28, 1.0}, {0.52, 0.16, 0.4}};
  std::vector<float> out(std::size_t(n), 0.0f);
  for (const Rustle& rustle : rustles) {
    const auto s0 = std::int64_t(rustle.start * rate);
    const auto length = std::int64_t(rustle.length * rate);
    double prev = 0;
    for (std::int64_t j = 0; j < length; ++j) {
      const std::int64_t k = s0 + j;
      if (k >= n) continue;
      const double x = noise.next();
      const double u = double(j) / double(length);
      const double envelope = std::pow(std::sin(pi * u), 0.6) * std::exp(-3 * u);
      // The difference of neighbouring noise values thins out the low end. prev starts again at 0
      // for each rustle while the noise runs on.
      out[std::size_t(k)] += float(rustle.amplitude * envelope * (x - prev));
      prev = x;
    }
  }
  return out;
}

Buffer sting(std::int64_t n) {
  constexpr double notes[] = {523.25, 659.25, 783.99, 1046.5};
  Buffer out(static_cast<std::size_t>(n), 0.0);
  for (std::int64_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    double sum = 0;
    for (int k = 0; k < 4; ++k) {
      const double f = notes[k];
      // Higher notes die sooner, at rates of 1.6, 2.1, 2.6 and 3.1 per second. The partial at 2.76
      // times the note is no whole multiple, which sounds struck like a bell, and it fades faster
      // still.
      sum += std::exp(-(1.6 + 0.5 * k) * t) *
             (std::sin(2 * pi * f * t) + 0.18 * std::exp(-4 * t) * std::sin(2 * pi * 2.76 * f * t));
    }
    out[std::size_t(i)] = std::min(double(n - i) / 2400.0, 1.0) * std::min(t / 0.006, 1.0) * sum;
  }
  return out;
}

// The tail that rang past the end goes onto the start, so the end runs into the beginning.
Buffer wrapped(Buffer buffer, std::int64_t n) {
  // Expects at least n samples and a tail no longer than n. For the Sunday loop, 441600 - 384000
  // leaves 57600 samples to add before the cut.
  const auto tail = std::int64_t(buffer.size()) - n;
  for (std::int64_t j = 0; j < tail; ++j) buffer[std::size_t(j)] += buffer[std::size_t(n + j)];
  buffer.resize(std::size_t(n));
  return buffer;
}

Buffer sundayLoop(std::int64_t n) {
  constexpr double notes[4][3] = {
      {261.63, 329.63, 392.0}, {220.0, 261.63, 329.63}, {174.61, 220.0, 261.63}, {196.0, 246.94, 293.66}};
  constexpr double bass[4] = {65.41, 55.0, 87.31, 98.0};
  const std::int64_t chord = n / 4, tail = 57600;
  Buffer buffer(std::size_t(n + tail), 0.0);
  for (int c = 0; c < 4; ++c)
    for (std::int64_t j = 0; j < chord + tail; ++j) {
      const double t = double(j) / rate;
      // A chord holds for its quarter and then dies away under the next one. After the 57600 tail
      // frames the gate is exp(-4.8), about 0.008, so little is left to cut off.
      const double gate = j < chord ? 1.0 : std::exp(-double(j - chord) / 12000.0);
      double pad = 0;
      for (double f : notes[c]) pad += std::sin(2 * pi * f * t) + 0.5 * std::sin(2 * pi * 1.003 * f * t + 1);
      pad *= 0.18;
      const double low = 0.55 * std::exp(-1.2 * t) * std::sin(2 * pi * bass[c] * t);
      buffer[std::size_t(c * chord + j)] += gate * std::min(4 * t, 1.0) * (low + pad);
    }
  return wrapped(std::move(buffer), n);
}

Buffer lateKitchen(std::int64_t n, StarterSound::Noise& noise) {
  constexpr double notes[4][4] = {{146.83, 174.61, 220.0, 261.63},
                                  {196.0, 246.94, 293.66, 349.23},
                                  {130.81, 164.81, 196.0, 246.94},
                                  {220.0, 261.63, 329.63, 392.0}};
  constexpr double bass[4] = {73.42, 49.0, 65.41, 55.0};
  const std::int64_t chord = n / 4, tail = 72000;
  Buffer buffer(std::size_t(n + tail), 0.0);
  for (int c = 0; c < 4; ++c)
    for (std::int64_t j = 0; j < chord + tail; ++j) {
      const double t = double(j) / rate;
      const double gate = j < chord ? 1.0 : std::exp(-double(j - chord) / 14400.0);
      double keys = 0;
      for (double f : notes[c])
        keys += std::exp(-0.9 * t) * (std::sin(2 * pi * f * t) + 0.35 * std::exp(-3 * t) * std::sin(4 * pi * f * t));
      keys *= 0.16;
      const double tremolo = 1 + 0.12 * std::sin(2 * pi * 4.5 * t);
      const double low = 0.5 * std::exp(-0.8 * t) * std::sin(2 * pi * bass[c] * t);
      buffer[std::size_t(c * chord + j)] += gate * std::min(t / 0.01, 1.0) * (low + tremolo * keys);
    }
  // Record crackle: sixteen ticks of differentiated noise, one running difference across them.
  double prev = 0;
  for (std::int64_t m = 0; m < 16; ++m) {
    // The ticks sit half a spacing in: with 576000 frames they start at 18000 and follow every
    // 36000. The last ends at 562320, before the loop point.
    const std::int64_t start = n / 32 + m * (n / 16);
    for (std::int64_t k = 0; k < 4320; ++k) {
      if (start + k >= n) continue;
      const double x = noise.next();
      buffer[std::size_t(start + k)] += std::exp(-double(k) / 960.0) * 0.05 * (x - prev);
      prev = x;
    }
  }
  return wrapped(std::move(buffer), n);
}

Buffer paperPlanes(std::int64_t n) {
  constexpr double notes[4][4] = {{261.63, 329.63, 392.0, 523.25},
                                  {196.0, 246.94, 293.66, 392.0},
                                  {220.0, 261.63, 329.63, 440.0},
                                  {174.61, 220.0, 261.63, 349.23}};
  constexpr int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 3};
  // A pluck rings 38400 frames beyond its step, over the plucks that follow. The last one starts
  // at 372000 and ends at 422400, which is exactly n + tail.
  const std::int64_t chord = n / 4, tail = 38400, step = n / 32, pluck = step + 38400;
  Buffer buffer(std::size_t(n + tail), 0.0);
  for (int c = 0; c < 4; ++c) {
    for (int m = 0; m < 8; ++m) {
      const std::int64_t start = c * chord + m * step;
      const double f = 2 * notes[c][pattern[m]];
      for (std::int64_t k = 0; k < pluck && start + k < std::int64_t(buffer.size()); ++k) {
        const double v = double(k) / rate;
        buffer[std::size_t(start + k)] +=
            std::exp(-6 * v) * std::min(v / 0.003, 1.0) * 0.3 *
            (std::sin(2 * pi * f * v) + 0.4 * std::exp(-10 * v) * std::sin(4 * pi * f * v) +
             0.15 * std::exp(-14 * v) * std::sin(6 * pi * f * v));
      }
    }
    for (std::int64_t k = 0; k < chord; ++k) {
      const double t = double(k) / rate;
      double pad = 0;
      for (int note = 0; note < 3; ++note) {
        const double f = notes[c][note];
        pad += std::sin(2 * pi * f * t) + 0.5 * std::sin(2 * pi * 1.004 * f * t + 1);
      }
      // The half-sine swell is 0 where a chord starts and nearly 0 where it ends, so the pads need
      // no tail and meet the loop point in silence.
      buffer[std::size_t(c * chord + k)] += std::sin(pi * double(k) / double(chord)) * 0.05 * pad;
    }
  }
  return wrapped(std::move(buffer), n);
}

Buffer roomTone(std::int64_t n, StarterSound::Noise& noise) {
  constexpr std::int64_t fade = 48000;
  Buffer buffer(static_cast<std::size_t>(n + fade), 0.0);
  double y1 = 0, y2 = 0;
  for (auto& value : buffer) {
    const double x = noise.next();
    y1 = y1 + (x - y1) * 0.02;
    y2 = y2 + (y1 - y2) * 0.004;
    value = y1 - y2;
  }
  // Equal-power crossfade of the start with what follows the end: sample 0 continues frame N-1.
  for (std::int64_t j = 0; j < fade; ++j) {
    // theta runs from 0 to a quarter turn because the fade is as long as one second of frames;
    // another fade length needs another divisor here.
    const double theta = (double(j) / rate) * (pi / 2);
    buffer[std::size_t(j)] = std::sin(theta) * buffer[std::size_t(j)] + std::cos(theta) * buffer[std::size_t(n + j)];
  }
  buffer.resize(std::size_t(n));
  return buffer;
}

std::vector<float> finished(std::vector<float> samples, float gain) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  // Silence is passed on as it is, since scaling it would divide by zero. A peak of 2 with a gain
  // of 0.5 scales by 0.25.
  if (peak > 0) {
    const float scale = gain / peak;
    for (float& s : samples) s *= scale;
  }
  return samples;
}

std::vector<float> asFloats(const Buffer& buffer) { return {buffer.begin(), buffer.end()}; }

}  // namespace

StarterSound::Noise StarterSound::Noise::seeded(std::string_view identifier) {
  std::uint64_t h = 17;
  // Unsigned arithmetic simply wraps for long identifiers. "riser" gives 595218776, and setting
  // the low bit makes the state 595218777; a state of 0 would yield 0 for ever.
  for (unsigned char byte : identifier) h = h * 31 + byte;
  return {h | 1};
}

double StarterSound::Noise::next() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  // The top 53 bits fit a double exactly. Scaled by 2^-52 they span [0, 2), and taking 1 away
  // centres them.
  return double(state >> 11) * 0x1p-52 - 1.0;
}

const std::array<StarterSound, 8>& StarterSound::allCases() {
  static const std::array<StarterSound, 8> all{softWhoosh, riser,       pageTurn,    softSting,
                                               sundayLoop, lateKitchen, paperPlanes, warmRoomTone};
  return all;
}

std::optional<StarterSound> StarterSound::fromRawValue(std::string_view text) {
  for (StarterSound sound : allCases())
    if (sound.rawValue() == text) return sound;
  return std::nullopt;
}

std::string_view StarterSound::rawValue() const { return facts[value_].id; }
QString StarterSound::title() const { return QString::fromUtf8(facts[value_].title); }
QString StarterSound::kindWord() const { return QString::fromUtf8(facts[value_].kind); }
std::int64_t StarterSound::frames() const { return facts[value_].frames; }
float StarterSound::gain() const { return facts[value_].gain; }

std::vector<float> StarterSound::samples() const {
  const std::int64_t n = frames();
  Noise noise = Noise::seeded(rawValue());
  std::vector<float> raw;
  switch (value_) {
    case softWhoosh:
      // Inside the class the bare name means the enumerator, so builders that share a name with
      // one need the namespace in front.
      raw = asFloats(Corvane::softWhoosh(n, noise));
      break;
    case riser:
      raw = asFloats(Corvane::riser(n, noise));
      break;
    case pageTurn:
      raw = Corvane::pageTurn(n, noise);
      break;
    case softSting:
      raw = asFloats(sting(n));
      break;
    case sundayLoop:
      raw = asFloats(Corvane::sundayLoop(n));
      break;
    case lateKitchen:
      raw = asFloats(Corvane::lateKitchen(n, noise));
      break;
    case paperPlanes:
      raw = asFloats(Corvane::paperPlanes(n));
      break;
    case warmRoomTone:
      raw = asFloats(roomTone(n, noise));
      break;
  }
  return finished(std::move(raw), gain());
}

}  // namespace Corvane
