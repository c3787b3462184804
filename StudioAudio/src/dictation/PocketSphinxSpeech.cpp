#include "StudioAudio/dictation/PocketSphinxSpeech.hpp"

#include <pocketsphinx.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "SpeechLocale.hpp"
#include "StudioAudio/dictation/HeardDictionary.hpp"

namespace StudioAudio {
namespace {

// pocketsphinx, and sphinxbase with OpenBLAS under it, is loaded on the first transcriber rather
// than with the program: binding their symbols and starting OpenBLAS's threads took every start of
// the studio tens of milliseconds before its first frame, for dictation that most runs never use.
struct Sphinx {
  decltype(&::cmd_ln_init) cmd_ln_init;
  decltype(&::cmd_ln_free_r) cmd_ln_free_r;
  decltype(&::ps_args) ps_args;
  decltype(&::ps_init) ps_init;
  decltype(&::ps_free) ps_free;
  decltype(&::ps_start_stream) ps_start_stream;
  decltype(&::ps_start_utt) ps_start_utt;
  decltype(&::ps_process_raw) ps_process_raw;
  decltype(&::ps_get_hyp) ps_get_hyp;
  decltype(&::ps_seg_iter) ps_seg_iter;
  decltype(&::ps_seg_next) ps_seg_next;
  decltype(&::ps_seg_word) ps_seg_word;
  decltype(&::ps_end_utt) ps_end_utt;
  decltype(&::ps_get_n_frames) ps_get_n_frames;
  decltype(&::ps_seg_frames) ps_seg_frames;
  decltype(&::ps_get_feat) ps_get_feat;
};

template <class F>
bool bind(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

// The library's functions, or none where it could not be loaded (said once on stderr).
const Sphinx* sphinx() {
  static Sphinx loaded{};
  static const Sphinx* found = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    void* library = dlopen(CORVANE_POCKETSPHINX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      std::fprintf(stderr, "pocketsphinx could not be loaded: %s\n", dlerror());
      return;
    }
    if (bind(library, "cmd_ln_init", loaded.cmd_ln_init) &&
        bind(library, "cmd_ln_free_r", loaded.cmd_ln_free_r) &&
        bind(library, "ps_args", loaded.ps_args) &&
        bind(library, "ps_init", loaded.ps_init) &&
        bind(library, "ps_free", loaded.ps_free) &&
        bind(library, "ps_start_stream", loaded.ps_start_stream) &&
        bind(library, "ps_start_utt", loaded.ps_start_utt) &&
        bind(library, "ps_process_raw", loaded.ps_process_raw) &&
        bind(library, "ps_get_hyp", loaded.ps_get_hyp) &&
        bind(library, "ps_seg_iter", loaded.ps_seg_iter) &&
        bind(library, "ps_seg_next", loaded.ps_seg_next) &&
        bind(library, "ps_seg_word", loaded.ps_seg_word) &&
        bind(library, "ps_end_utt", loaded.ps_end_utt) &&
        bind(library, "ps_get_n_frames", loaded.ps_get_n_frames) &&
        bind(library, "ps_seg_frames", loaded.ps_seg_frames) &&
        bind(library, "ps_get_feat", loaded.ps_get_feat)) {
      found = &loaded;
      return;
    }
    std::fprintf(stderr, "pocketsphinx could not be loaded: %s lacks its functions\n", CORVANE_POCKETSPHINX_LIBRARY);
    dlclose(library);
  });
  return found;
}

// Called only where a transcriber exists, which needs the library loaded.
const Sphinx& api() { return *sphinx(); }

constexpr int rate = 16000;
constexpr int framesPerSecond = 100;  // the decoder's feature frames
constexpr int samplesPerFrame = rate / framesPerSecond;
// Audio is decoded in pieces of a tenth of a second, the step at which pauses are judged.
constexpr std::size_t piece = rate / 10;
// A pause of this many frames ends an utterance; a long utterance also ends at a shorter one,
// and none runs past the longest length, so the decoder's tables stay small.
constexpr int pauseFrames = 50;
constexpr int longFrames = 30 * framesPerSecond;
constexpr int shortPauseFrames = 10;
constexpr int longestFrames = 60 * framesPerSecond;
// Audio quieter than this never counts as speech (dB below full scale)...
constexpr double silentDb = -50;
// ...nor does audio within this many dB of the quietest frame heard so far.
constexpr double aboveFloorDb = 12;
// The decoder hears words at the very start of the audio poorly until its features have settled
// on some silence, so every run begins with this much of it, left out of all times; a finished
// run ends with as much.
constexpr std::size_t leadSamples = rate * 3 / 10;
// Before anything is said in an utterance, pause is held back rather than decoded: the decoder
// then only ever takes the last of it, this many pieces, just before the speech. An utterance of
// silence alone would move the decoder's cepstral mean onto silence, after which it hears little
// of the speech that follows (recordings that open with a second of digital silence came out as
// one or two words).
constexpr std::size_t heldPieces = 3;

}  // namespace

