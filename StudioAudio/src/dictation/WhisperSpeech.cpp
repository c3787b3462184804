#include "StudioAudio/dictation/WhisperSpeech.hpp"

#include <cvw_whisper.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "SpeechLocale.hpp"

namespace StudioAudio {
namespace whisper_speech {

constexpr int rate = 16000;
// Pauses are judged a tenth of a second at a time.
constexpr std::size_t block = rate / 10;
// Live, an utterance ends at a pause of half a second once something was said, and at 30 s (the
// model's window) whatever happens; a whole input is decoded at its end, or every minute.
constexpr std::size_t pauseBlocks = 5;
constexpr std::size_t liveLongest = 30 * rate;
constexpr std::size_t wholeLongest = 60 * rate;
// Audio quieter than this is no speech (dB below full scale): such a stretch is not decoded at
// all, since Whisper makes up words ("Thank you.") in silence.
constexpr double silentDb = -50;

double levelDb(std::span<const float> samples) {
  double sum = 0;
  for (float s : samples) sum += double(s) * double(s);
  const double mean = samples.empty() ? 0 : sum / double(samples.size());
  return mean > 0 ? 10 * std::log10(mean) : -200;
}

// Whether a word is the engine's note of a sound rather than speech ("[BLANK_AUDIO]", "(music)").
bool noteOfSound(std::string_view word) {
  if (word.size() < 2) return false;
  const char open = word.front(), close = word.back();
  return (open == '[' && close == ']') || (open == '(' && close == ')') || (open == '*' && close == '*');
}

class WhisperTranscriber final : public Transcriber {
 public:
  WhisperTranscriber(cvw_model* model, std::string language, bool english, int threads, Options options)
      : model_(model), language_(std::move(language)), english_(english), threads_(threads), options_(options) {}

  int sampleRate() const override { return rate; }

  bool analyze(std::span<const float> samples) override {
    if (failed_) return false;
    while (!samples.empty()) {
      const std::size_t room = block - (buffer_.size() % block);
      const std::size_t n = std::min(room, samples.size());
      buffer_.insert(buffer_.end(), samples.begin(), samples.begin() + std::ptrdiff_t(n));
      samples = samples.subspan(n);
      if (buffer_.size() % block == 0 && !judgeBlock()) return false;
    }
    return true;
  }

  bool finish() override {
    if (failed_) return false;
    const bool done = decode(buffer_.size());
    offset_ = 0;
    quietBlocks_ = 0;
    spoken_ = false;
    return done;
  }

  std::optional<std::vector<SpeechResult>> results() override {
    if (failed_) return std::nullopt;
    return std::exchange(results_, {});
  }

 private:
  // Looks at the block just completed and decodes what an utterance or the length limit ends.
  bool judgeBlock() {
    const auto last = std::span<const float>(buffer_).last(block);
    const bool quiet = levelDb(last) < silentDb + (options_.volatileResults ? 10 : 0);
    if (options_.volatileResults) {
      if (!quiet) {
        spoken_ = true;
        quietBlocks_ = 0;
      } else if (spoken_) {
        ++quietBlocks_;
      }
      if (spoken_ && quietBlocks_ >= pauseBlocks) return decode(buffer_.size());
      // Silence before anything is said is dropped as it comes, keeping the last half second.
      if (!spoken_ && buffer_.size() > pauseBlocks * block) {
        const std::size_t drop = buffer_.size() - pauseBlocks * block;
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(drop));
        offset_ += double(drop) / rate;
      }
      if (buffer_.size() >= liveLongest) return decode(buffer_.size());
      return true;
    }
    if (buffer_.size() >= wholeLongest) return decode(buffer_.size());
    return true;
  }

  // Decodes the first `count` buffered samples into one final result and drops them.
  bool decode(std::size_t count) {
    count = std::min(count, buffer_.size());
    const std::span<const float> audio(buffer_.data(), count);
    const double start = offset_, length = double(count) / rate;
    bool anySound = false;
    for (std::size_t at = 0; at < count && !anySound; at += block)
      anySound = levelDb(audio.subspan(at, std::min(block, count - at))) >= silentDb;
    if (anySound) {
      cvw_options options{language_.c_str(), english_ ? WhisperSpeech::englishPrompt : nullptr, threads_, nullptr,
                          nullptr};
      cvw_result* heard = nullptr;
      if (cvw_transcribe(model_, audio.data(), audio.size(), &options, &heard) != CVW_OK) {
        failed_ = true;
        return false;
      }
      SpeechResult result{.runs = {}, .isFinal = true, .start = start, .duration = length};
      const std::size_t words = cvw_result_words(heard);
      for (std::size_t i = 0; i < words; ++i) {
        double from = 0, to = 0;
        const char* word = cvw_result_word(heard, i, &from, &to);
        if (word == nullptr || *word == '\0' || noteOfSound(word)) continue;
        from = std::clamp(from, 0.0, length);
        to = std::clamp(to, from, length);
        std::string text = result.runs.empty() ? std::string(word) : " " + std::string(word);
        result.runs.push_back({std::move(text), true, start + from, to - from});
      }
      cvw_result_free(heard);
      if (!result.runs.empty()) results_.push_back(std::move(result));
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(count));
    offset_ += length;
    spoken_ = false;
    quietBlocks_ = 0;
    return true;
  }

  cvw_model* model_;
  std::string language_;
  bool english_;
  int threads_;
  Options options_;
  std::vector<float> buffer_;
  double offset_ = 0;  // seconds of the input before the buffer's first sample
  std::size_t quietBlocks_ = 0;
  bool spoken_ = false;
  bool failed_ = false;
  std::vector<SpeechResult> results_;
};

}  // namespace whisper_speech

using whisper_speech::WhisperTranscriber;

std::expected<std::shared_ptr<const WhisperSpeech>, std::string> WhisperSpeech::open(
    const std::filesystem::path& model, Settings settings) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(model, error))
    return std::unexpected("The model file " + model.string() + " is not there.");
  cvw_model* loaded = nullptr;
  if (cvw_model_open(model.c_str(), 1, &loaded) != CVW_OK || loaded == nullptr)
    return std::unexpected("The file " + model.string() + " is not a Whisper model Corvane can load.");
  if (settings.threads <= 0)
    settings.threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  return std::shared_ptr<const WhisperSpeech>(new WhisperSpeech(loaded, model, settings));
}

WhisperSpeech::WhisperSpeech(cvw_model* model, std::filesystem::path file, Settings settings)
    : model_(model), file_(std::move(file)), settings_(settings), multilingual_(cvw_model_multilingual(model) != 0) {}

WhisperSpeech::~WhisperSpeech() { cvw_model_close(model_); }

std::optional<std::string> WhisperSpeech::supportedLocale(std::string_view language) const {
  const std::string code = languageSubtag(language);
  if (code.empty()) return std::nullopt;
  if (!multilingual_) return code == "en" ? std::optional<std::string>("en") : std::nullopt;
  if (!cvw_language_known(code.c_str())) return std::nullopt;
  return code;
}

bool WhisperSpeech::installed(std::string_view locale) const { return supportedLocale(locale).has_value(); }

std::unique_ptr<Transcriber> WhisperSpeech::transcriber(std::string_view locale, Transcriber::Options options) const {
  auto language = supportedLocale(locale);
  if (!language) return nullptr;
  const bool english = *language == "en";
  return std::make_unique<WhisperTranscriber>(model_, *language, english, settings_.threads, options);
}

}  // namespace StudioAudio
