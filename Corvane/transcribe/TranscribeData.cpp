/*
 * Turns the state of a transcription job into the texts, icons and buttons the edit stage shows,
 * and passes button presses back to the job. The getters work out their answer from job_ on every
 * call; the one thing remembered is shown_, the visibility last announced. Most of them branch on
 * the job's state together with needsAccount(), here() and hereOffered(), so the title, reason,
 * buttons and act() have to agree for each state.
 */
#include "TranscribeData.hpp"

#include "OpenEpisode.hpp"
#include "TranscribeTexts.hpp"

#include <QLocale>
#include <QStringList>
#include <cerrno>
#include <system_error>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// Which of the texts says why a write failed: a full disk, a folder that may not be written, or
// what the system said.
const QString& byCause(int error, const QString& room, const QString& access, const QString& other) {
  if (error == ENOSPC || error == EDQUOT) return room;
  if (error == EACCES || error == EPERM || error == EROFS) return access;
  return other;
}

QString notWritten(int error, const QString& room, const QString& access, const QString& other) {
  const QString& text = byCause(error, room, access, other);
  // byCause returns a reference to one of its arguments, so comparing addresses tells whether the
  // full-disk text was chosen. That text has no %1 to fill. The test needs room to be a different
  // object from the other two texts.
  return &text == &room ? text : text.arg(QString::fromStdString(std::generic_category().message(error)));
}

}  // namespace

TranscribeData::TranscribeData(std::shared_ptr<TranscriptionJob> job, QObject* parent)
    : QObject(parent), job_(std::move(job)) {
  const OpenEpisode* episode = job_->episode().get();
  // These signals can change shown() without any change in the job's state, for instance when the
  // first words arrive.
  for (const auto& changed : {&OpenEpisode::historyChanged, &OpenEpisode::transcriptsChanged,
                              &OpenEpisode::transcriptsReadChanged})
    connect(episode, changed, this, &TranscribeData::followShown);
  connect(job_.get(), &TranscriptionJob::stateChanged, this, [this] {
    // The row's texts are announced first, so the views have been told of the new state before the
    // area appears or goes.
    Q_EMIT stateChanged();
    followShown();
  });
  connect(job_.get(), &TranscriptionJob::progressChanged, this, &TranscribeData::progressChanged);
  // Made while the job works, or while takes are heard on their own: the area holds the place
  // from the first look.
  shown_ = shown();
}

void TranscribeData::followShown() {
  const bool now = shown();
  // Several signals lead here, and many leave the answer as it was: a job going from working to
  // failed keeps the area shown, so nothing is emitted.
  if (now == shown_) return;
  shown_ = now;
  Q_EMIT shownChanged();
}

bool TranscribeData::shown() const {
  const auto& episode = *job_->episode();
  if (episode.episode().takes.empty()) return false;
  const State state = job_->state();
  if (state == State::idle) return job_->takesHeard();
  // A job that runs, or ended short, holds the place until every track is heard, so that no
  // track's words read as the whole transcript meanwhile.
  if (state != State::consent && state != State::model) return true;
  // A track whose words could not be read holds the place too, with the offer to hear it again.
  if (!job_->unreadable().empty()) return true;
  // From here on the state is consent or model. One track with words is enough to hide the gate,
  // while a transcript without words does not count.
  for (const auto& [id, transcript] : episode.transcripts())
    if (!transcript.words.empty()) return false;
  return true;
}

bool TranscribeData::working() const {
  const State state = job_->state();
  return state == State::working || state == State::downloading || job_->takesHeard();
}

bool TranscribeData::canStop() const {
  const State state = job_->state();
  return state == State::working || state == State::downloading;
}

bool TranscribeData::needsAccount() const {
  const State state = job_->state();
  // While the job is idle, working or downloading this is false even without a hosted road, so
  // callers cannot take false to mean that an account is there.
  return !job_->hosted() && (state == State::consent || state == State::failed || state == State::stopped ||
                             state == State::offline || state == State::model);
}

// The gate's rows.

QString TranscribeData::icon() const {
  switch (job_->state()) {
    case State::consent:
      // Without an account the row offers a pass on this computer; with one it asks leave to send
      // the audio, hence the lock.
      return needsAccount() ? u"sf:waveform"_s : u"sf:lock.shield"_s;
    case State::offline:
      return u"sf:wifi.slash"_s;
    case State::model:
      return u"sf:arrow.down.circle"_s;
    default:
      return u"sf:exclamationmark.triangle"_s;
  }
}

