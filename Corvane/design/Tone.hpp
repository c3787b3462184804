#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace Corvane {

// How a status should feel; tags, strips and notes take their colours from it.
enum class Tone { neutral, accent, success, warning, danger, record };

// The colour tokens (set names) a tag of a tone draws with.
struct ToneColors {
  QString background;
  QString icon;
  QString text;
};

namespace Tones {

inline constexpr std::array<Tone, 6> all{Tone::neutral, Tone::accent, Tone::success,
                                         Tone::warning, Tone::danger, Tone::record};
QString rawValue(Tone tone);
// Exact, case-sensitive match of the raw value; anything else is no tone.
std::optional<Tone> fromRaw(QStringView raw);
ToneColors tagColors(Tone tone);

}  // namespace Tones

}  // namespace Corvane
