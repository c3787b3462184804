/*
 * Plays back a prepared script as if it were recognised speech. A transcriber counts the samples
 * it is given and releases each line once the count reaches the line's `after`; finish() releases
 * the rest, and results() empties what has gathered. Failures, a slow finish and a record of the
 * input can be switched on through the speech's fields.
 */
#include "StudioAudio/dictation/ScriptedSpeech.hpp"

#include <algorithm>
#include <thread>
#include <utility>

namespace StudioAudio {
namespace {

class ScriptedTranscriber final : public Transcriber {
 public:
  ScriptedTranscriber(const ScriptedSpeech& speech)
      : script_(speech.script), rate_(speech.rate), fail_(speech.failAnalysis), failAfter_(speech.failAfter),
        fed_(speech.fed), finishing_(speech.finishing), finishes_(speech.finishes) {}

  int sampleRate() const override { return rate_; }

  bool analyze(std::span<const float> samples) override {
    // Recorded ahead of the failure checks, so a block that fails still appears here.
    if (fed_) {
      std::lock_guard lock(fed_->lock);
      fed_->blocks.push_back(std::int64_t(samples.size()));
      fed_->samples.insert(fed_->samples.end(), samples.begin(), samples.end());
    }
    if (fail_) return false;
    total_ += std::int64_t(samples.size());
    // With failAfter_ 100, a total of 100 passes and 101 fails. The flag stays set, so later calls
    // to analyze() and finish() fail too.
    if (failAfter_ >= 0 && total_ > failAfter_) fail_ = true;
    if (fail_) return false;
    while (next_ < script_.size() && script_[next_].after <= total_) ready_.push_back(script_[next_++].result);
    return true;
  }

  bool finish() override {
    if (finishes_) {
      {
        std::lock_guard lock(finishes_->lock);
        finishes_->most = std::max(finishes_->most, ++finishes_->now);
      }
      // Slept outside the lock, so other transcribers can enter meanwhile and `most` shows how
      // many finished at once.
      std::this_thread::sleep_for(finishing_);
      std::lock_guard lock(finishes_->lock);
      --finishes_->now;
    }
    if (fed_) {
      std::lock_guard lock(fed_->lock);
      fed_->finished = true;
    }
    if (fail_) return false;
    while (next_ < script_.size()) ready_.push_back(script_[next_++].result);
    return true;
  }

  std::optional<std::vector<SpeechResult>> results() override { return std::exchange(ready_, {}); }

 private:
  // Taken in order: a line not yet due holds back those behind it, even ones with a smaller
  // `after`.
  std::vector<ScriptedSpeech::Line> script_;
  int rate_;
  bool fail_;
  std::int64_t failAfter_;
  std::shared_ptr<ScriptedSpeech::Fed> fed_;
  std::chrono::milliseconds finishing_;
  std::shared_ptr<ScriptedSpeech::Finishes> finishes_;
  std::vector<SpeechResult> ready_;
  std::size_t next_ = 0;
  std::int64_t total_ = 0;
};

}  // namespace

std::optional<std::string> ScriptedSpeech::supportedLocale(std::string_view language) const {
  if (auto found = locales.find(std::string(language)); found != locales.end()) return found->second;
  return std::nullopt;
}

bool ScriptedSpeech::installed(std::string_view locale) const { return installedLocales.contains(std::string(locale)); }

std::unique_ptr<Transcriber> ScriptedSpeech::transcriber(std::string_view locale, Transcriber::Options options) const {
  if (!installed(locale) || rate <= 0) return nullptr;
  // Noted only when a transcriber is handed out; the script plays the same whatever they are.
  lastOptions = options;
  return std::make_unique<ScriptedTranscriber>(*this);
}

}  // namespace StudioAudio