// Named rather than anonymous: the speech's kept decoder is one of these.
namespace pocketsphinx_speech {

// What a decoder learns of one input and takes on into the next: the cepstral mean of what it
// heard (and the gain, were it asked to control it). Kept as it is just after the decoder is
// loaded, and given back before another transcriber takes the decoder, which then hears every
// input as a newly loaded one does.
class Start {
 public:
  explicit Start(feat_t* features) : features_(features) {
    const cmn_t* cmn = features_->cmn_struct;
    if (cmn != nullptr) {
      const auto size = std::size_t(cmn->veclen);
      mean_.assign(cmn->cmn_mean, cmn->cmn_mean + size);
      if (cmn->cmn_var != nullptr) variance_.assign(cmn->cmn_var, cmn->cmn_var + size);
      sum_.assign(cmn->sum, cmn->sum + size);
      frames_ = cmn->nframe;
    }
    if (features_->agc_struct != nullptr) gain_ = *features_->agc_struct;
  }
  void restore() const {
    cmn_t* cmn = features_->cmn_struct;
    if (cmn != nullptr) {
      std::copy(mean_.begin(), mean_.end(), cmn->cmn_mean);
      if (cmn->cmn_var != nullptr) std::copy(variance_.begin(), variance_.end(), cmn->cmn_var);
      std::copy(sum_.begin(), sum_.end(), cmn->sum);
      cmn->nframe = frames_;
    }
    if (features_->agc_struct != nullptr && gain_) *features_->agc_struct = *gain_;
  }

 private:
  feat_t* features_;
  std::vector<mfcc_t> mean_, variance_, sum_;
  int32 frames_ = 0;
  std::optional<agc_t> gain_;
};

struct Decoder {
  cmd_ln_t* config = nullptr;
  ps_decoder_t* ps = nullptr;
  std::optional<Start> start;
  ~Decoder() {
    if (ps != nullptr) api().ps_free(ps);
    if (config != nullptr) api().cmd_ln_free_r(config);
  }
};

}  // namespace pocketsphinx_speech

using pocketsphinx_speech::Decoder;

// The decoder kept loaded between transcribers while the speech is held (`hold`), at most one.
struct PocketSphinxSpeech::Kept {
  std::mutex lock;
  int holds = 0;
  std::unique_ptr<Decoder> idle;
  std::atomic<std::size_t> loads = 0;

  std::unique_ptr<Decoder> take() {
    std::lock_guard held(lock);
    return std::move(idle);
  }
  // A decoder that is not kept is freed here, outside the lock.
  void give(std::unique_ptr<Decoder> decoder) {
    {
      std::lock_guard held(lock);
      if (holds > 0 && !idle) {
        decoder->start->restore();
        idle = std::move(decoder);
      }
    }
    decoder.reset();
  }
  void release() {
    std::unique_ptr<Decoder> freed;
    std::lock_guard held(lock);
    if (--holds == 0) freed = std::move(idle);
  }
};

