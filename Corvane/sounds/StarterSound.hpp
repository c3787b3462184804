#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Corvane {

// The eight sounds every user has without importing anything: four one-shot effects for sound
// tracks and four seamless beds for music tracks. Their audio is synthesised here, the same
// samples on every machine, and kept as files by the sound library.
class StarterSound {
 public:
  enum Case { softWhoosh, riser, pageTurn, softSting, sundayLoop, lateKitchen, paperPlanes, warmRoomTone };

  // The seeded noise of one synthesis run (xorshift), never in state 0.
  struct Noise {
    std::uint64_t state;
    // A generator seeded from an identifier: h = 17, h = h * 31 + byte, low bit set.
    static Noise seeded(std::string_view identifier);
    // A value in [-1, 1).
    double next();
  };

  static constexpr std::int64_t rate = 48000;

  constexpr StarterSound(Case value) : value_(value) {}
  static const std::array<StarterSound, 8>& allCases();
  // Only an exact identifier names a sound.
  static std::optional<StarterSound> fromRawValue(std::string_view text);

  Case value() const { return value_; }
  // The stored form: "soft-whoosh", "riser"...
  std::string_view rawValue() const;
  QString identifier() const { return QString::fromUtf8(rawValue().data(), qsizetype(rawValue().size())); }
  QString title() const;
  // What it is, under its title on a card: "Transition", "Effect", "Sting", "Music" or "Bed".
  QString kindWord() const;
  // Whether it plays end to start without a seam: the four music beds.
  bool loops() const { return value_ >= sundayLoop; }
  std::int64_t frames() const;
  // The peak level the finished samples are scaled to.
  float gain() const;
  // Mono samples at 48 kHz; computed afresh on every call, the same list every time.
  std::vector<float> samples() const;

  friend bool operator==(StarterSound, StarterSound) = default;

 private:
  Case value_;
};

}  // namespace Corvane
