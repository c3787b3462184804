#include "StudioAudio/dictation/Dictation.hpp"

#include <algorithm>
#include <cmath>

#include "AudioCore/Decoder.hpp"
#include "SpeechConverter.hpp"
#include "Wide.hpp"
#include "VezuveVor/time/Frames.hpp"
#include "VezuveVor/base/Text.hpp"

namespace StudioAudio::Dictation {

using VezuveVor::TimedWord;

std::optional<std::string> prepare(std::string_view language, const Speech& speech) {
  auto locale = speech.supportedLocale(language);
  if (!locale || !speech.installed(*locale)) return std::nullopt;
  return locale;
}

std::int64_t framesOf(double seconds) {
  double frames = std::trunc(seconds * double(VezuveVor::framesPerSecond));
  if (!(frames == frames)) return 0;
  double limit = double(VezuveVor::timeLimit);
  return std::int64_t(std::clamp(frames, -limit, limit));
}

std::optional<std::vector<SpeechResult>> finals(const std::filesystem::path& file, std::string_view language,
                                                bool timed, const Speech& speech, const Follow& follow) {
  auto locale = prepare(language, speech);
  if (!locale) return std::nullopt;
  auto transcriber = speech.transcriber(*locale, {.timed = timed, .volatileResults = false});
  if (!transcriber) return std::nullopt;
  auto converter = SpeechConverter::make(transcriber->sampleRate());
  if (!converter) return std::nullopt;
  auto decoder = AudioCore::Decoder::open(file);
  if (!decoder) return std::nullopt;

  std::vector<SpeechResult> kept;
  auto collect = [&] {
    auto results = transcriber->results();
    if (!results) return false;
    for (SpeechResult& result : *results) {
      if (result.isFinal) kept.push_back(std::move(result));
    }
    return true;
  };

  // One second at a time: memory stays the same whatever the file's length.
  const int channels = decoder->channels;
  constexpr std::int64_t block = VezuveVor::framesPerSecond;
  std::vector<float> samples(std::size_t(block) * std::size_t(channels));
  std::vector<float> mono(static_cast<std::size_t>(block));
  std::int64_t heard = 0;
  while (true) {
    if (follow.stop.stop_requested()) return std::nullopt;
    auto read = decoder->read(samples.data(), block);
    // A read error ends the input there; what was read is still recognised.
    if (!read || *read <= 0) break;
    heard += *read;
    if (follow.progress && follow.frames > 0) follow.progress(std::min(1.0, double(heard) / double(follow.frames)));
    auto frames = std::size_t(*read);
    for (std::size_t f = 0; f < frames; ++f) {
      mono[f] = channels == 2 ? (samples[2 * f] + samples[2 * f + 1]) * 0.5f : samples[f];
    }
    auto converted = converter->convert(std::span<const float>(mono.data(), frames));
    if (converted.empty()) continue;
    if (!transcriber->analyze(converted) || !collect()) return std::nullopt;
  }
  if (!transcriber->finish() || !collect()) return std::nullopt;
  // The recogniser's last frames may reach past the audio (the rate converter's tail): nothing
  // heard lies beyond what was read.
  const double heardSeconds = double(heard) / double(VezuveVor::framesPerSecond);
  for (SpeechResult& result : kept) {
    for (SpeechResult::Run& run : result.runs) {
      if (!run.timed) continue;
      run.start = std::clamp(run.start, 0.0, heardSeconds);
      run.duration = std::clamp(run.duration, 0.0, heardSeconds - run.start);
    }
  }
  return kept;
}

std::string plainText(std::span<const SpeechResult> finals) {
  std::string joined;
  for (std::size_t i = 0; i < finals.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += finals[i].text();
  }
  return VezuveVor::Text::joined(VezuveVor::Text::splitWhiteSpace(joined), " ",
                                 [](std::string_view part) { return part; });
}

std::vector<TimedWord> timedWords(std::span<const SpeechResult> finals) {
  std::vector<TimedWord> words;
  for (const SpeechResult& result : finals) {
    for (const SpeechResult::Run& run : result.runs) {
      auto fragments = VezuveVor::Text::splitWhiteSpace(run.text);
      if (fragments.empty()) continue;
      if (!run.timed || !(run.duration > 0)) {
        if (words.empty()) continue;
        for (std::string_view fragment : fragments) words.back().text += fragment;
        continue;
      }
      std::int64_t start = framesOf(run.start);
      std::int64_t length = framesOf(run.duration);
      std::vector<std::int64_t> counts;
      std::int64_t total = 0;
      for (std::string_view fragment : fragments) {
        counts.push_back(std::int64_t(VezuveVor::Text::graphemeCount(fragment)));
        total += counts.back();
      }
      total = std::max<std::int64_t>(total, 1);
      std::int64_t before = 0;
      for (std::size_t i = 0; i < fragments.size(); ++i) {
        std::int64_t after = before + counts[i];
        auto share = [&](std::int64_t count) { return std::int64_t(Wide(length) * count / total); };
        words.push_back(TimedWord{std::string(fragments[i]), start + share(before), start + share(after)});
        before = after;
      }
    }
  }
  return words;
}

std::optional<std::string> transcribe(const std::filesystem::path& file, std::string_view language,
                                      const Speech& speech) {
  auto results = finals(file, language, false, speech);
  if (!results) return std::nullopt;
  return plainText(*results);
}

std::optional<std::vector<TimedWord>> words(const std::filesystem::path& file, std::string_view language,
                                            const Speech& speech, const Follow& follow) {
  auto results = finals(file, language, true, speech, follow);
  if (!results) return std::nullopt;
  return timedWords(*results);
}

}  // namespace StudioAudio::Dictation

namespace StudioAudio::Dictation {

std::unique_ptr<Hearing> hear(const std::filesystem::path& take, std::string_view language, const Speech& speech,
                              Hearing::Pace pace) {
  return std::make_unique<Hearing>(take, std::string(language), speech, std::move(pace));
}

}  // namespace StudioAudio::Dictation
