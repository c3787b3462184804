// The hosted voice rebuild of the mix stage's model: each voice source is sent to the service,
// rebuilt there, fetched back with the transcript of what the rebuilt voice says, and guarded:
// wherever a word changed, the original recording is put back. Only a voice whose every word was
// checked is saved, as a new 48 kHz float CAF in the package's "sound" folder; the episode then
// records the files and the guarded spots as one "Studio Sound" step.
#include "Background.hpp"
#include "Utf8Text.hpp"
#include "ClockText.hpp"
#include "Events.hpp"
#include "MixData.hpp"
#include "MixFormat.hpp"
#include "MixTexts.hpp"
#include "OpenEpisode.hpp"
#include "Transfer.hpp"

#include "AudioCore/Importer.hpp"
#include "StudioAudio/export/TranscriptAudio.hpp"
#include "StudioAudio/dictation/WordGuard.hpp"
#include "VezuveVor/time/TimeMap.hpp"
#include "VezuveVor/words/TranscriptCoding.hpp"

#include <QCoroTimer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <filesystem>

namespace Corvane {

namespace {

using VezuveVor::EntityID;
using VezuveVor::Episode;
using VezuveVor::Source;
using VezuveVor::StudioSound;
using Spot = StudioSound::Rebuild::GuardedSpot;
namespace fs = std::filesystem;

using Utf8::text;

QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// A job id goes into the service's paths: one segment, no separators, no control characters.
bool oneSegment(const QString& id) {
  // An empty id, "." and ".." are refused outright, the rest by character: "job-7" and "..a" pass,
  // "a/b" does not. rebuildOne also puts the source id through this test before a file named after
  // it is written.
  if (id.isEmpty() || id == u"." || id == u"..") return false;
  return std::ranges::none_of(id, [](QChar c) { return c == u'/' || c == u'\\' || c.category() == QChar::Other_Control; });
}

// What the job reads back at most: the rebuilt audio, and the transcript of what it says.
constexpr qint64 audioCap = qint64(2) << 30;
// The two caps come to 2,147,483,648 and 67,108,864 bytes. The cast comes before the shift because
// 2 << 30 does not fit a 32-bit int.
constexpr qint64 transcriptCap = qint64(64) << 20;

bool ok(const Transfer::Answer& answer) { return answer.status >= 200 && answer.status <= 299; }

// Rounds to the nearest second at 48 kHz and never gives less than 1: 71,999 frames are 1 second,
// 72,000 are 2, and 0 frames still count as 1.
std::int64_t secondsOf(std::int64_t frames) { return std::max<std::int64_t>(1, (frames + 24000) / 48000); }

// The rebuilt file of one source: checked, then brought to the form the engine plays.
std::expected<void, AudioCore::AudioError> guarded(const fs::path& original, const fs::path& rebuilt,
                                                   const std::vector<Spot>& spots, const fs::path& scratch,
                                                   const fs::path& destination) {
  // The spliced WAV and the peaks file go to the scratch folder and disappear with it; only the
  // importer's output lands at the destination.
  const fs::path spliced = scratch / "guarded.wav";
  if (auto done = StudioAudio::WordGuard::splice(original, rebuilt, spots, spliced, 720); !done)
    return std::unexpected(done.error());
  auto importer = AudioCore::Importer::create(spliced, destination, scratch / "guarded.peaks");
  if (!importer) return std::unexpected(importer.error());
  // Each step handles a bounded piece, and `more` turning false ends the loop. finish may only
  // follow that last step, and its error fails the whole import like any other.
  for (;;) {
    auto step = importer->step(48000 * 60);
    if (!step) return std::unexpected(step.error());
    if (!step->more) break;
  }
  if (auto kept = importer->finish(true); !kept) return std::unexpected(kept.error());
  return {};
}

}  // namespace

// Why a job ended without a rebuilt voice; `stopped` ends it silently (cancelled or replaced).
struct MixData::RebuildFailure {
  enum class Kind { stopped, refused, provider, unreadable, upload, download, splice, wordcheck, network };
  Kind kind;
  // Filled for `refused` and `provider` only, the two kinds whose analytics value is the service's
  // own wording or its stand-by "refused" or "failed".
  QString reason;