namespace {

// A word of the decoder's segmentation, or nothing for silences, fillers and sentence marks;
// alternative pronunciations ("the(2)") keep their word.
std::optional<std::string> wordOf(const char* segment) {
  if (segment == nullptr) return std::nullopt;
  std::string word(segment);
  if (word.empty() || word.front() == '<' || word.front() == '[') return std::nullopt;
  if (auto open = word.find('('); open != std::string::npos && open > 0 && word.back() == ')') word.resize(open);
  return word;
}

class PocketSphinxTranscriber final : public Transcriber {
 public:
  PocketSphinxTranscriber(std::unique_ptr<Decoder> decoder, Options options,
                          std::shared_ptr<PocketSphinxSpeech::Kept> kept)
      : decoder_(std::move(decoder)), options_(options), kept_(std::move(kept)) {}
  // The decoder goes back to the speech, which keeps it while it is held; an utterance still open
  // is ended first, its words let go. A decoder that failed is not kept.
  ~PocketSphinxTranscriber() override {
    if (failed_ || !kept_) return;
    if (started_ && api().ps_end_utt(decoder_->ps) < 0) return;
    kept_->give(std::move(decoder_));
  }
  PocketSphinxTranscriber(const PocketSphinxTranscriber&) = delete;
  PocketSphinxTranscriber& operator=(const PocketSphinxTranscriber&) = delete;

  int sampleRate() const override { return rate; }

  bool analyze(std::span<const float> samples) override {
    if (failed_ || !lead()) return false;
    while (!samples.empty()) {
      std::size_t room = piece - pending_.size();
      std::size_t n = std::min(room, samples.size());
      for (float s : samples.first(n)) pending_.push_back(toSample(s));
      samples = samples.subspan(n);
      if (pending_.size() == piece && !decodePending()) return false;
    }
    return true;
  }

  bool finish() override {
    if (failed_ || !lead()) return false;
    // The last word is heard better when some silence follows it, as it does at the lead.
    std::vector<float> tail(leadSamples, 0.0f);
    if (!analyze(tail)) return false;
    if (!pending_.empty() && !decodePending()) return false;
    if (!endUtterance()) return false;
    // What comes next is a new input, timed from its own first sample.
    held_.clear();
    read_ = fed_ = uttStart_ = 0;
    streamFrames_ = uttFrame_ = 0;
    floor_ = 0;
    led_ = 0;
    return true;
  }

  std::optional<std::vector<SpeechResult>> results() override {
    if (failed_) return std::nullopt;
    return std::exchange(results_, {});
  }

 private:
  static std::int16_t toSample(float s) {
    if (!(s == s)) return 0;  // NaN
    double v = std::round(double(std::clamp(s, -1.0f, 1.0f)) * 32767.0);
    return static_cast<std::int16_t>(v);
  }

  bool lead() {
    // Every input is a stream of its own: the decoder counts its frames from there.
    if (led_ == 0 && api().ps_start_stream(decoder_->ps) < 0) return fail();
    for (; led_ < leadSamples; led_ += piece) {
      pending_.assign(piece, 0);
      if (!decodePending()) return false;
    }
    return true;
  }

  // The next utterance begins with the first speech; until then its pause is held back.
  void next() {
    started_ = false;
    uttFrames_ = 0;
    quiet_ = 0;
    spoke_ = false;
    lastGuess_.clear();
  }

  // Starts an utterance at `at` (samples of the stream) and decodes the pieces held back.
  bool start(std::int64_t at) {
    if (api().ps_start_utt(decoder_->ps) < 0) return fail();
    started_ = true;
    uttStart_ = at;
    uttFrame_ = streamFrames_;
    fed_ = at;
    for (const auto& held : held_)
      if (!feed(held.samples)) return false;
    held_.clear();
    return true;
  }

  bool feed(const std::vector<std::int16_t>& samples) {
    if (api().ps_process_raw(decoder_->ps, samples.data(), samples.size(), 0, 0) < 0) return fail();
    fed_ += std::int64_t(samples.size());
    uttFrames_ += int(samples.size() / samplesPerFrame);
    return true;
  }

  bool fail() {
    failed_ = true;
    return false;
  }