QString TranscribeData::title() const {
  using namespace TranscribeTexts;
  switch (job_->state()) {
    case State::consent:
      return needsAccount() ? localTitle : consentTitle;
    case State::offline:
      return offlineTitle;
    case State::model:
      return modelTitle;
    default:
      return stoppedTitle;
  }
}

QString TranscribeData::unreadableNote() const {
  QStringList names, kept;
  for (const auto& track : job_->unreadable()) {
    names.append(track.name);
    kept.append(track.kept);
  }
  // This must come before joined, whose takeLast needs a list with at least one entry.
  if (names.isEmpty()) return {};
  // The list is taken by value, so taking its last entry leaves the caller's list whole. A, B and
  // C become "A, B and C", and a single name stays as it is.
  const auto joined = [](QStringList list) {
    const QString last = list.takeLast();
    return list.isEmpty() ? last : list.join(u", "_s) + u" and "_s + last;
  };
  // Both values go into one arg call, which fills them in a single pass; with chained calls, a
  // track name containing "%2" would itself be replaced.
  return TranscribeTexts::unreadableWords.arg(joined(names), joined(kept));
}

QString TranscribeData::reason() const {
  const QString said = gateReason();
  const State state = job_->state();
  // In these states no gate is waiting on the user, so the note on unreadable words is left out.
  if (state == State::idle || state == State::working || state == State::downloading) return said;
  const QString note = unreadableNote();
  if (note.isEmpty()) return said;
  // The reason can be empty, and then the note stands alone without a trailing space.
  return said.isEmpty() ? note : note + u" "_s + said;
}

QString TranscribeData::gateReason() const {
  using namespace TranscribeTexts;
  const QString& cause = job_->cause();
  switch (job_->state()) {
    case State::consent:
      // When this computer cannot be offered the reason stays empty, and hereNote says why
      // instead.
      return needsAccount() ? (job_->hereOffered() ? localReason : QString()) : consentReason;
    case State::offline:
      return offlineReason;
    case State::model:
      return job_->offer() ? modelReason.arg(job_->offer()->name, job_->offer()->sizes) : QString();
    case State::stopped:
      return userStoppedReason;
    case State::failed:
      // The order of the tests in this case matters. A sentence about the failed part needs all
      // three conditions; an engine failure here without partial falls through to
      // hereFailedReason.
      if (const auto& partial = job_->partial(); job_->here() && cause == u"engine"_s && partial) {
        const std::string name = partial->name.empty() ? std::string("the recording") : partial->name;
        const QString sentence = QString::fromStdString(partial->unheard.sentence(name));
        return (partial->again ? partLeftOut : partKept).arg(sentence);
      }
      // Tested before here(), so a write failure gives the system's cause whichever road made the
      // transcript.
      if (cause == u"written"_s) return notWritten(job_->unwritten(), notSavedRoom, notSavedAccess, notSavedOther);
      // Returns for any remaining cause on this computer, so the tests below concern hosted passes
      // only.
      if (job_->here()) return cause == u"answer"_s ? answerReason : hereFailedReason;
      if (cause == u"unreadable"_s) return unreadableReason;
      if (cause == u"answer"_s) return answerReason;
      if (cause == u"timeout"_s) return timeoutReason;
      return serviceReason;
    default:
      return serviceReason;
  }
}

QString TranscribeData::actionTitle() const {
  using namespace TranscribeTexts;
  const State state = job_->state();
  switch (state) {
    case State::consent:
      if (needsAccount()) return job_->hereOffered() ? TranscribeTexts::here : QString();
      return consentAction;
    case State::model:
      return modelAction;
    case State::offline:
    case State::failed:
    case State::stopped:
      // Without an account only the local road can be tried again.
      if (needsAccount() && (!job_->here() || !job_->hereOffered())) return QString();
      // The same conditions as the part sentence in gateReason, whose partLeftOut text names this
      // button "Go on". Change the two together.
      if (state == State::failed && job_->here() && job_->cause() == u"engine"_s && job_->partial()) return goOn;
      return TranscribeTexts::tryAgain;
    default:
      return QString();
  }
}

