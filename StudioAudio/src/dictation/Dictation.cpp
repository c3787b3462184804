#include "StudioAudio/dictation/Dictation.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <future>
#include <iterator>
#include <memory>

#include "AudioCore/Decoder.hpp"
#include "AudioCore/Sources.hpp"
#include "StudioAudio/dictation/EngineNote.hpp"
#include "StudioAudio/dictation/VoicePlacement.hpp"
#include "StudioAudio/dictation/WordGuard.hpp"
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

namespace {
// The most words one piece's echo of the next is looked for in (a few sentences).
constexpr std::size_t echoReach = 60;
}  // namespace

std::size_t echoAtSeam(std::span<const std::string> before, std::span<const std::string> after, bool open) {
  const std::size_t shortest = open ? 1 : 3;
  for (std::size_t length = std::min({before.size(), after.size(), echoReach}); length >= shortest; --length)
    if (std::equal(before.end() - std::ptrdiff_t(length), before.end(), after.begin())) return length;
  return 0;
}

void join(std::vector<SpeechResult>& heard, std::vector<SpeechResult> own) {
  // The last words heard, last first, where each begins (a result and a run), and the first words
  // of the piece's own; runs of no letter or digit (a space, a comma) are no words.
  std::vector<std::string> before, after;
  std::vector<std::pair<std::size_t, std::size_t>> at;
  for (std::size_t r = heard.size(); r-- > 0 && before.size() < echoReach;) {
    for (std::size_t k = heard[r].runs.size(); k-- > 0 && before.size() < echoReach;) {
      std::string key = WordGuard::normalize(heard[r].runs[k].text);
      if (key.empty()) continue;
      before.push_back(std::move(key));
      at.push_back({r, k});
    }
  }
  std::ranges::reverse(before);
  for (const SpeechResult& result : own)
    for (const SpeechResult::Run& run : result.runs)
      if (std::string key = WordGuard::normalize(run.text); !key.empty() && after.size() < echoReach)
        after.push_back(std::move(key));
  const bool open = !heard.empty() && VoicePlacement::breakAfter(heard.back().text()) > 0;
  if (const std::size_t echo = echoAtSeam(before, after, open); echo > 0) {
    const auto [r, k] = at[echo - 1];
    heard[r].runs.resize(k);
    heard.resize(heard[r].runs.empty() ? r : r + 1);
  }
  std::ranges::move(own, std::back_inserter(heard));
}

void join(std::vector<TimedWord>& heard, std::vector<TimedWord> own) {
  std::vector<std::string> before, after;
  std::vector<std::size_t> at;
  for (std::size_t w = heard.size(); w-- > 0 && before.size() < echoReach;) {
    if (std::string key = WordGuard::normalize(heard[w].text); !key.empty()) {
      before.push_back(std::move(key));
      at.push_back(w);
    }
  }
  std::ranges::reverse(before);
  for (const TimedWord& word : own)
    if (std::string key = WordGuard::normalize(word.text); !key.empty() && after.size() < echoReach)
      after.push_back(std::move(key));
  const bool open = !heard.empty() && VoicePlacement::breakAfter(heard.back().text) > 0;
  if (const std::size_t echo = echoAtSeam(before, after, open); echo > 0) heard.resize(at[echo - 1]);
  std::ranges::move(own, std::back_inserter(heard));
}

bool fedPiece(Transcriber& transcriber, std::span<const float> samples, const std::stop_token& stop) {
  const int rate = transcriber.sampleRate();
  for (std::size_t at = 0; at < samples.size(); at += std::size_t(rate)) {
    if (stop.stop_requested()) return false;
    if (!transcriber.analyze(samples.subspan(at, std::min(samples.size() - at, std::size_t(rate))))) return false;
  }
  return true;
}

std::optional<std::vector<SpeechResult>> finishedPiece(Transcriber& transcriber) {
  auto results = transcriber.finish() ? transcriber.results() : std::nullopt;
  if (results) std::erase_if(*results, [](const SpeechResult& result) { return !result.isFinal; });
  return results;
}

std::optional<std::vector<SpeechResult>> heardPiece(Transcriber& transcriber, std::span<const float> samples,
                                                    const std::stop_token& stop) {
  if (!fedPiece(transcriber, samples, stop)) return std::nullopt;
  return finishedPiece(transcriber);
}