  // Judges each 10 ms frame of the pending piece as speech or pause, decodes the piece (or holds
  // it back while nothing has been said), then ends the utterance when the pause is long enough.
  bool decodePending() {
    const std::int64_t begins = read_;
    read_ += std::int64_t(pending_.size());
    for (std::size_t at = 0; at + samplesPerFrame <= pending_.size(); at += samplesPerFrame) {
      double sum = 0;
      for (std::size_t i = at; i < at + samplesPerFrame; ++i) sum += double(pending_[i]) * pending_[i];
      double db = 10 * std::log10(sum / samplesPerFrame / (32768.0 * 32768.0) + 1e-12);
      floor_ = std::min(floor_, db);
      bool speech = db > silentDb && db > floor_ + aboveFloorDb;
      if (speech) {
        spoke_ = true;
        quiet_ = 0;
      } else {
        ++quiet_;
      }
    }
    if (!started_) {
      held_.push_back({begins, std::exchange(pending_, {})});
      if (held_.size() > heldPieces) held_.pop_front();
      if (!spoke_) {
        quiet_ = 0;
        return true;
      }
      if (!start(held_.front().at)) return false;
    } else {
      if (!feed(pending_)) return false;
      pending_.clear();
    }

    bool end = uttFrames_ >= longestFrames || (spoke_ && quiet_ >= pauseFrames) ||
               (spoke_ && uttFrames_ >= longFrames && quiet_ >= shortPauseFrames);
    if (end) return endUtterance();
    if (options_.volatileResults && spoke_) guess();
    return true;
  }

  void guess() {
    const char* hyp = api().ps_get_hyp(decoder_->ps, nullptr);
    std::string text;
    for (ps_seg_t* seg = api().ps_seg_iter(decoder_->ps); seg != nullptr; seg = api().ps_seg_next(seg)) {
      if (auto word = wordOf(api().ps_seg_word(seg))) text += (text.empty() ? "" : " ") + *word;
    }
    if (hyp == nullptr || text.empty() || text == lastGuess_) return;
    lastGuess_ = text;
    SpeechResult result;
    result.runs.push_back({text, false, 0, 0});
    result.start = seconds(uttStart_);
    result.duration = seconds(fed_) - result.start;
    results_.push_back(std::move(result));
  }

  // Seconds of the caller's audio at a count of samples fed, the silent lead left out.
  static double seconds(std::int64_t samples) {
    return double(std::max<std::int64_t>(samples - std::int64_t(leadSamples), 0)) / rate;
  }

  bool endUtterance() {
    if (!started_) return true;
    if (api().ps_end_utt(decoder_->ps) < 0) return fail();
    started_ = false;
    // The segmentation counts frames from the start of the stream, and the pauses held back
    // between utterances were never decoded: a word's frame is found from its utterance's first.
    streamFrames_ += std::max(api().ps_get_n_frames(decoder_->ps), 0);
    SpeechResult result;
    result.isFinal = true;
    result.start = seconds(uttStart_);
    result.duration = seconds(fed_) - result.start;
    if (api().ps_get_hyp(decoder_->ps, nullptr) != nullptr) {
      for (ps_seg_t* seg = api().ps_seg_iter(decoder_->ps); seg != nullptr; seg = api().ps_seg_next(seg)) {
        auto word = wordOf(api().ps_seg_word(seg));
        if (!word) continue;
        int sf = 0, ef = 0;
        api().ps_seg_frames(seg, &sf, &ef);
        if (!result.runs.empty()) result.runs.push_back({" ", false, 0, 0});
        SpeechResult::Run run{*word, options_.timed, 0, 0};
        if (options_.timed) {
          std::int64_t from = uttStart_ + std::int64_t(sf - uttFrame_) * samplesPerFrame;
          std::int64_t to = uttStart_ + std::int64_t(ef + 1 - uttFrame_) * samplesPerFrame;
          run.start = seconds(from);
          run.duration = std::max(seconds(to) - run.start, 0.0);
        }
        result.runs.push_back(std::move(run));
      }
    }
    // Live dictation needs a settled result at every pause, even an empty one, so that the
    // guesses before it are let go.
    if (!result.runs.empty() || options_.volatileResults) results_.push_back(std::move(result));
    next();
    return true;
  }