QString TranscribeData::actionIcon() const {
  const State state = job_->state();
  if (state == State::model) return u"sf:arrow.down.circle"_s;
  // At consent the road follows from needsAccount(), as in act(); in the other states it is the
  // one the job reports through here().
  const bool local = state == State::consent ? needsAccount() : job_->here();
  return local ? u"sf:laptopcomputer"_s : u"sf:arrow.clockwise"_s;
}

QString TranscribeData::hereTitle() const {
  const State state = job_->state();
  // Beside the offer of a Whisper model: the built-in recogniser, where it hears the language.
  if (state == State::model) return job_->hereOffered() ? TranscribeTexts::builtIn : QString();
  // The second button, beside a hosted action.
  if (needsAccount() || !job_->hereOffered()) return QString();
  switch (state) {
    case State::consent:
    case State::offline:
      return TranscribeTexts::here;
    case State::failed:
    case State::stopped:
      // After a pass on this computer the main button already carries the laptop icon, so no
      // second button is shown for it.
      return job_->here() ? QString() : TranscribeTexts::here;
    default:
      return QString();
  }
}

QString TranscribeData::problem() const {
  using namespace TranscribeTexts;
  const QString& said = job_->fetchProblem();
  // Null and empty differ here: a null string means there is nothing to report, while an empty one
  // means the download stopped without saying why, which gets a text of its own.
  if (job_->state() != State::model || said.isNull()) return QString();
  return said.isEmpty() ? modelFailedUnsaid : modelFailed.arg(said);
}

QString TranscribeData::hereNote() const {
  const State state = job_->state();
  if (state == State::model) return job_->hereOffered() ? TranscribeTexts::builtInNote : QString();
  if (state == State::idle || state == State::working || job_->hereOffered()) return QString();
  // The language is tested before the account, so an episode in another language gets this note
  // even with an account. An English one gets a note only when an account is needed.
  if (job_->hereLanguage() != "en") return TranscribeTexts::englishOnly;
  return needsAccount() ? TranscribeTexts::noSpeechModel : QString();
}

QString TranscribeData::workingHint() const {
  using namespace TranscribeTexts;
  const State state = job_->state();
  if (state == State::downloading) return downloadingHint;
  // The protection against a kill is gone: said while it is, not left unseen.
  if (state == State::working && job_->here() && job_->unkept() != 0)
    return notWritten(job_->unkept(), unkeptRoom, unkeptAccess, unkeptOther);
  return job_->here() || job_->takesHeard() ? workingHereHint : TranscribeTexts::workingHint;
}

QString TranscribeData::workingTitle() const {
  // Without an offer there is no model name to fill in, so the general title below is used.
  if (job_->state() == State::downloading && job_->offer())
    return TranscribeTexts::downloading.arg(job_->offer()->name);
  return TranscribeTexts::working;
}

QString TranscribeData::heardText() const {
  const State state = job_->state();
  if (state == State::downloading) return job_->fetchText();
  const auto [heard, of] = job_->parts();
  // With no parts counted yet the text stays empty instead of reading "0 of 0 parts heard".
  if (state != State::working || !job_->here() || of == 0) return QString();
  // The casts settle which QLocale::toString overload is called, whatever integer type parts()
  // returns.
  return TranscribeTexts::heard.arg(QLocale().toString(qulonglong(heard)), QLocale().toString(qulonglong(of)));
}

QString TranscribeData::stopTitle() const {
  return job_->state() == State::downloading ? TranscribeTexts::cancel : TranscribeTexts::stop;
}

QString TranscribeData::serviceName() const { return TranscribeTexts::serviceNeedsAccount; }

// The state is read again at the press, and each branch has to do what actionTitle promises for
// that state.
void TranscribeData::act() {
  switch (job_->state()) {
    case State::consent:
      if (needsAccount()) return job_->transcribeHere();
      return job_->consent();
    case State::model:
      return job_->fetchModel();
    case State::offline:
    case State::failed:
    case State::stopped:
      return job_->tryAgain();
    // A press that arrives after the job has moved on to idle, working or downloading does
    // nothing.
    default:
      return;
  }
}

void TranscribeData::transcribeHere() { job_->transcribeHere(); }

void TranscribeData::stop() { job_->stop(); }

}  // namespace Corvane
