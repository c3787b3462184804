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

// How a caller follows a long recognition: a stop that ends it with nothing, and the fraction of
// `frames` (the file's length) heard so far.
struct Follow {
  std::stop_token stop;
  std::int64_t frames = 0;
  std::function<void(double)> progress;
};

// The words of a whole file with their times in 48 kHz frames from its first frame, or nothing.
std::optional<std::vector<VezuveVor::TimedWord>> words(const std::filesystem::path& file, std::string_view language,
                                                       const Speech& speech = Speech::system(),
                                                       const Follow& follow = {});

// Follows a take file while it grows and hears its words (see Hearing). `language` is what
// `prepare` answered; `speech` must outlive the hearing.
std::unique_ptr<Hearing> hear(const std::filesystem::path& take, std::string_view language,
                              const Speech& speech = Speech::system(), Hearing::Pace pace = {});

// Steps of the operations above, open for checks.

// The final results of a whole file, read and recognised block by block, or nothing.
std::optional<std::vector<SpeechResult>> finals(const std::filesystem::path& file, std::string_view language,
                                                bool timed, const Speech& speech, const Follow& follow = {});
// The final results' texts joined, every run of white space one space, none at either end.
std::string plainText(std::span<const SpeechResult> finals);
// Timed words of final results: a timed run's time is shared among its words by their number of
// characters; untimed text joins the word before it (and is dropped at the very start).
std::vector<VezuveVor::TimedWord> timedWords(std::span<const SpeechResult> finals);
// The byte offset of a CAF file's first sample from its first bytes, or nothing.
std::optional<std::uint64_t> audioStart(std::span<const std::uint8_t> bytes);
// 48 kHz frames of a time in seconds, truncated toward zero and held within the model's times.
std::int64_t framesOf(double seconds);

}  // namespace StudioAudio::Dictation
