#pragma once

#include <chrono>
#include <optional>
#include <vector>

namespace Corvane {

// The rolling record of the last seconds of input that the live wave draws: 180 bar heights
// (9 s at one bar every 50 ms), the newest bar's time, and the microphones' last 100 peak levels
// with the run of exact-zero peaks, from which the room and a silent microphone are judged.
struct VoiceHistory {
  using Time = std::chrono::system_clock::time_point;
  static constexpr int bars = 180;
  static constexpr double lowest = 0.03;
  static constexpr std::size_t mostLevels = 100;
  static constexpr double floorLevel = -120;

  std::vector<double> heights = std::vector<double>(bars, lowest);  // oldest first, each 0.03 to 1
  std::optional<Time> newest;
  std::vector<double> levels;  // dB, oldest first, each at least -120
  int zeros = 0;               // adds in a row whose microphone peak was exactly 0

  bool operator==(const VoiceHistory&) const = default;

  // One bar of the loudest level (dB, none when nothing is metered) and the microphones'
  // linear peak (none when there is no recorder to ask).
  void add(std::optional<double> level, std::optional<float> microphones, Time at);
};

}  // namespace Corvane
