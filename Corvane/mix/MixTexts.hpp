/*
 * Holds the mix stage's wording as compile-time UTF-8 strings, which the model's code turns into
 * QString through Utf8::text as it builds what the views show. Some are whole sentences; others
 * are pieces joined to a number or a name, and their leading and trailing spaces are part of the
 * wording. Those with "%1" have to be filled in with arg() before they are shown.
 */
#pragma once

// What the mix stage says. Minus signs are U+2212, separators a middle dot; "%1" is a number.
namespace Corvane::MixTexts {

inline constexpr const char* soloVoice = "Solo voice";
// The plural partner of soloVoice; the count replaces "%1".
inline constexpr const char* voicesMatched = "%1 voices · matched";
inline constexpr const char* strength = "Strength";
inline constexpr const char* strengthPicked = "Strength, picked voice";
inline constexpr const char* strengthAll = "Strength, all voices";
// Ends in a space because something is appended directly.
inline constexpr const char* voice = "Voice ";
inline constexpr const char* tagSeparator = " · ";
inline constexpr const char* tagLufs = " LUFS · ";
inline constexpr const char* percent = "%";
// Contains the percent sign itself, so it takes the place of `percent` and does not follow it.
inline constexpr const char* percentMoreEcho = "%, more echo";

// The processor chain: names, details and the value texts' parts.
inline constexpr const char* clean = "Clean";
inline constexpr const char* room = "Room";
inline constexpr const char* breaths = "Breaths";
inline constexpr const char* tone = "Tone";
inline constexpr const char* deess = "De-ess";
inline constexpr const char* level = "Level";
inline constexpr const char* compress = "Compress";
inline constexpr const char* loudness = "Loudness";
// Seven of the eight processors have a detail line here; Compress has none.
inline constexpr const char* cleanDetail = "Noise and hum out, voice kept";
inline constexpr const char* roomDetail = "Less room echo; off unless you need it";
inline constexpr const char* breathsDetail = "Softened, never removed";
inline constexpr const char* toneDetail = "Warmer low end, clearer words";
inline constexpr const char* deessDetail = "Sharp S sounds tamed";
inline constexpr const char* levelDetail = "Steady from the first minute to the last";
inline constexpr const char* loudnessDetail = "Finished level and a safe peak";
// This and `firm` are openings that end in a comma and a space, so the value text can follow
// directly.
inline constexpr const char* gentle = "Gentle, ";
inline constexpr const char* firm = "Firm, ";
// The ratio has two spellings: this one in words, the next in the short form with a colon.
inline constexpr const char* toOne = " to 1";
inline constexpr const char* ratioOne = ":1";
inline constexpr const char* off = "Off";
inline constexpr const char* subtle = "Subtle";
inline constexpr const char* warm = "Warm";
inline constexpr const char* warmer = "Warmer";
// The typographic minus, not the hyphen on the keyboard. floorText puts it before a number whose
// own sign was removed, so the two must not be combined with an already signed number.
inline constexpr const char* minus = "−";
inline constexpr const char* dB = " dB";
// Begins with a space for use after a number; lufsUnit further down is the same unit standing
// alone.
inline constexpr const char* lufs = " LUFS";
inline constexpr const char* advanced = "Advanced";
// The count is written out and does not follow the code: it matches the eight names above and has
// to be changed together with them.
inline constexpr const char* advancedNote = "8 processors, top to bottom, for fine control";
inline constexpr const char* shownValue = "Shown";
inline constexpr const char* hiddenValue = "Hidden";

// The loudness card.
inline constexpr const char* loudnessTitle = "Loudness";
inline constexpr const char* lufsUnit = "LUFS";
inline constexpr const char* truePeak = "True peak";
inline constexpr const char* loudnessRange = "Loudness range";
inline constexpr const char* noiseFloor = "Noise floor";
// Used by peakText, and only for a peak that is still above zero after rounding to tenths.
inline constexpr const char* plus = "+";
inline constexpr const char* dBTP = " dBTP";
inline constexpr const char* lu = " LU";
// Stands in for the loudness number and for each row value that has not been measured or isn't
// finite.
inline constexpr const char* missing = "—";
inline constexpr const char* cannotMeasure = "A recording can't be read, so the mix can't be measured.";

// The bar, the banner and the listen row.
inline constexpr const char* before = "Before";
inline constexpr const char* after = "After";
inline constexpr const char* tuneForMe = "Tune for me";
// The plural form takes the rounded-up minutes of the episode. The singular below has no "%1", so
// calling arg() on it would have no place to fill.
inline constexpr const char* measuringMinutes = "Measuring %1 minutes and setting each processor…";
inline constexpr const char* measuringMinute = "Measuring 1 minute and setting each processor…";
// The text of the banner once tuning has failed.
inline constexpr const char* tuningFailed = "I couldn't finish measuring the sound, so nothing was changed.";
inline constexpr const char* tryAgain = "Try again";
// The title while "after" is chosen and Studio sound is on.
inline constexpr const char* afterTitle = "After · Studio sound";
// After, while Studio sound is off: only the processors change what is heard.
inline constexpr const char* afterProcessedTitle = "After · processed";
// Used whenever "before" is chosen, whether Studio sound is on or off.
inline constexpr const char* beforeTitle = "Before · as recorded";
inline constexpr const char* loudnessMatched = "Loudness matched";
inline constexpr const char* play = "Play";
inline constexpr const char* pause = "Pause";
// Goes between the current position and the full length.
inline constexpr const char* timeSeparator = " / ";

// The music card, the brand kit's music rows and its library.
inline constexpr const char* music = "Music";
inline constexpr const char* duckUnderVoice = "Duck under my voice";
inline constexpr const char* none = "None";
inline constexpr const char* change = "Change";
inline constexpr const char* intro = "Intro";
inline constexpr const char* betweenParts = "Between parts";
inline constexpr const char* outro = "Outro";
inline constexpr const char* playIntro = "Play the intro";
inline constexpr const char* playBetween = "Play the sound between parts";
inline constexpr const char* playOutro = "Play the outro";
inline constexpr const char* pickFromLibrary = "Pick from the library, or use your own file";
inline constexpr const char* chooseFile = "Choose a file…";
inline constexpr const char* cancel = "Cancel";

// The Studio sound card and the edit bar's switch.
inline constexpr const char* studioSound = "Studio sound";
inline constexpr const char* studioSoundNote =
    "Cleans noise, hum and room echo, then levels your voice. Runs on this computer. Still you.";
inline constexpr const char* strengthNote = "Low keeps your mic's character. High cleans harder, for noisy rooms.";
inline constexpr const char* voicesNote =
    "Each voice is tuned on its own, then matched. Click one to change only that voice.";
inline constexpr const char* rebuild = "Rebuild";
inline constexpr const char* rebuildNote =
    "For laptop and phone recordings: rebuilds your voice in the cloud, then checks every word against the "
    "transcript.";
inline constexpr const char* rebuildVoice = "Rebuild voice";
// What needs an account while nobody is signed in.
inline constexpr const char* rebuildNeedsAccount = "Rebuilding your voice in the cloud";
inline constexpr const char* rebuiltUndo = "Rebuilt · undo";
// The minutes come from voiceMinutes, which never gives less than 1, so even a voice of a few
// seconds needs the singular form below.
inline constexpr const char* confirmMinutes = "Rebuild %1 minutes of voice in the cloud?";
inline constexpr const char* confirmMinute = "Rebuild 1 minute of voice in the cloud?";
inline constexpr const char* uploading = "Uploading your voice for cloud Rebuild…";
inline constexpr const char* rebuilding = "Rebuilding your voice and checking every word…";
// Begins with a space because the number of guarded spots comes first.
inline constexpr const char* spotsKept = " spots keep your original recording";
// The guarded times fit between this and spotsWhy: the one ends in a space and the other starts
// with one. guardedTimesText names at most four of them.
inline constexpr const char* spotsAt = "At ";
inline constexpr const char* spotsWhy = " Rebuild changed a word, so those seconds stay as you recorded them.";
inline constexpr const char* everyWord = "Every word is still yours";
inline constexpr const char* everyWordNote =
    "We compare the words before and after. If Rebuild changes one, that spot keeps your recording.";
inline constexpr const char* listenGuarded = "Listen";
inline constexpr const char* rebuiltInCloud = "Rebuilt in the cloud";
inline constexpr const char* runsHere = "Runs on this computer";
inline constexpr const char* keepsLaughs = "Keeps laughs and breaths";
inline constexpr const char* makingSound = "Making Studio sound · ";
inline constexpr const char* on = "On";

// Why a rebuild failed.
inline constexpr const char* rebuildRefused = "Could not start this job right now. Try again in a moment.";
// This text and the next belong to the reasons "provider_unconfigured" and "timeout"; any other
// reason from the service leads to rebuildFailed.
inline constexpr const char* rebuildUnconfigured = "Cloud Rebuild isn't configured on the server yet.";
inline constexpr const char* rebuildTimeout = "Rebuild took too long and was stopped.";
inline constexpr const char* rebuildFailed = "Rebuild failed. Try again.";
// The voice could not be written out for the upload, so no job has been asked for yet.
inline constexpr const char* rebuildUnreadable = "Could not read this voice recording for Rebuild.";
// The upload was answered, but with a status outside 200 to 299.
inline constexpr const char* rebuildUpload = "Could not upload the voice recording.";
// Covers a bad status as well as a file larger than the job accepts.
inline constexpr const char* rebuildDownload = "Could not download the rebuilt audio. Try again.";
// Covers the last step: finding the original recording, naming the new file, putting the guarded
// spots back and importing the result.
inline constexpr const char* rebuildSplice = "Could not save the rebuilt voice to this episode.";
// Also shown when the episode has no transcript for the voice, since there is then nothing to
// compare with; that is why it asks for one.
inline constexpr const char* rebuildWordCheck =
    "Rebuild couldn't check every word, so nothing was changed. Make this episode's transcript, then try again.";
// Besides failed connections this covers a missing rebuild service and temporary files that could
// not be created.
inline constexpr const char* rebuildNetwork = "Could not reach Corvane for Rebuild. Try again in a moment.";

}  // namespace Corvane::MixTexts
