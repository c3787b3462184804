// The road on this computer: every waiting track cut at its pauses and heard by the project's own
// dictation off the main thread, the words heard so far kept after every piece.
#include "TranscriptionJob.hpp"

#include "Background.hpp"
#include "OpenEpisode.hpp"

#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/TakeHearing.hpp"
#include "StudioAudio/sound/VoiceActivity.hpp"
#include "VezuveVor/time/Frames.hpp"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <iterator>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

using VezuveVor::Source;

using VezuveVor::framesPerSecond;

// What the words heard of a source of this length can take as a part: room for far more words a
// second than anyone speaks, so that a part no pass wrote is never read whole.
std::size_t partLimit(std::int64_t frames) {
  const double seconds = std::ceil(double(std::max<std::int64_t>(frames, 0)) / framesPerSecond);
  return (std::size_t{64} << 10) + std::size_t(std::min(seconds, 1e9)) * (std::size_t{4} << 10);
}

// The words heard so far of a source in the language, as an earlier pass kept them, or none. The
// part is read as anyone could have left it: one that is no regular file, longer than the source
// can hold, no such record or reaching past the source's end is set aside (kept beside, never
// removed) and its stretch heard again; words outside the source are dropped.
std::optional<StudioAudio::TakeHearing::Heard> keptPart(const VezuveVor::EpisodePackage& package, const Source& source,
                                                       const std::string& language) {
  const auto setAside = [&] { (void)package.setAside(package.transcriptPart(source.id)->filename().string()); };
  const auto bytes = package.transcriptPartBytes(source.id, partLimit(source.frames));
  if (!bytes) {
    if (bytes.error() != VezuveVor::DocumentError::io(ENOENT)) setAside();
    return std::nullopt;
  }
  auto heard = StudioAudio::TakeHearing::Heard::decoded(*bytes);
  if (!heard || heard->to > source.frames) {
    setAside();
    return std::nullopt;
  }
  if (heard->language != language) return std::nullopt;
  std::erase_if(heard->words, [&source](const VezuveVor::TimedWord& word) {
    return word.start < 0 || word.end < word.start || word.end > source.frames;
  });
  return heard;
}

// A transcript heard here that could not be stored: the system's error number.
struct Unwritten {
  int error = EIO;
};

}  // namespace

