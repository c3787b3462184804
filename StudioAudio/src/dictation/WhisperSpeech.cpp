#include "StudioAudio/dictation/WhisperSpeech.hpp"

#include <cvw_whisper.h>
#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "SpeechLocale.hpp"
#include "StudioAudio/dictation/VoicePlacement.hpp"
#include "StudioAudio/models/WhisperFormat.hpp"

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

using namespace VoicePlacement;

// Whether a word is the engine's note of a sound rather than speech ("[BLANK_AUDIO]", "(music)").
bool noteOfSound(std::string_view word) {
  if (word.size() < 2) return false;
  const char open = word.front(), close = word.back();
  return (open == '[' && close == ']') || (open == '(' && close == ')') || (open == '*' && close == '*');
}

// Whisper writes what it hears the way the text before it was written: told nothing, it leaves
// out the "um" and "uh" of spoken English (it keeps about one in three). A prompt said full of
// them keeps two in three, and the decoder favouring them four in five. Where the prompt makes the
// model pass over a sentence, the stretch is heard again without either (`underheard`).
struct Hesitations {
  const char* prompt = nullptr;
  const char* fillers = nullptr;  // the words, as the engine favours them
};
Hesitations hesitationsOf(std::string_view language) {
  if (language == "en") return {"Um, uh, so, um, I mean, uh, yeah.", "um uh"};
  return {};
}

// The cores this process may run on (its affinity, as taskset or a container sets it).
int usableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return CPU_COUNT(&set);
  return int(std::thread::hardware_concurrency());
}

int stopAsked(void* stop) { return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0; }

class WhisperTranscriber final : public Transcriber {
 public:
  WhisperTranscriber(cvw_model* model, std::string language, int threads, Options options)
      : model_(model), language_(std::move(language)), threads_(threads), options_(options) {}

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

  struct Word {
    std::string text;
    double start = 0, end = 0;  // seconds into the audio heard
    std::size_t letters = 0;
  };
  struct Heard {
    std::vector<Word> words;
    Placement placed;
    std::vector<std::pair<std::size_t, std::size_t>> underheard;  // runs, first to last
    std::size_t looped = 0;  // words of copies of a phrase written over and over, left out
  };

  // The audio heard, and heard again where the engine wrote a phrase over and over: once more
  // unprompted (the prompt's style is what a model loops on most) and at a higher temperature,
  // so that the decoder leaves the likeliest tokens that looped. The hearing with fewer copies
  // left out is kept, the first where they tie.
  std::optional<Heard> hearWithoutLoops(std::span<const float> audio, bool prompted = true) {
    constexpr float loopedTemperature = 0.4f;
    auto heard = hear(audio, prompted);
    if (!heard || heard->looped == 0) return heard;
    auto again = hear(audio, false, loopedTemperature);
    if (!again) return again;
    return again->looped < heard->looped ? std::move(again) : std::move(heard);
  }

