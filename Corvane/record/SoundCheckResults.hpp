#pragma once

#include "AudioCore/AudioDevice.hpp"
#include "VezuveVor/mix/SoundCheck.hpp"

#include <QLocale>
#include <QString>
#include <optional>
#include <vector>

namespace Corvane {

// What a sound check's result reads as: up to three tags (the room's noise, the voice, the
// room's echo) and one sentence of advice. The limits are the check's own: noise −50 and −40 dB,
// 0.4 s of speech, a peak of −0.5 dB, a voice of −36 dB, echo 0.4 and 0.5.
namespace SoundCheckResults {

struct Tag {
  QString label;
  QString icon;  // empty for none
  QString tone;  // a Tone's raw value
  bool operator==(const Tag&) const = default;
};

// A level to the nearest whole number (halves away from zero), negative ones with U+2212, and
// " dB". Levels are finite; anything else reads as an em dash.
QString decibels(double level);
// "Noise −52 dB · quiet" and its kin; none without a noise reading.
std::optional<Tag> noise(const VezuveVor::SoundCheck& check);
// "No voice heard", "Voice −1 dB · clipping", "… · too quiet" or "… · good".
Tag voice(const VezuveVor::SoundCheck& check);
// "Dry room", "A little echo", "Echoey room"; none when no echo was measured.
std::optional<Tag> echo(const VezuveVor::SoundCheck& check);
// The row in its order.
std::vector<Tag> tags(const VezuveVor::SoundCheck& check);
// The sentence of advice; empty for none.
QString advice(VezuveVor::SoundCheck::Advice advice);

// The line under a microphone's name in the sound check's list: "Bluetooth · not recommended
// for recording" for any Bluetooth device, "Built-in", else the rate in kHz in the locale's
// digits (at most one fraction digit) after the connection ("USB · 48 kHz", "96 kHz" for
// another kind), else the connection alone (empty for another kind).
QString microphoneDetail(const AudioCore::AudioDevice& device, const QLocale& locale = QLocale());

}  // namespace SoundCheckResults

}  // namespace Corvane