  static RebuildFailure of(Kind kind) { return {kind, {}}; }
  QString analytics() const {
    switch (kind) {
      case Kind::refused:
      case Kind::provider: return reason;
      case Kind::unreadable: return QStringLiteral("unreadable");
      case Kind::upload: return QStringLiteral("upload");
      case Kind::download: return QStringLiteral("download");
      case Kind::splice: return QStringLiteral("splice");
      case Kind::wordcheck: return QStringLiteral("wordcheck");
      case Kind::network:
      case Kind::stopped: return QStringLiteral("network");
    }
    return {};
  }
  QString message() const {
    // The switches have no default, so the compiler can point out a kind that lacks a case. For
    // `provider` the reason picks the text: "timeout" and "provider_unconfigured" have their own,
    // and any other reason gets the general failure.
    switch (kind) {
      case Kind::refused: return text(MixTexts::rebuildRefused);
      case Kind::provider:
        if (reason == u"provider_unconfigured") return text(MixTexts::rebuildUnconfigured);
        if (reason == u"timeout") return text(MixTexts::rebuildTimeout);
        return text(MixTexts::rebuildFailed);
      case Kind::unreadable: return text(MixTexts::rebuildUnreadable);
      case Kind::upload: return text(MixTexts::rebuildUpload);
      case Kind::download: return text(MixTexts::rebuildDownload);
      case Kind::splice: return text(MixTexts::rebuildSplice);
      case Kind::wordcheck: return text(MixTexts::rebuildWordCheck);
      case Kind::network:
      case Kind::stopped: return text(MixTexts::rebuildNetwork);
    }
    return {};
  }
};

// The result for one source: the file's name relative to the package, and the spots where the
// original recording was put back.
struct MixData::Rebuilt {
  std::string file;
  std::vector<Spot> spots;
};

void MixData::setRebuildPhase(RebuildPhase phase) {
  // An equal phase returns before the signal, so setting the same phase again does not make the
  // views refresh.
  if (rebuildPhase_ == phase) return;
  rebuildPhase_ = std::move(phase);
  Q_EMIT shownChanged();
}

// Adds up the frames of the voice sources the episode still knows, then rounds twice: to whole
// seconds, then up to whole minutes. 60.4 seconds become 60 and so 1 minute, 61 seconds become 2.
// The result is at least 1, even without voices.
std::int64_t MixData::voiceMinutes(const Episode& episode) {
  std::int64_t frames = 0;
  for (const auto& [id, track] : episode.voiceSources())
    if (const Source* source = episode.source(id)) frames += std::max<std::int64_t>(0, source->frames);
  const std::int64_t seconds = secondsOf(frames);
  return std::max<std::int64_t>(1, (seconds + 59) / 60);
}

void MixData::askRebuild() {
  if (rebuildRunning_) return;
  const Episode& episode = episode_->episode();
  if (voices(episode).empty()) return;
  setRebuildPhase({RebuildPhase::Kind::confirm, voiceMinutes(episode), {}});
}

void MixData::startRebuild() {
  if (rebuildRunning_) return;
  const Episode& episode = episode_->episode();
  std::vector<Source> sources;
  // Sources are copied, since the episode can change while the job waits on the network. An id
  // without a source is skipped.
  for (const auto& [id, track] : episode.voiceSources())
    if (const Source* source = episode.source(id)) sources.push_back(*source);
  if (sources.empty()) return;
  const std::int64_t minutes = voiceMinutes(episode);
  std::optional<QString> language;
  if (!episode.language.empty()) language = QString::fromStdString(episode.language);
  setRebuildPhase({RebuildPhase::Kind::uploading, 0, {}});
  Events::rebuildStarted(minutes);
  // The flag, the stop source and the new generation must be in place before runRebuild is called:
  // a QCoro task begins running at once, and rebuildOne takes its stop token from rebuildStop_.
  rebuildRunning_ = true;
  rebuildStop_ = std::make_shared<std::stop_source>();
  runRebuild(this, ++rebuildGeneration_, std::move(sources), std::move(language), minutes);
}

void MixData::cancelRebuild() {
  // The generation moves first because request_stop runs its registered callbacks before it
  // returns, and a run resumed from there must already find itself out of date.
  ++rebuildGeneration_;
  // Transfers under way end at once; whatever arrives late is dropped by the generation.
  if (rebuildStop_) rebuildStop_->request_stop();
  rebuildStop_.reset();
  rebuildRunning_ = false;
  if (activeRebuildJobId_) {
    // The id is taken out of the member before the service is called, so it is cancelled once and
    // a late releaseJob finds nothing to clear.
    const QString id = *std::exchange(activeRebuildJobId_, std::nullopt);
    if (auto service = work_.rebuild) {
      // The answer and any failure are of no interest; the call holds the service while it runs.
      [](std::shared_ptr<RebuildService> held, QString job) -> QCoro::Task<> {
        (void)co_await held->cancel(job);
      }(service, id);
    }
  }
  setRebuildPhase({});
}

void MixData::undoRebuild() {
  if (!settings().rebuild) return;
  // Only the record in the episode is dropped; the rebuilt files in the package are not deleted
  // here.
  episode_->setSound([](StudioSound& sound) { sound.rebuild.reset(); });
  setRebuildPhase({});
}

// Spots are stored relative to their source. Adding the start of the take that uses the source
// gives the episode position before cuts, and the time map then accounts for the cuts. A source
// without a take counts as starting at 0.
std::int64_t MixData::guardedPosition(const Episode& episode, const Spot& spot) {
  std::int64_t start = 0;
  if (const auto take = std::ranges::find(episode.takes, spot.source, &VezuveVor::Take::source);
      take != episode.takes.end())
    start = take->start;
  return VezuveVor::TimeMap(episode.cuts).edited(start + spot.start);
}

void MixData::listenToGuarded() {
  const Episode& episode = episode_->episode();
  if (!episode.sound || !episode.sound->rebuild || episode.sound->rebuild->guarded.empty()) return;
  // Playback starts 48,000 frames, one second, before the first guarded spot, or at 0 if the spot
  // lies closer to the beginning than that. The sound is switched to "after" first, so the rebuilt
  // version is what plays.
  const std::int64_t at = guardedPosition(episode, episode.sound->rebuild->guarded.front());
  setAfter(true);
  episode_->player()->seek(std::max<std::int64_t>(0, at - 48000));
  episode_->player()->play();
}

QString MixData::guardedTimesText() const {
  const Episode& episode = episode_->episode();
  if (!episode.sound || !episode.sound->rebuild) return {};
  QStringList times;
  for (const Spot& spot : episode.sound->rebuild->guarded) {
    // Lists the first four spots at most, so a heavily guarded voice does not produce an endless
    // sentence.
    if (times.size() == 4) break;
    times << clockText(guardedPosition(episode, spot));
  }
  return MixFormat::listed(times);
}

void MixData::releaseJob(const QString& id) {
  // The comparison keeps a run that ends late from clearing the id of a newer job.
  if (activeRebuildJobId_ == id) activeRebuildJobId_.reset();
}

// Works through the voices one after another and collects the results in locals. The episode is
// changed once, after the last voice has succeeded, so a failure at the second of three voices
// leaves its sound settings as they were.
QCoro::Task<> MixData::runRebuild(QPointer<MixData> self, std::uint64_t generation, std::vector<Source> sources,
                                  std::optional<QString> language, std::int64_t minutes) {
  std::map<std::string, std::string> files;
  std::vector<Spot> spots;
  std::optional<RebuildFailure> failure;
  for (const Source& source : sources) {
    // rebuildOne dereferences `self` before its first wait, so this check has to come directly
    // before the call. It is repeated afterwards because the model may be destroyed or the job
    // cancelled during the wait.
    if (!self || !self->live(generation)) co_return;
    auto one = co_await rebuildOne(self, generation, source, language);
    if (!self || !self->live(generation)) co_return;
    if (!one) {
      failure = one.error();
      break;
    }
    files[source.id.value] = one->file;
    spots.insert(spots.end(), one->spots.begin(), one->spots.end());
  }
  // Cleared before the phase changes, so whoever reacts to the signal can already start another
  // rebuild.
  self->rebuildRunning_ = false;
  if (failure) {
    if (failure->kind == RebuildFailure::Kind::stopped) co_return;
    Events::rebuildFailed(failure->analytics());
    co_return self->setRebuildPhase({RebuildPhase::Kind::failed, 0, failure->message()});
  }
  // Counted here because the lambda below moves the spots away.
  const auto count = std::int64_t(spots.size());
  self->episode_->setSound([&](StudioSound& sound) {
    sound.on = true;
    sound.rebuild = StudioSound::Rebuild{std::move(files), std::move(spots)};
  });
  self->setAfter(true);
  self->setRebuildPhase({});
  Events::rebuildFinished(minutes, count);
}

QCoro::Task<std::expected<MixData::Rebuilt, MixData::RebuildFailure>> MixData::rebuildOne(
    QPointer<MixData> self, std::uint64_t generation, Source source, std::optional<QString> language) {
  using Kind = RebuildFailure::Kind;
  // Asked again after each wait and before `self` is next used: the QPointer becomes null when the
  // model is destroyed, and the generation changes when the job is cancelled or replaced.
  const auto stopped = [&] { return !self || !self->live(generation); };
  const auto fail = [](Kind kind, QString reason = {}) { return std::unexpected(RebuildFailure{kind, std::move(reason)}); };
  const std::shared_ptr<RebuildService> service = self->work_.rebuild;
  if (!service) co_return fail(Kind::network);
  if (!self->transfer_) self->transfer_ = std::make_shared<Transfer>();
  const std::shared_ptr<Transfer> transfer = self->transfer_;
  // Without a stop source the token is a default one, which never signals a stop.
  const std::stop_token stop = self->rebuildStop_ ? self->rebuildStop_->get_token() : std::stop_token();
  const VezuveVor::EpisodePackage package = self->episode_->package();
  const auto poll = self->work_.poll;
  // At least one look at the job is made, even if the setting is 0 or negative.
  const int polls = std::max(1, self->work_.polls);

  // A private folder (0700) for this source's files, removed when the step ends.
  auto scratch = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvane-rebuild-XXXXXX"));
  if (!scratch->isValid()) co_return fail(Kind::network);
  const fs::path folder = scratch->path().toStdString();
  const fs::path input = folder / ("corvane-rebuild-in-" + uuid().toStdString() + ".m4a");

  const auto writing = [source, package, input] { return StudioAudio::TranscriptAudio::write(source, package, input); };
  const auto written = co_await background(writing);
  if (stopped()) co_return fail(Kind::stopped);
  if (!written) co_return fail(Kind::unreadable);

  const auto asked = co_await service->ask(language, secondsOf(source.frames));
  if (stopped()) co_return fail(Kind::stopped);
  if (!asked) co_return fail(Kind::network);
  // Strict mode leaves a malformed address invalid instead of repairing it. A missing address
  // becomes an empty URL, and the test below turns it down through the optional itself.
  const QUrl uploadUrl(asked->uploadUrl.value_or(QString()), QUrl::StrictMode);
  if (!asked->ok || !asked->id || !oneSegment(*asked->id) || !asked->uploadUrl || !transfer->usable(uploadUrl))
    co_return fail(Kind::refused, asked->refusal.value_or(QStringLiteral("refused")));
  const QString id = *asked->id;
  // From here on cancelRebuild can cancel this job at the service too, so each later exit that
  // isn't a stop has to release the id.
  self->activeRebuildJobId_ = id;
  const auto release = [&] {
    if (self) self->releaseJob(id);
  };

  const auto put =
      co_await transfer->upload(QString::fromStdString(input.string()), uploadUrl, QStringLiteral("audio/mp4"), {}, stop);
  if (stopped()) co_return fail(Kind::stopped);
  // No answer at all is a network failure; an answer outside 200 to 299 is an upload failure, and
  // then the job is also cancelled at the service. That cancel is another wait, hence the second
  // look at stopped().
  if (!put) {
    release();
    co_return fail(Kind::network);
  }
  if (!ok(*put)) {
    (void)co_await service->cancel(id);
    release();
    co_return fail(stopped() ? Kind::stopped : Kind::upload);
  }
  // From the second voice on, the phase is normally "working" already and this sends no signal.
  self->setRebuildPhase({RebuildPhase::Kind::working, 0, {}});

  // Started, then looked at every `poll` until its state is final, at most `polls` times.
  const auto started = co_await service->start(id);
  if (stopped()) co_return fail(Kind::stopped);
  if (!started) {
    release();
    co_return fail(Kind::network);
  }
  // Only a state seen by the loop below leads on to the download; a job that is already final in
  // the start answer ends here as failed.
  if (started->final()) {
    release();
    co_return fail(Kind::provider, QStringLiteral("failed"));
  }
  RebuildService::Job last = *started;
  // With `polls` at 3 there are at most three sleeps and three looks. If the state is still not
  // final then, `last` keeps the third answer and the check for "done" ends the job.
  for (int look = 1; look <= polls; ++look) {
    co_await QCoro::sleepFor(poll);
    if (stopped()) co_return fail(Kind::stopped);
    const auto got = co_await service->get(id);
    if (stopped()) co_return fail(Kind::stopped);
    if (!got) {
      release();
      co_return fail(Kind::network);
    }
    last = *got;
    if (last.final()) break;
  }
  const QUrl audioUrl(last.audioUrl.value_or(QString()), QUrl::StrictMode);
  // Covers failed jobs and those that ran out of looks. The service's own reason is passed on when
  // there is one, which lets message() choose the timeout or configuration text.
  if (last.state != u"done" || !last.audioUrl || !transfer->usable(audioUrl)) {
    release();
    co_return fail(Kind::provider, last.failure.value_or(QStringLiteral("failed")));
  }
  const auto audio = co_await transfer->download(audioUrl, audioCap, stop);
  if (stopped()) co_return fail(Kind::stopped);
  if (!audio || !ok(*audio)) {
    release();
    // A bad status or an audio file above the cap is a download failure, anything else a network
    // one. error() is read only when there is no answer, thanks to the short circuit.
    co_return fail(audio || audio.error().kind == Transfer::Failure::Kind::tooLarge ? Kind::download : Kind::network);
  }

  // The rebuilt audio as downloaded, then the word check: without it nothing is saved.
  const fs::path rebuilt = folder / ("corvane-rebuild-out-" + uuid().toStdString() + ".audio");
  {
    QSaveFile file(QString::fromStdString(rebuilt.string()));
    // QSaveFile puts the file under its final name only at commit, and a short write counts as
    // failure, so the splice never reads half a file.
    if (!file.open(QIODevice::WriteOnly) || file.write(audio->body) != audio->body.size() || !file.commit()) {
      release();
      co_return fail(Kind::network);
    }
  }
  const auto& transcripts = self->episode_->transcripts();
  const auto ours = transcripts.find(source.id);
  const QUrl transcriptUrl(last.transcriptUrl.value_or(QString()), QUrl::StrictMode);
  if (ours == transcripts.end() || !last.transcriptUrl || !transfer->usable(transcriptUrl)) {
    release();
    co_return fail(Kind::wordcheck);
  }
  // Copied because the iterator might not survive a change to the episode's transcripts during the
  // next wait.
  const VezuveVor::Transcript original = ours->second;
  const auto heard = co_await transfer->download(transcriptUrl, transcriptCap, stop);
  if (stopped()) co_return fail(Kind::stopped);
  // Only 200 counts here, so a 204 without a body is a failed word check.
  if (!heard || heard->status != 200) {
    release();
    co_return fail(Kind::wordcheck);
  }
  const auto said = VezuveVor::TranscriptCoding::scribe(std::string_view(heard->body.constData(), heard->body.size()));
  if (!said) {
    release();
    co_return fail(Kind::wordcheck);
  }
  // Each spot carries the source id, by which guardedPosition later finds its take.
  std::vector<Spot> spots = StudioAudio::WordGuard::diff(original.words, said->words, source.id);

  // A new name per job: an older record keeps pointing at the file it names.
  const std::string file = "sound/rebuild-" + source.id.value + "-" + uuid().toStdString() + ".caf";
  const auto destination = package.file(file);
  auto originalFile = package.locate(source.file);
  if (!destination || !originalFile || !oneSegment(QString::fromStdString(source.id.value))) {
    release();
    co_return fail(Kind::splice);
  }
  auto held = std::make_shared<VezuveVor::FileHandle>(std::move(*originalFile));
  // The closure owns copies and shares the scratch folder and the file handle, so both outlast
  // this coroutine if it ends while the background work runs. `spots` is copied because the result
  // still needs it.
  const auto guarding = [held, rebuilt, spots, folder, destination = *destination, scratch] {
    std::error_code ignored;
    // The error_code overload reports instead of throwing; its code is set aside because the
    // result of guarded decides.
    fs::create_directories(destination.parent_path(), ignored);
    return guarded(held->path(), rebuilt, spots, folder, destination);
  };
  const auto saved = co_await background(guarding);
  if (self) self->releaseJob(id);
  if (stopped()) co_return fail(Kind::stopped);
  if (!saved) co_return fail(Kind::splice);
  co_return Rebuilt{file, std::move(spots)};
}

}  // namespace Corvane
