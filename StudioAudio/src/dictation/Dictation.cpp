#include "StudioAudio/dictation/Dictation.hpp"

#include <algorithm>
#include <cmath>

#include <iterator>

#include "AudioCore/Decoder.hpp"
#include "AudioCore/Sources.hpp"
#include "StudioAudio/dictation/EngineNote.hpp"
#include "PieceReader.hpp"
#include "SpeechConverter.hpp"
#include "Wide.hpp"
#include "VezuveVor/time/Frames.hpp"
#include "VezuveVor/base/Text.hpp"
#include "VezuveVor/words/ProducerClock.hpp"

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

namespace {

// The voice regions the engine finds in a file: a take is read as it lies, any other file
// decoded; none where it cannot be read.
std::vector<AudioCore::FrameRange> measuredVoice(const std::filesystem::path& file) {
  AudioCore::Sources set;
  if (set.open(0, file)) {
    auto found = AudioCore::voiceRegions(set, 0);
    return found ? std::move(*found) : std::vector<AudioCore::FrameRange>{};
  }
  auto decoder = AudioCore::Decoder::open(file);
  if (!decoder) return {};
  auto found = AudioCore::voiceRegions(*decoder);
  return found ? std::move(*found) : std::vector<AudioCore::FrameRange>{};
}

}  // namespace

std::vector<SpeechResult> kept(std::vector<SpeechResult> results, const Piece& piece, double offset) {
  const auto frame = [](double seconds) { return framesOf(seconds); };
  std::vector<SpeechResult> out;
  for (SpeechResult& result : results) {
    result.start += offset;
    const bool whole = piece.keeps(frame(result.start), frame(result.start + result.duration));
    std::vector<SpeechResult::Run> runs;
    std::optional<bool> timedKept;  // whether the last timed run was kept
    for (SpeechResult::Run& run : result.runs) {
      if (run.timed) {
        run.start += offset;
        timedKept = piece.keeps(frame(run.start), frame(run.start + run.duration));
      }
      if (timedKept.value_or(whole)) runs.push_back(std::move(run));
    }
    if (runs.empty() && !result.runs.empty()) continue;
    result.runs = std::move(runs);
    out.push_back(std::move(result));
  }
  return out;
}

