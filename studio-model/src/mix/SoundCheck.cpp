/*
 * Judges the numbers of a microphone check and turns them into one piece of advice, a few coarse
 * grades and a tuned studio sound. The grading methods read the same fields separately and share
 * the limits below, so a changed limit moves the grades and the advice together. A measurement
 * that was not made is an empty optional, or an echo that is not above zero. The JSON pair at the
 * end stores and restores the raw measurements, not the grades.
 */
#include "VezuveVor/mix/SoundCheck.hpp"

#include <limits>

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

namespace {
// Less than this much speech counts as none heard.
constexpr double leastSpeech = 0.4;
// A peak at or above this clips.
constexpr double clippingPeak = -0.5;
// Speech below this is too quiet.
constexpr double quietVoice = -36.0;
// Comparisons with NaN are false throughout, as every check below is written.
}  // namespace

SoundCheck::Room SoundCheck::room() const {
  if (!noise) return Room::quiet;
  // The limits belong to the quieter side: noise exactly at quietRoom is still quiet, and exactly
  // at noisyRoom is some.
  if (*noise > quietRoom && *noise <= noisyRoom) return Room::some;
  if (*noise > noisyRoom) return Room::noisy;
  return Room::quiet;
}

SoundCheck::Voice SoundCheck::heard() const {
  // Written as a negated >= so that a NaN for spoken counts as no speech.
  if (!voice || !(spoken >= leastSpeech)) return Voice::none;
  // Clipping is tested before loudness: a voice at -40 with a peak of -0.2 is told as clipping,
  // not quiet.
  if (peak && *peak >= clippingPeak) return Voice::clipping;
  if (*voice < quietVoice) return Voice::quiet;
  return Voice::good;
}

SoundCheck::Echo SoundCheck::ringing() const {
  if (!(echo > 0)) return Echo::unknown;
  if (echo < StudioSound::dry) return Echo::dry;
  if (echo < StudioSound::ringing) return Echo::some;
  return Echo::lots;
}

// Gives only the first matching problem, so the order of the checks is their priority. The first
// three must stay in step with heard(), or the advice and the voice grade would disagree.
SoundCheck::Advice SoundCheck::advice() const {
  if (!voice || !(spoken >= leastSpeech)) return Advice::silent;
  if (peak && *peak >= clippingPeak) return Advice::clipping;
  if (*voice < quietVoice) return Advice::quiet;
  if (hum > 0) return Advice::hum;
  if (noise && *noise > noisyRoom) return Advice::noisy;
  if (echo > 0 && echo >= StudioSound::ringing) return Advice::echo;
  return Advice::none;
}

StudioSound SoundCheck::sound() const {
  // A room with no measured noise is passed as minus infinity, below any real level. The span only
  // views this local pair.
  const std::pair<EntityID, StudioSound::Recorded> room{
      EntityID{"room"}, StudioSound::Recorded{noise.value_or(-std::numeric_limits<double>::infinity()), 0, echo}};
  return StudioSound::standard().tuned(std::span(&room, 1));
}

nlohmann::json SoundCheck::toJson() const {
  Json json{{"mic", mic}, {"micName", micName}, {"hum", hum}, {"spoken", spoken}, {"echo", echo}};
  // An unmeasured value leaves its key out, and fromJson reads these three keys as optional.
  if (noise) json["noise"] = *noise;
  if (voice) json["voice"] = *voice;
  if (peak) json["peak"] = *peak;
  return json;
}

std::expected<SoundCheck, std::string> SoundCheck::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  VEZUVEVOR_TRY(mic, string(o, "mic"));
  VEZUVEVOR_TRY(micName, string(o, "micName"));
  VEZUVEVOR_TRY(noise, optionalNumber(o, "noise"));
  VEZUVEVOR_TRY(hum, int64(o, "hum"));
  VEZUVEVOR_TRY(voice, optionalNumber(o, "voice"));
  VEZUVEVOR_TRY(peak, optionalNumber(o, "peak"));
  VEZUVEVOR_TRY(spoken, number(o, "spoken"));
  VEZUVEVOR_TRY(echo, number(o, "echo"));
  // Filled by position, so the order must follow the fields; swapping two numbers of the same type
  // would still compile.
  return SoundCheck{std::move(mic), std::move(micName), noise, hum, voice, peak, spoken, echo};
}

}  // namespace VezuveVor
