// Decay-time estimate shared by the loudness meter and the room meter.
#include <cmath>
#include <vector>

#include "LoudnessMeter.hpp"
#include "Order.hpp"

namespace cv {

// Smooths the 10 ms block energies into levels, fits a line to each long enough fall that starts
// well above the reference, and ranks the resulting 60 dB decay times. Returns 0 when there is too
// little to judge.
double room_echo(const std::vector<double>& energies, std::uint32_t channels, double reference, int minimumDecays) {
  const std::size_t n = energies.size();
  if (!std::isfinite(reference) || n < 100) return 0;
  // Three neighbouring blocks of 480 samples per channel; at the ends the edge block counts twice,
  // so the divisor holds there too.
  const double divisor = static_cast<double>(channels) * 1440.0;
  std::vector<double> s(n);
  for (std::size_t i = 0; i < n; ++i) {
    double before = energies[i == 0 ? 0 : i - 1];
    double after = energies[i + 1 < n ? i + 1 : n - 1];
    double meanSquare = (before + energies[i] + after) / divisor;
    s[i] = meanSquare > 1e-12 ? 10.0 * std::log10(meanSquare) : -120.0;
  }
  std::vector<double> times;
  std::size_t i = 1;
  while (i < n) {
    if (!(s[i] < s[i - 1] && s[i - 1] >= reference + 15.0)) {
      ++i;
      continue;
    }
    const std::size_t start = i - 1;
    const double startLevel = s[start];
    std::size_t end = i;
    while (end + 1 < n && s[end + 1] < s[end] && s[end + 1] > startLevel - 30.0) ++end;
    // The first falling block must also stay above the floor of the decay.
    if (!(s[i] > startLevel - 30.0)) end = start;
    const std::size_t points = end - start + 1;
    if (points >= 10 && startLevel - s[end] >= 15.0) {
      double sk = 0, ss = 0, skk = 0, sks = 0;
      for (std::size_t k = 0; k < points; ++k) {
        double x = static_cast<double>(k);
        double y = s[start + k];
        sk += x;
        ss += y;
        skk += x * x;
        sks += x * y;
      }
      double N = static_cast<double>(points);
      double slope = (N * sks - sk * ss) / (N * skk - sk * sk);
      // The slope is in dB per 10 ms block: -2 dB per block takes 30 blocks to fall 60 dB, giving
      // 0.3 s.
      if (slope < 0) times.push_back(-60.0 / slope * 0.01);
    }
    i = end > start ? end + 1 : i + 1;
  }
  // The empty test matters when minimumDecays is 0.
  if (times.size() < static_cast<std::size_t>(minimumDecays) || times.empty()) return 0;
  return select_rank(times, rank_of(0.1, times.size()));
}

}  // namespace cv