QCoro::Task<> TranscriptionJob::workHere(std::weak_ptr<TranscriptionJob> weak, std::stop_token stop) {
  std::vector<Source> pass;
  Seams seams;
  VezuveVor::EpisodePackage package;
  std::string language;
  std::optional<Partial> partial;  // of a recording the engine failed on a part of
  bool builtIn = false;            // the person chose the built-in recogniser
  {
    auto data = weak.lock();
    if (!data) co_return;
    pass = data->waiting();
    if (pass.empty()) co_return data->setState(State::idle);
    seams = data->seams_;
    language = data->hereLanguage();
    package = data->episode_->package();
    partial = data->partial_;
    builtIn = data->builtInChosen();
  }
  const auto now = [&seams] { return seams.now ? seams.now() : std::chrono::steady_clock::now(); };
  const auto began = now();
  // One count for the whole job, over every track's parts; the bar and its text both say it.
  std::size_t done = 0, of = 0;
  double audio = 0;
  struct Planned {
    Source source;
    std::optional<std::vector<VezuveVor::FrameRange>> voice;
    std::size_t parts = 1;
  };
  // Sources that come in while the job runs are heard by it, after the others.
  while (!pass.empty()) {
    // Every track is cut into its parts before any is heard, at the pauses of the voice activity
    // the studio measures (and keeps) for it.
    const auto plan = [pass, package, language, parts = seams.parts] {
      // Under way until every source is heard or the person stops it: a quit meanwhile leaves
      // the mark, and the next opening goes on from the parts kept.
      (void)package.setHearsHere(true);
      std::vector<Planned> planned;
      for (const Source& source : pass) {
        Planned one{source, std::nullopt, 1};
        if (auto regions = StudioAudio::VoiceActivity::regions(source, package)) {
          one.voice.emplace();
          for (const auto& region : *regions) one.voice->push_back({region.start, region.end});
        }
        if (parts && one.voice) one.parts = std::max<std::size_t>(1, parts(source.frames, *one.voice, language));
        planned.push_back(std::move(one));
      }
      return planned;
    };
    const std::vector<Planned> planned = co_await background(plan);
    {
      auto data = weak.lock();
      if (!data || stop.stop_requested()) co_return;
      for (const Planned& one : planned) of += one.parts;
      data->setParts(done, of);
      data->setProgress(double(done) / double(of));
    }
    for (const Planned& one : planned) {
      // The recogniser's own count of a track's parts replaces the plan's where they differ.
      const std::size_t before = done, others = of - one.parts;
      const auto counted = std::make_shared<std::atomic<std::size_t>>(one.parts);
      const auto report = [weak, before, others, counted](double, std::size_t heard, std::size_t pieces) {
        if (pieces > 0) counted->store(pieces);
        QMetaObject::invokeMethod(
            qApp,
            [weak, heard = before + heard, all = std::max(others + pieces, before + heard)] {
              if (auto data = weak.lock(); data && data->state_ == State::working) {
                data->setParts(heard, all);
                data->setProgress(double(heard) / double(all));
              }
            },
            Qt::QueuedConnection);
      };
      // A track the engine failed on a part of goes on from that part (past it after a second
      // failure there), after the words heard before it.
      std::optional<Partial> earlier;
      if (partial && partial->source == one.source.id) earlier = partial;
      const auto from = std::make_shared<std::int64_t>(
          earlier ? (earlier->again ? earlier->unheard.to : earlier->unheard.from) : 0);
      // Heard again: its words go in place with the others' at the end, as one step.
      const bool anew = [&] {
        auto data = weak.lock();
        return data && data->again_.contains(one.source.id);
      }();
      // Heard and stored off the main thread, the words heard so far kept after every piece, so
      // that a stop or a quit loses none of them: the next pass goes on from there.
      // A part that cannot be written is said while it cannot, each change once.
      const auto unkept = [weak, last = std::make_shared<std::atomic<int>>(0)](int error) {
        if (last->exchange(error) == error) return;
        QMetaObject::invokeMethod(
            qApp, [weak, error] { if (auto data = weak.lock()) data->setUnkept(error); }, Qt::QueuedConnection);
      };
      const auto listen = [hear = seams.hear, package, one, language, stop, report, from, earlier, builtIn, anew,
                           unkept]() -> std::variant<VezuveVor::Transcript, QString, Partial, Unwritten> {
        // The located file's path holds only while it is held.
        const auto file = package.locate(one.source.file);
        if (!file) return u"unreadable"_s;
        std::vector<VezuveVor::TimedWord> before = earlier ? earlier->words : std::vector<VezuveVor::TimedWord>{};
        if (!earlier && !anew) {
          if (auto part = keptPart(package, one.source, language)) {
            before = std::move(part->words);
            *from = part->to;
          }
        }
        const auto keep = [package, id = one.source.id, language, &before, start = *from, unkept](
                              const std::vector<VezuveVor::TimedWord>& words, std::int64_t through) {
          StudioAudio::TakeHearing::Heard kept{language, std::max(start, through), std::max(start, through), before};
          kept.words.insert(kept.words.end(), words.begin(), words.end());
          // A failed write is not fatal (the words are still stored whole at the end), but a kill
          // would lose them: said.
          const auto written = package.setTranscriptPart(kept.encoded(), id);
          unkept(written ? 0 : errorOf(written.error()));
        };
        using Kept = std::function<void(const std::vector<VezuveVor::TimedWord>&, std::int64_t)>;
        auto heard = hear({file->path(), one.source.frames, one.voice, language, stop, report, *from,
                           anew ? Kept() : Kept(keep), builtIn});
        if (stop.stop_requested()) return u"stopped"_s;
        if (!heard) return u"here"_s;
        std::vector<VezuveVor::TimedWord> words = std::move(before);
        std::ranges::move(heard->words, std::back_inserter(words));
        if (heard->unheard) {
          const bool again = earlier && earlier->unheard == *heard->unheard;
          return Partial{one.source.id, one.source.name, std::move(words), *heard->unheard, again};
        }
        VezuveVor::Transcript transcript;
        transcript.language = language;
        for (auto& word : words)
          transcript.words.push_back({std::move(word.text), word.start, word.end, VezuveVor::Transcript::Word::Kind::word, 0});
        if (anew) return transcript;
        if (auto written = package.write(transcript, one.source.id); !written)
          return Unwritten{errorOf(written.error())};
        (void)package.setTranscriptPart(std::nullopt, one.source.id);
        return transcript;
      };
      auto heard = co_await background(listen);
      auto data = weak.lock();
      if (!data || stop.stop_requested()) co_return;
      // The tracks heard before it keep their words; Go on goes on with the job from this part.
      if (auto* part = std::get_if<Partial>(&heard)) {
        data->partial_ = std::move(*part);
        data->reason_ = u"engine"_s;
        (void)package.setHearsHere(false);
        data->setState(State::failed);
        Q_EMIT data->stateChanged();
        co_return;
      }
      if (const auto* unwritten = std::get_if<Unwritten>(&heard)) {
        data->unwritten_ = unwritten->error;
        heard = u"written"_s;
      }
      if (const auto* reason = std::get_if<QString>(&heard)) {
        data->reason_ = *reason;
        (void)package.setHearsHere(false);
        data->setState(State::failed);
        Q_EMIT data->stateChanged();
        co_return;
      }
      if (data->partial_ && data->partial_->source == one.source.id) data->partial_.reset();
      if (anew) {
        data->heardAgain_.insert_or_assign(one.source.id, std::get<VezuveVor::Transcript>(heard));
        data->again_.erase(one.source.id);
      } else {
        data->episode_->add(std::get<VezuveVor::Transcript>(heard), one.source.id);
      }
      // The track's parts as heard, however many the recogniser cut it in.
      done = before + counted->load();
      of = others + counted->load();
      // Only what this job heard counts for its speed: a track gone on with, from its part on.
      audio += double(std::max<std::int64_t>(0, one.source.frames - *from)) / framesPerSecond;
      data->setParts(done, of);
      data->setProgress(double(done) / double(of));
    }
    auto data = weak.lock();
    if (!data || stop.stop_requested()) co_return;
    pass = data->waiting();
  }
  // The whole job's audio over the time it took, for the speed the settings show; and the job is
  // no longer under way.
  const double wall = std::chrono::duration<double>(now() - began).count();
  const auto keep = [finished = seams.finished, language, audio, wall, package] {
    (void)package.setHearsHere(false);
    if (finished && audio > 0) finished(language, audio, wall);
  };
  co_await background(keep);
  auto data = weak.lock();
  if (!data || stop.stop_requested()) co_return;
  data->episode_->retranscribe(std::exchange(data->heardAgain_, {}));
  data->setState(State::idle);
}

}  // namespace Corvane