std::optional<Heard> finals(const std::filesystem::path& file, std::string_view language,
                                                bool timed, const Speech& speech, const Follow& follow,
                                                const Voice& voice) {
  auto locale = prepare(language, speech);
  if (!locale) return std::nullopt;
  // The recogniser may hear several pieces at once, each with its own transcriber.
  const int lanes = std::max(1, speech.piecesAtOnce());
  std::vector<std::unique_ptr<Transcriber>> transcribers;
  for (int lane = 0; lane < lanes; ++lane) {
    auto made = speech.transcriber(
        *locale, {.timed = timed, .volatileResults = false, .stop = follow.stop, .sharing = lanes});
    if (!made) break;
    transcribers.push_back(std::move(made));
  }
  if (transcribers.empty()) return std::nullopt;
  std::vector<Transcriber*> free;
  for (const auto& transcriber : transcribers) free.push_back(transcriber.get());
  const int rate = transcribers.front()->sampleRate();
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
  // The pieces being heard, oldest first, each on a thread of its own with a free transcriber;
  // their words are kept in the pieces' order. A future's end waits for its thread.
  struct Hearing {
    const Piece* piece;
    Transcriber* transcriber;
    std::future<std::optional<std::vector<SpeechResult>>> results;
  };
  std::deque<Hearing> hearing;
  // Where a stretch of the plan ends in the recording: the last piece reaches to "the end",
  // however long the file turns out to be.
  const auto endOf = [&](std::int64_t from, std::int64_t to) {
    return length > 0 ? std::min(to, std::max(length, from)) : to;
  };
  // Takes the oldest piece's words; false where the engine failed on it, which is then named, and
  // what was heard before it kept: the engine is not trusted with the rest.
  const auto takeOldest = [&] {
    Hearing oldest = std::move(hearing.front());
    hearing.pop_front();
    auto results = oldest.results.get();
    free.push_back(oldest.transcriber);
    if (follow.stop.stop_requested()) return false;
    const Piece& piece = *oldest.piece;
    if (!results) {
      unheard = Unheard{piece.keepFrom, endOf(piece.keepFrom, piece.keepTo)};
      return false;
    }
    join(heard, kept(std::move(*results), piece, double(piece.from) / double(VezuveVor::framesPerSecond)));
    ++progress.done;
    progress.fraction = length > 0 ? std::min(1.0, double(std::min(piece.to, reader.read())) / double(length)) : 0;
    if (follow.progress) follow.progress(progress);
    if (follow.kept) follow.kept(ordered(timedWords(heard), length), endOf(piece.keepFrom, piece.keepTo));
    return true;
  };
  // The stretch from the oldest piece being heard to the newest.
  const auto note = [&] {
    if (hearing.empty()) return;
    const Piece& newest = *hearing.back().piece;
    EngineNote::hearing({hearing.front().piece->from, endOf(newest.from, newest.heardTo())});
  };
  bool ok = true;
  for (const Piece& piece : planned) {
    if (follow.stop.stop_requested()) break;
    if (piece.keepTo <= follow.from) {
      ++progress.done;
      continue;
    }
    if (free.empty() && !(ok = takeOldest())) break;
    const std::span<const float> read = reader.piece(piece.from, piece.heardTo());
    // A piece that starts past the end of a file shorter than it said has nothing to hear.
    if (read.empty() && reader.ended() && piece.from >= reader.read() && (progress.done > 0 || !hearing.empty())) break;
    std::vector<float> samples(read.begin(), read.end());
    Transcriber* transcriber = free.back();
    free.pop_back();
    hearing.push_back({&piece, transcriber,
                       std::async(std::launch::async, [transcriber, samples = std::move(samples), &follow] {
                         return heardPiece(*transcriber, samples, follow.stop);
                       })});
    note();
  }
  while (ok && !hearing.empty()) {
    ok = takeOldest();
    note();
  }
  // Past a failure or a stop, the other pieces' words are not kept (their ends wait for them).
  hearing.clear();
  if (follow.stop.stop_requested()) return std::nullopt;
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