  // The words the engine hears in the audio, placed in its voice; nullopt when the engine fails.
  // `prompted`: with the language's prompt of spoken fillers.
  std::optional<Heard> hear(std::span<const float> whole, bool prompted = true, float temperature = 0) {
    std::vector<Stretch> runs = voiceRuns(whole);
    std::vector<float> muted;
    const std::span<const float> audio = withoutLaps(whole, runs, muted);
    // No voice of its own (all of it lay in the laps, now muted): nothing to hear. Nor may the
    // engine be given it: without a voice to stop at it reads a window of the last few hundredths
    // of a second too, and its word-time alignment asserts on a window that short.
    if (runs.empty()) return Heard{};
    const std::span<const float> read = withoutShortTail(audio);
    const Hesitations hesitations = prompted ? hesitationsOf(language_) : Hesitations{};
    // No window is read past the last voice: what is left of a piece is its lap, muted.
    const double voiceUntil = runs.empty() ? 0.0 : runs.back().second;
    cvw_options options{language_.c_str(), hesitations.prompt, hesitations.fillers, threads_, voiceUntil,
                        &stopAsked, &options_.stop, temperature};
    cvw_result* result = nullptr;
    const int transcribed = cvw_transcribe(model_, read.data(), read.size(), &options, &result);
    // The engine's working memory for the window (tens of megabytes) is freed by now, on this
    // thread's heap: it goes back to the system, else each hearing thread's heap keeps its own.
    (void)::malloc_trim(0);
    if (transcribed != CVW_OK) {
      failed_ = true;
      return std::nullopt;
    }
    const double length = double(audio.size()) / rate;
    std::vector<std::string> texts;
    std::vector<Timed> times;
    const std::size_t count = cvw_result_words(result);
    for (std::size_t i = 0; i < count; ++i) {
      double begin = 0, end = 0;
      const char* word = cvw_result_word(result, i, &begin, &end);
      if (word == nullptr || *word == '\0' || noteOfSound(word)) continue;
      texts.emplace_back(word);
      begin = std::clamp(begin, 0.0, length);
      times.push_back({begin, std::clamp(end, begin, length), breakAfter(texts.back()), texts.back().size() + 1});
    }
    cvw_result_free(result);
    std::vector<double> starts;
    for (const Timed& time : times) starts.push_back(time.start);
    Heard heard;
    // A phrase written over and over is kept once: the voice under the other copies held other
    // words, which the stretches left without them are heard again for (`underheard`).
    const std::vector<Loop> looped = loops(texts);
    for (auto loop = looped.rbegin(); loop != looped.rend(); ++loop) {
      const auto from = std::ptrdiff_t(loop->first + loop->length), to = std::ptrdiff_t(loop->first + loop->length * loop->copies);
      texts.erase(texts.begin() + from, texts.begin() + to);
      times.erase(times.begin() + from, times.begin() + to);
      starts.erase(starts.begin() + from, starts.begin() + to);
      heard.looped += loop->length * (loop->copies - 1);
    }
    const std::vector<Timed> aligned = times;
    heard.placed = placeInVoice(times, runs);
    // What the model said again after itself is left out, and the rest placed anew.
    if (const auto again = echoes(texts, heard.placed, times); !again.empty()) {
      times = aligned;
      for (auto each = again.rbegin(); each != again.rend(); ++each) {
        const auto from = std::ptrdiff_t(each->first), to = std::ptrdiff_t(each->first + each->second);
        texts.erase(texts.begin() + from, texts.begin() + to);
        times.erase(times.begin() + from, times.begin() + to);
        starts.erase(starts.begin() + from, starts.begin() + to);
      }
      heard.placed = placeInVoice(times, std::move(runs));
    }
    heard.underheard = underheard(heard.placed, times, starts);
    for (std::size_t i = 0; i < times.size(); ++i)
      heard.words.push_back({std::move(texts[i]), times[i].start, times[i].end, times[i].letters});
    return heard;
  }

  // Hears again, each on its own, the stretches of voice the window heard too few words in, and
  // keeps the hearing with more words; false when the engine fails.
  bool hearAgain(Heard& heard, std::span<const float> audio) {
    const auto& runs = heard.placed.runs;
    // From the last stretch back, so that the words before it keep their places.
    for (auto stretch = heard.underheard.rbegin(); stretch != heard.underheard.rend(); ++stretch) {
      const auto [first, last] = *stretch;
      const double from = std::max(runs[first].first - 0.1, first > 0 ? runs[first - 1].second : 0.0);
      const double to = std::min(runs[last].second + 0.1, last + 1 < runs.size() ? runs[last + 1].first : 1e300);
      const std::size_t begin = std::size_t(std::max(from, 0.0) * rate);
      const std::size_t end = std::min(audio.size(), std::size_t(to * rate));
      if (end <= begin) continue;
      auto again = hearWithoutLoops(audio.subspan(begin, end - begin), false);
      if (!again) return false;
      // The words placed in those runs, consecutive since words go to runs in order.
      const auto& of = heard.placed.runOf;
      std::size_t a = 0;
      while (a < of.size() && of[a] < first) ++a;
      std::size_t b = a;
      while (b < of.size() && of[b] <= last) ++b;
      std::size_t before = 0, after = 0;
      for (std::size_t w = a; w < b; ++w) before += heard.words[w].letters;
      for (const Word& word : again->words) after += word.letters;
      if (after <= before) continue;
      const double shift = double(begin) / rate;
      for (Word& word : again->words) word.start += shift, word.end += shift;
      heard.words.erase(heard.words.begin() + std::ptrdiff_t(a), heard.words.begin() + std::ptrdiff_t(b));
      heard.words.insert(heard.words.begin() + std::ptrdiff_t(a), again->words.begin(), again->words.end());
    }
    return true;
  }