  std::unique_ptr<Decoder> decoder_;
  Options options_;
  std::shared_ptr<PocketSphinxSpeech::Kept> kept_;
  std::vector<std::int16_t> pending_;
  std::vector<SpeechResult> results_;
  std::string lastGuess_;
  // Pieces of pause held back before an utterance, each with where it starts in the stream.
  struct Held {
    std::int64_t at;
    std::vector<std::int16_t> samples;
  };
  std::deque<Held> held_;
  std::int64_t read_ = 0;  // samples of the stream judged so far
  std::int64_t fed_ = 0;   // where the samples decoded in this utterance end in the stream
  std::int64_t uttStart_ = 0;
  int uttFrames_ = 0;
  std::int64_t streamFrames_ = 0;  // the decoder's frames of the utterances ended in this stream
  std::int64_t uttFrame_ = 0;      // the decoder's frame at which this utterance began
  int quiet_ = 0;
  double floor_ = 0;
  bool spoke_ = false;
  bool started_ = false;
  bool failed_ = false;
  std::size_t led_ = 0;
};

}  // namespace

PocketSphinxSpeech::PocketSphinxSpeech(std::filesystem::path model)
    : model_(std::move(model)), kept_(std::make_shared<Kept>()) {}

PocketSphinxSpeech::~PocketSphinxSpeech() = default;

std::size_t PocketSphinxSpeech::loads() const { return kept_->loads; }

std::shared_ptr<const void> PocketSphinxSpeech::hold() const {
  {
    std::lock_guard held(kept_->lock);
    ++kept_->holds;
  }
  return std::shared_ptr<const void>(kept_.get(), [kept = kept_](const void*) { kept->release(); });
}

std::optional<std::string> PocketSphinxSpeech::supportedLocale(std::string_view language) const {
  if (languageSubtag(language) == "en") return std::string("en-US");
  return std::nullopt;
}

bool PocketSphinxSpeech::installed(std::string_view locale) const {
  if (locale != "en-US" || sphinx() == nullptr) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(model_ / "en-us" / "mdef", error) &&
         std::filesystem::is_regular_file(model_ / "en-us.lm.bin", error) &&
         std::filesystem::is_regular_file(model_ / "cmudict-en-us.dict", error);
}

std::unique_ptr<Transcriber> PocketSphinxSpeech::transcriber(std::string_view locale,
                                                             Transcriber::Options options) const {
  if (!installed(locale)) return nullptr;
  if (auto decoder = kept_->take())
    return std::make_unique<PocketSphinxTranscriber>(std::move(decoder), options, kept_);
  auto decoder = std::make_unique<Decoder>();
  std::string hmm = (model_ / "en-us").string();
  std::string lm = (model_ / "en-us.lm.bin").string();
  // The decoder reads its dictionary while it loads; only the words its model knows are given.
  const auto heard = HeardDictionary::make(model_ / "cmudict-en-us.dict", model_ / "en-us.lm.bin");
  std::string dict = heard ? heard->path() : (model_ / "cmudict-en-us.dict").string();
  // Silence stays in the features so that frame numbers are times; pauses are judged here.
  decoder->config = api().cmd_ln_init(nullptr, api().ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict", dict.c_str(),
                                "-samprate", "16000", "-remove_silence", "no", "-logfn", "/dev/null", nullptr);
  if (decoder->config == nullptr) return nullptr;
  decoder->ps = api().ps_init(decoder->config);
  if (decoder->ps == nullptr) return nullptr;
  ++kept_->loads;
  feat_t* features = api().ps_get_feat(decoder->ps);
  if (features == nullptr) return nullptr;
  decoder->start.emplace(features);
  return std::make_unique<PocketSphinxTranscriber>(std::move(decoder), options, kept_);
}

const Speech& Speech::system() {
  static const PocketSphinxSpeech speech;
  return speech;
}

}  // namespace StudioAudio
