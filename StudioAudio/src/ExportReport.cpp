/*
 * Compares two export reports field by field, the loudness readings exactly and without tolerance,
 * so a NaN reading makes a report unequal even to itself.
 */
#include "StudioAudio/ExportReport.hpp"

namespace StudioAudio {

bool operator==(const ExportReport& a, const ExportReport& b) {
  auto same = [](const Loudness& x, const Loudness& y) {
    return x.integrated == y.integrated && x.true_peak == y.true_peak && x.sample_peak == y.sample_peak &&
           x.range == y.range && x.floor == y.floor && x.echo == y.echo && x.frames == y.frames;
  };
  return a.file == b.file && a.format == b.format && same(a.loudness, b.loudness) && a.passes == b.passes;
}

}  // namespace StudioAudio
