#pragma once
// Speech recognition on this machine, with no service: finished files into text or timed words,
// a take while it is recorded into heard words, and the language of a written text. Failures are
// only an absent answer; callers decide what to tell the user.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "AudioCore/VoiceRegions.hpp"
#include "StudioAudio/dictation/DictationPiece.hpp"
#include "StudioAudio/dictation/Hearing.hpp"
#include "StudioAudio/dictation/Speech.hpp"
#include "VezuveVor/document/SceneVideo.hpp"

namespace StudioAudio::Dictation {

// The identifier of the locale that will dictate a language ("en" gives "en-US"), or nothing at
// once when no installed model serves it.
std::optional<std::string> prepare(std::string_view language, const Speech& speech = Speech::system());

// The code of the dominant language of a text ("tr", "en", ...), or nothing.
std::optional<std::string> language(std::string_view text);

// The plain text of a whole file (possibly empty), or nothing.
std::optional<std::string> transcribe(const std::filesystem::path& file, std::string_view language,
                                      const Speech& speech = Speech::system());

// How far a recognition has come: the fraction of the file heard, and its pieces heard of all.
struct Progress {
  double fraction = 0;
  std::size_t done = 0;
  std::size_t pieces = 0;
  bool operator==(const Progress&) const = default;
};

// How a caller follows a long recognition: a stop that ends it with nothing, the file's length
// in 48 kHz frames (0: the length its container gives), how far it has come, and the frame it is
// heard from (0: the start; the pieces whose own stretch ends at or before it are left out, so a
// recognition goes on after a part the engine failed on, `Unheard::to`).
struct Follow {
  std::stop_token stop;
  std::int64_t frames = 0;
  std::function<void(const Progress&)> progress;
  std::int64_t from = 0;
  // After every piece heard, in order: the words of the pieces heard so far (none of those left
  // out before `from`) and the frame their kept stretch reaches, a `from` to go on from later.
  std::function<void(const std::vector<VezuveVor::TimedWord>& words, std::int64_t through)> kept;
};

// A part of a recording the engine failed to hear (48 kHz frames): the words whose middle lies in
// it are missing, and nothing after it was heard.
struct Unheard {
  std::int64_t from = 0, to = 0;
  // What the person reads: "Couldn't hear 12:30 to 12:58 of Voice 1: the speech engine failed
  // on it." `recording` names the recording ("Voice 1", "the recording").
  std::string sentence(std::string_view recording) const;
  bool operator==(const Unheard&) const = default;
};

// The words of a file, and where the engine failed on it, if it did.
struct HeardWords {
  std::vector<VezuveVor::TimedWord> words;  // of the whole file, or of the parts before `unheard`
  std::optional<Unheard> unheard;
};

// Where a recording's voice is, in 48 kHz frames in time order, as the studio measured it;
// nothing has it measured from the file.
using Voice = std::optional<std::vector<AudioCore::FrameRange>>;

// The words of a whole file with their times in 48 kHz frames from its first frame, or nothing.
// Every word's start is before its end, starts never go back and all lie within the file.
std::optional<std::vector<VezuveVor::TimedWord>> words(const std::filesystem::path& file, std::string_view language,
                                                       const Speech& speech = Speech::system(),
                                                       const Follow& follow = {}, const Voice& voice = {});
// The same, except where the engine fails on a part of the file: then the words heard before that
// part, and the part. Nothing where the file cannot be read or the language heard, or at a stop.
std::optional<HeardWords> heardWords(const std::filesystem::path& file, std::string_view language,
                                     const Speech& speech = Speech::system(), const Follow& follow = {},
                                     const Voice& voice = {});

// Follows a take file while it grows and hears its words (see Hearing). `language` is what
// `prepare` answered; `speech` must outlive the hearing.
std::unique_ptr<Hearing> hear(const std::filesystem::path& take, std::string_view language,
                              const Speech& speech = Speech::system(), Hearing::Pace pace = {});

// Steps of the operations above, open for checks.

// The final results of a whole file and the 48 kHz frames read of it.
struct Heard {
  std::vector<SpeechResult> finals;
  std::int64_t frames = 0;
  std::optional<Unheard> unheard;  // the piece the engine failed on; `finals` are those before it
};
// A whole file heard, or nothing: read block by block and recognised in pieces (see
// DictationPiece), every piece's results timed from the file's first sample. Where the engine
// fails on a piece, the results before it and the piece's own stretch.
std::optional<Heard> finals(const std::filesystem::path& file, std::string_view language,
                                                bool timed, const Speech& speech, const Follow& follow = {},
                                                const Voice& voice = {});
// One piece's samples (at the transcriber's rate) heard, a second at a time so that a stop is soon
// heard: its final results, or nothing where the engine failed or a stop was asked.
std::optional<std::vector<SpeechResult>> heardPiece(Transcriber& transcriber, std::span<const float> samples,
                                                    const std::stop_token& stop = {});
// The two halves of `heardPiece`, for a caller that lets its samples go before the piece is heard:
// the samples given to the transcriber (false where it failed or a stop was asked), then the
// final results of what it was given.
bool fedPiece(Transcriber& transcriber, std::span<const float> samples, const std::stop_token& stop = {});
std::optional<std::vector<SpeechResult>> finishedPiece(Transcriber& transcriber);
// The results of a piece heard from `offset` seconds on, timed from the file's first sample, with
// what the piece does not keep left out: a timed run by its middle, an untimed one with the
// timed run before it in its result (or by the result's middle).
std::vector<SpeechResult> kept(std::vector<SpeechResult> results, const Piece& piece, double offset);
// How many words at the end of `before` the words after a seam begin with again (compared by
// `WordGuard::normalize`), three or more, or one or more where `before` ends in the middle of a
// sentence (`open`: its last word closes none); 0 where they do not. A piece heard on into the
// next one's voice now and then times the next one's first words before the seam, squeezed into
// its own last speech, and they were kept there and again by the next piece, in their place.
std::size_t echoAtSeam(std::span<const std::string> before, std::span<const std::string> after, bool open);
// A piece's kept words joined to those heard before it, the words it begins with that the
// pieces before ended with again (`echoAtSeam`) kept once, its own: as results, or timed words.
void join(std::vector<SpeechResult>& heard, std::vector<SpeechResult> own);
void join(std::vector<VezuveVor::TimedWord>& heard, std::vector<VezuveVor::TimedWord> own);
// The final results' texts joined, every run of white space one space, none at either end.
std::string plainText(std::span<const SpeechResult> finals);
// Timed words of final results: a timed run's time is shared among its words by their number of
// characters; untimed text joins the word before it (and is dropped at the very start).
std::vector<VezuveVor::TimedWord> timedWords(std::span<const SpeechResult> finals);
// Words held to a recording of `frames` frames: each start at least the one before, each end
// after its start, all within [0, frames); nothing is left for an empty recording.
std::vector<VezuveVor::TimedWord> ordered(std::vector<VezuveVor::TimedWord> words, std::int64_t frames);
// The byte offset of a CAF file's first sample from its first bytes, or nothing.
std::optional<std::uint64_t> audioStart(std::span<const std::uint8_t> bytes);
// 48 kHz frames of a time in seconds, truncated toward zero and held within the model's times.
std::int64_t framesOf(double seconds);

}  // namespace StudioAudio::Dictation