  // After windows of 30 s in which it heard nothing, the engine reads whatever is left as one more
  // window, however short; its word-time alignment asserts on a window of fewer than 16 frames of
  // 10 ms (and a window of 10 or fewer it skips). Such a last tenth of a second past a whole number of
  // windows is quiet or a muted lap (voice that near the end is the neighbour's), so it is left out.
  static std::span<const float> withoutShortTail(std::span<const float> audio) {
    constexpr std::size_t frame = rate / 100, window = 30 * rate;
    const std::size_t tail = audio.size() % window;
    if (audio.size() <= window || tail <= 8 * frame || tail >= 17 * frame) return audio;
    return audio.first(audio.size() - tail + 8 * frame);
  }

  // A piece of a long recording is heard a little into its neighbours (from the pause it is cut
  // in, a fifth of a second of their voice). Such a cut-off start or end of a word is not this
  // audio's own: Whisper would make up the rest of the sentence it begins. Runs of voice that lie
  // within this much of either end are muted (in `muted`) and left out of `runs`.
  std::span<const float> withoutLaps(std::span<const float> audio, std::vector<Stretch>& runs,
                                     std::vector<float>& muted) const {
    constexpr double lap = 0.3, margin = 0.05;
    if (options_.volatileResults) return audio;  // live audio is not cut in pieces
    const double length = double(audio.size()) / rate;
    const auto atStart = [&](const Stretch& run) { return run.second <= lap; };
    const auto atEnd = [&](const Stretch& run) { return run.first >= length - lap; };
    const auto sample = [&](double seconds) { return std::size_t(std::clamp(seconds, 0.0, length) * rate); };
    for (const Stretch& run : runs) {
      if (!atStart(run) && !atEnd(run)) continue;
      if (muted.empty()) muted.assign(audio.begin(), audio.end());
      const std::size_t from = atStart(run) ? 0 : sample(run.first - margin);
      const std::size_t to = atEnd(run) ? muted.size() : sample(run.second + margin);
      std::fill(muted.begin() + std::ptrdiff_t(from), muted.begin() + std::ptrdiff_t(to), 0.0f);
    }
    std::erase_if(runs, [&](const Stretch& run) { return atStart(run) || atEnd(run); });
    return muted.empty() ? audio : std::span<const float>(muted);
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
      auto heard = hearWithoutLoops(audio);
      if (!heard || !hearAgain(*heard, audio)) return false;
      SpeechResult result{.runs = {}, .isFinal = true, .start = start, .duration = length};
      for (Word& word : heard->words) {
        std::string text = result.runs.empty() ? std::move(word.text) : " " + word.text;
        result.runs.push_back({std::move(text), true, start + word.start, word.end - word.start});
      }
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

using whisper_speech::usableCores;
using whisper_speech::WhisperTranscriber;

std::expected<std::shared_ptr<const WhisperSpeech>, std::string> WhisperSpeech::open(
    const std::filesystem::path& model, Settings settings) {
  // whisper.cpp's loader trusts the file's sizes and asserts or allocates whatever they say, so a
  // file nobody checked is read by the studio's own check first (every header, every tensor's place)
  // and refused with its sentence. The store hands over the kind of a model it has verified itself.
  std::string kind = settings.kind.value_or("");
  if (!settings.kind) {
    const auto info = Models::WhisperFormat::check(model);
    if (!info) return std::unexpected(info.error().sentence);
    if (info->aligned()) kind = info->kindText();
  } else if (std::error_code error; !std::filesystem::is_regular_file(model, error)) {
    return std::unexpected("The model file " + model.string() + " is not there.");
  }
  cvw_model* loaded = nullptr;
  if (cvw_model_open(model.c_str(), kind.empty() ? nullptr : kind.c_str(), &loaded) != CVW_OK || loaded == nullptr) {
    // Without the engine's own library no model opens: the file, which its check passed, is not
    // what is wrong, and fetching it again would not help.
    if (std::string_view(cvw_engine_level()) == "none")
      return std::unexpected(
          std::string("Part of the installation is missing (the Whisper engine): install it again."));
    return std::unexpected("The file " + model.string() + " is not a Whisper model Corvane can load.");
  }
  if (settings.threads <= 0) settings.threads = std::clamp(usableCores(), 1, 8);
  return std::shared_ptr<const WhisperSpeech>(new WhisperSpeech(loaded, settings));
}

WhisperSpeech::WhisperSpeech(cvw_model* model, Settings settings)
    : model_(model), settings_(settings), multilingual_(cvw_model_multilingual(model) != 0) {}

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
  int threads = std::max(1, settings_.threads / std::max(1, options.sharing));
  if (options.mostThreads > 0) threads = std::min(threads, options.mostThreads);
  return std::make_unique<WhisperTranscriber>(model_, *language, threads, options);
}

}  // namespace StudioAudio