std::optional<Heard> finals(const std::filesystem::path& file, std::string_view language,
                                                bool timed, const Speech& speech, const Follow& follow,
                                                const Voice& voice) {
  auto locale = prepare(language, speech);
  if (!locale) return std::nullopt;
  auto transcriber = speech.transcriber(*locale, {.timed = timed, .volatileResults = false, .stop = follow.stop});
  if (!transcriber) return std::nullopt;
  const int rate = transcriber->sampleRate();
  auto converter = SpeechConverter::make(rate);
  if (!converter) return std::nullopt;
  auto decoder = AudioCore::Decoder::open(file);
  if (!decoder) return std::nullopt;
  const std::int64_t length = follow.frames > 0 ? follow.frames : decoder->frames;
  const std::vector<Piece> planned = pieces(voice ? *voice : measuredVoice(file), length, speech.pieceLengths());
  PieceReader reader(std::move(*decoder), std::move(converter), rate);

  std::vector<SpeechResult> heard;
  std::optional<Unheard> unheard;
  Progress progress{0, 0, planned.size()};
  // What the engine hears is noted, so that an engine ending the process can say which part it was.
  struct Noted {
    ~Noted() { EngineNote::done(); }
  } noted;
  for (const Piece& piece : planned) {
    if (follow.stop.stop_requested()) return std::nullopt;
    if (piece.keepTo <= follow.from) {
      ++progress.done;
      continue;
    }
    // The last piece reaches to "the end", however long the file turns out to be.
    EngineNote::hearing({piece.from, length > 0 ? std::min(piece.to, std::max(length, piece.from)) : piece.to});
    const std::span<const float> samples = reader.piece(piece.from, piece.to);
    // A piece that starts past the end of a file shorter than it said has nothing to hear.
    if (samples.empty() && reader.ended() && piece.from >= reader.read() && progress.done > 0) break;
    // One second at a time, so a stop is soon heard. Where the engine fails, what was heard
    // before this piece is kept and the piece named; the engine is not trusted with the rest.
    bool failed = false;
    for (std::size_t at = 0; at < samples.size() && !failed; at += std::size_t(rate)) {
      if (follow.stop.stop_requested()) return std::nullopt;
      failed = !transcriber->analyze(samples.subspan(at, std::min(samples.size() - at, std::size_t(rate))));
    }
    auto results = failed || !transcriber->finish() ? std::nullopt : transcriber->results();
    if (follow.stop.stop_requested()) return std::nullopt;
    if (!results) {
      unheard = Unheard{piece.keepFrom, length > 0 ? std::min(piece.keepTo, std::max(length, piece.keepFrom)) : piece.keepTo};
      break;
    }
    std::erase_if(*results, [](const SpeechResult& result) { return !result.isFinal; });
    std::ranges::move(kept(std::move(*results), piece, double(piece.from) / double(VezuveVor::framesPerSecond)),
                      std::back_inserter(heard));
    ++progress.done;
    progress.fraction = length > 0 ? std::min(1.0, double(std::min(piece.to, reader.read())) / double(length)) : 0;
    if (follow.progress) follow.progress(progress);
  }
  // The recogniser's last frames may reach past the audio (the rate converter's tail): nothing
  // heard lies beyond what was read.
  const double heardSeconds = double(reader.read()) / double(VezuveVor::framesPerSecond);
  for (SpeechResult& result : heard) {
    for (SpeechResult::Run& run : result.runs) {
      if (!run.timed) continue;
      run.start = std::clamp(run.start, 0.0, heardSeconds);
      run.duration = std::clamp(run.duration, 0.0, heardSeconds - run.start);
    }
  }
  return Heard{std::move(heard), reader.read(), unheard};
}

std::string Unheard::sentence(std::string_view recording) const {
  return "Couldn't hear " + VezuveVor::ProducerClock::text(from) + " to " + VezuveVor::ProducerClock::text(to) + " of " +
         std::string(recording) + ": the speech engine failed on it.";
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
      if (!run.timed) {
        if (words.empty()) continue;
        for (std::string_view fragment : fragments) words.back().text += fragment;
        continue;
      }
      std::int64_t start = framesOf(run.start);
      std::int64_t length = framesOf(std::max(run.duration, 0.0));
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

std::vector<TimedWord> ordered(std::vector<TimedWord> words, std::int64_t frames) {
  if (frames <= 0) return {};
  std::int64_t last = 0;
  for (TimedWord& word : words) {
    word.start = std::clamp(word.start, last, frames - 1);
    word.end = std::clamp(word.end, word.start + 1, frames);
    last = word.start;
  }
  return words;
}

std::optional<std::string> transcribe(const std::filesystem::path& file, std::string_view language,
                                      const Speech& speech) {
  auto results = finals(file, language, false, speech);
  if (!results || results->unheard) return std::nullopt;
  return plainText(results->finals);
}

std::optional<HeardWords> heardWords(const std::filesystem::path& file, std::string_view language,
                                     const Speech& speech, const Follow& follow, const Voice& voice) {
  auto results = finals(file, language, true, speech, follow, voice);
  if (!results) return std::nullopt;
  return HeardWords{ordered(timedWords(results->finals), results->frames), results->unheard};
}

std::optional<std::vector<TimedWord>> words(const std::filesystem::path& file, std::string_view language,
                                            const Speech& speech, const Follow& follow, const Voice& voice) {
  auto heard = heardWords(file, language, speech, follow, voice);
  if (!heard || heard->unheard) return std::nullopt;
  return std::move(heard->words);
}

}  // namespace StudioAudio::Dictation

namespace StudioAudio::Dictation {

std::unique_ptr<Hearing> hear(const std::filesystem::path& take, std::string_view language, const Speech& speech,
                              Hearing::Pace pace) {
  return std::make_unique<Hearing>(take, std::string(language), speech, std::move(pace));
}

}  // namespace StudioAudio::Dictation
