// The turn engine of ProducerData: asking for turns, one at a time, folding each brain's events
// into the turn's thread, stopping, and the end of a turn.
#include "Agents.hpp"
#include "AppRouter.hpp"
#include "Desk.hpp"
#include "Events.hpp"
#include "Library.hpp"
#include "OpenEpisode.hpp"
#include "ProducerData.hpp"
#include "ProducerTexts.hpp"
#include "StudioSetup.hpp"

#include "Producer/AgentProcess.hpp"
#include "Producer/Instructions.hpp"
#include "Producer/OstrelEngine.hpp"

namespace Corvane {

namespace {

using Producer::AgentEvent;
using Producer::AgentFailure;
using Producer::AgentStream;

// Threads are kept by the document's id, so run, say and runs find an episode's thread whether or
// not that episode is the one on show.
QString episodeKey(const OpenEpisode& episode) { return QString::fromStdString(episode.document().id.value); }

QString usageName(Brain brain) { return QString::fromUtf8(Brains::rawValue(brain)); }

// A turn without a job comes from send or brief and is counted as chat.
QString jobName(const std::optional<ProducerJob>& job) {
  if (!job) return QStringLiteral("chat");
  switch (*job) {
    case ProducerJob::research: return QStringLiteral("research");
    case ProducerJob::dig: return QStringLiteral("dig");
    case ProducerJob::script: return QStringLiteral("script");
    case ProducerJob::rewrite: return QStringLiteral("rewrite");
    case ProducerJob::rehearsal: return QStringLiteral("rehearsal");
    case ProducerJob::scene: return QStringLiteral("scene");
  }
  // The switch has no default, which lets the compiler warn about a job without a name; this
  // return serves a value outside the enumerators.
  return QStringLiteral("chat");
}

// Gives the failure a short code for the usage events. Free text is kept from them unless it
// starts with “hosted:”, in which case every colon becomes an underscore: “hosted:refused” is
// reported as “hosted_refused”.
QString reasonOf(const AgentFailure& failure) {
  switch (failure.kind) {
    case AgentFailure::Kind::missing: return QStringLiteral("missing");
    case AgentFailure::Kind::signedOut: return QStringLiteral("signed_out");
    case AgentFailure::Kind::limit: return QStringLiteral("limit");
    case AgentFailure::Kind::unreachable: return QStringLiteral("unreachable");
    case AgentFailure::Kind::other:
      if (failure.text.startsWith(u"hosted:")) return QString(failure.text).replace(u':', u'_');
      return QStringLiteral("other");
  }
  return QStringLiteral("other");
}

// Leaves trailing space alone, because text arrives in pieces: trimming “Hello ” before “world”
// comes would join the two words. finish trims the end once the reply is complete.
QString dropLeadingSpace(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() && text.at(start).isSpace()) ++start;
  return text.mid(start);
}

}  // namespace

// Asking for turns.

void ProducerData::send(const QString& message, const QString& telling) {
  const QString text = message.trimmed();
  // One turn runs at a time, so a message sent during a turn is dropped here, before the draft is
  // cleared, and the person keeps what they typed.
  if (text.isEmpty() || working_) return;
  // The palette's question lands in the panel.
  setOpen(true);
  const QString key = shownKey();
  load(key);
  append(ProducerItem::Mine{text.toStdString()}, key);
  setDraft(QString());
  // The telling goes to the brain but not into the thread, which shows just the person's own
  // words.
  const QString request = telling.isEmpty() ? text : text + QStringLiteral("\n\n") + telling;
  startTurn(request, key, shownOpenEpisode(), std::nullopt);
}

// Starts a turn on the shown place without a message from the person, so the prompt leaves no
// trace of its own in the thread.
void ProducerData::brief(const QString& prompt) {
  if (working_) return;
  const QString key = shownKey();
  load(key);
  startTurn(prompt, key, shownOpenEpisode(), std::nullopt);
}

// Starts a job on a given episode and waits until its turn is over. The result says whether the
// request was accepted, not whether it succeeded: it is false when a turn is already running or
// there is no episode, and true even when the turn failed, was stopped or ended at once with a
// note about a missing brain. The arguments are taken by value because the coroutine can outlive
// its caller's variables.
QCoro::Task<bool> ProducerData::run(ProducerJob job, QString prompt, std::optional<QString> asked,
                                    std::shared_ptr<OpenEpisode> episode) {
  if (working_ || !episode) co_return false;
  const QString key = episodeKey(*episode);
  load(key);
  QString request = prompt;
  if (asked) {
    append(ProducerItem::Mine{asked->toStdString()}, key);
    request = *asked + QStringLiteral("\n\n") + prompt;
  }
  startTurn(request, key, episode, job);
  // startTurn may have left just a note, or the turn may already be over, since a QCoro task runs
  // at once up to its first wait. Setting job_ then would leave a job that no finish clears.
  if (working_ == key && ended_) {
    job_ = RunningJob{job, key};
    Q_EMIT workingChanged();
    // A copy, because ended_ is replaced when the next turn starts, while this caller must go on
    // waiting for its own.
    const Producer::Promise<bool> ended = *ended_;
    co_await ended.wait();
  }
  co_return true;
}

bool ProducerData::runs(ProducerJob job, const OpenEpisode& episode) const {
  return job_ && working_ && job_->kind == job && job_->key == episodeKey(episode);
}

void ProducerData::say(const ProducerNote& note, const OpenEpisode& episode) {
  const QString key = episodeKey(episode);
  load(key);
  const auto& items = threads_[key].items;
  // A note of whatever kind at the end of the thread blocks another, so repeated calls don't pile
  // up notes with nothing between them.
  if (!items.empty() && std::holds_alternative<ProducerNote>(items.back().kind)) return;
  append(note, key);
  save(key);
}

void ProducerData::stop() {
  if (!working_) return;
  // Copied before anything is torn down: finish clears working_ and still needs the key afterwards
  // to save the thread.
  const QString key = *working_;
  if (process_) process_->stop();
  if (agents_ && agents_->ostrel() && activeOstrelSession_) agents_->ostrel()->stop(*activeOstrelSession_);
  if (activeHostedChat_) stopHosted(*activeHostedChat_);
  // Ends the reading: the brain's stream is dropped, which stops the brain.
  if (turn_) (*turn_)();
  // A fresh id makes runTurn see that its turn is no longer current. It then sets its promise and
  // leaves without reporting the turn or calling finish a second time.
  turnID_ = QUuid::createUuid();
  // Added before finish, which saves the thread, so that the note is saved with it.
  append(ProducerNote(ProducerNote::Kind::stopped), key);
  finish(key);
}

std::optional<ProducerNote> ProducerData::missing(Brain brain) const {
  if (brain == Brain::builtIn && (!agents_ || agents_->builtIn() == Agents::Availability::unavailable))
    return ProducerNote(ProducerNote::Kind::noLocalModel);
  // Can use agents_ without a check, since the test above has already returned for a built-in
  // brain when it is null.
  if (brain == Brain::builtIn && agents_->builtIn() != Agents::Availability::ready)
    return ProducerNote(ProducerNote::Kind::notReady);
  // Either a hosted client or a signed-in account is enough to let the hosted brain start.
  if (brain == Brain::hosted && !hostedClient_ && (!agents_ || !agents_->signedIn()))
    return ProducerNote(ProducerNote::Kind::signedOut, Brain::hosted);
  return std::nullopt;
}

// A turn.

void ProducerData::startTurn(QString prompt, QString key, std::shared_ptr<OpenEpisode> about,
                             std::optional<ProducerJob> job) {
  // Read once and passed along, so the whole turn keeps its brain even if the choice changes
  // meanwhile.
  const Brain brain = this->brain();
  if (const auto note = missing(brain)) {
    append(*note, key);
    save(key);
    return;
  }
  // The id stands for this turn. Callbacks and runTurn compare it with turnID_ before they touch
  // the thread, which keeps late results of an ended turn out of the next one.
  const QUuid id = QUuid::createUuid();
  const auto start = std::chrono::steady_clock::now();
  turnID_ = id;
  replying_ = false;
  setStep(QString::fromUtf8(TurnTexts::thinking));
  setWorking(key);

  // The callbacks below can be called after this object is gone; the QPointer turns null then,
  // where a plain this would dangle.
  QPointer<ProducerData> self(this);
  ToolsAsked asked;
  asked.episode = about;
  asked.library = library_;
  asked.words = brain == Brain::builtIn ? 600 : 2500;
  asked.reference = coverReference_;
  asked.searches = brain != Brain::builtIn;
  // A change card closes the reply being written, so text that follows it starts a new reply below
  // the card.
  asked.made = [self, id, key](ProducerChange change) {
    if (!self || self->turnID_ != id) return;
    self->append(std::move(change), key);
    self->replying_ = false;
  };
  // Ideas go to the studio's setup and not into the thread; they are dropped when the router has
  // no StudioSetup.
  asked.offer = [self](QStringList ideas) {
    if (!self || !self->router_) return;
    if (auto* setup = qobject_cast<StudioSetup*>(self->router_->setup())) {
      for (auto& idea : ideas) idea = idea.trimmed();
      setup->offer(ideas);
    }
  };
  Producer::ProducerTools tools = catalogue_ ? catalogue_(asked) : Producer::ProducerTools();

  const QString final = Producer::Instructions::place(place()) + QStringLiteral("\n\n") + prompt;
  Events::producerStarted(usageName(brain), jobName(job));
  if (desk_)
    desk_->addEnding(this, [self]() -> QCoro::Task<> {
      if (self) self->stop();
      co_return;
    });
  // Has to be new before runTurn starts, because runTurn copies it first thing and run waits on
  // the same one.
  ended_ = Producer::Promise<bool>();
  runTurn(id, final, key, std::move(about), job, brain, std::move(tools), start);
}

// Reads the brain's events until the stream ends and folds them in through take. Every way out
// sets the promise, otherwise run would wait forever. After each wait the object may be gone or
// the turn replaced, so both are checked before self is used.
QCoro::Task<> ProducerData::runTurn(QUuid id, QString prompt, QString key, std::shared_ptr<OpenEpisode> about,
                                    std::optional<ProducerJob> job, Brain brain, Producer::ProducerTools tools,
                                    std::chrono::steady_clock::time_point start) {
  QPointer<ProducerData> self(this);
  const Producer::Promise<bool> ended = *ended_;
  // Named, not a temporary inside the co_await (g++ 12 destroys such temporaries twice).
  TurnStart asked{brain, prompt, key, job, std::move(about), std::move(tools)};
  AgentStream stream = co_await events(std::move(asked));
  if (!self || self->turnID_ != id) {
    ended.set(true);
    co_return;
  }
  // Gives stop a handle to this stream; until now there was none, and the id check above covers a
  // stop during that time.
  self->turn_ = stream.stopper();
  std::optional<QString> reason;
  while (auto event = co_await stream.next()) {
    // A stopped or superseded turn: whatever the brain still says is dropped.
    if (!self || self->turnID_ != id) {
      ended.set(true);
      co_return;
    }
    // Keeps the code for the usage event after the loop; take adds the note the person sees.
    if (event->kind == AgentEvent::Kind::finished && event->failure) reason = reasonOf(*event->failure);
    self->take(*event, key, brain);
  }
  // Whole seconds, rounded down: a turn of 2.9 seconds counts as 2.
  const auto seconds = std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
  if (reason)
    Events::producerFailed(usageName(brain), jobName(job), *reason);
  else
    Events::producerFinished(usageName(brain), jobName(job), seconds);
  // finish comes before the promise, so a caller waking from run finds working_ cleared and can
  // start its next turn.
  if (self && self->turnID_ == id) self->finish(key);
  ended.set(true);
}

// Shared ending of completed and stopped turns. The turn's handles are cleared before setWorking
// sends its signal, so a listener that reacts to it doesn't meet the old turn's state.
void ProducerData::finish(const QString& key) {
  job_.reset();
  process_ = nullptr;
  activeOstrelSession_.reset();
  activeHostedChat_.reset();
  turn_.reset();
  replying_ = false;
  if (desk_) desk_->removeEnding(this);
  // Removes the outer white space that streaming left on the last reply, as in “Done.\n”, before
  // the thread is saved.
  if (ProducerThread* thread = this->thread(key); thread && !thread->items.empty()) {
    if (auto* reply = std::get_if<ProducerItem::Reply>(&thread->items.back().kind)) {
      const std::string trimmed = QString::fromStdString(reply->text).trimmed().toStdString();
      if (trimmed != reply->text) {
        reply->text = trimmed;
        if (key == shownKey()) Q_EMIT replyGrew();
      }
    }
  }
  setWorking(std::nullopt);
  save(key);
}

// Events into the thread.

void ProducerData::take(const AgentEvent& event, const QString& key, Brain brain) {
  ProducerThread* thread = this->thread(key);
  switch (event.kind) {
    case AgentEvent::Kind::started: {
      const std::string id = event.text.toStdString();
      // With the ostrel engine present, Claude Code and Codex share one session id in the thread,
      // which stop also needs. Without it each brain has its own field, and for Claude Code it is
      // enough to mark that the session has begun.
      if (agents_ && agents_->ostrel() && (brain == Brain::claudeCode || brain == Brain::codex)) {
        if (thread) thread->ostrel = id;
        activeOstrelSession_ = event.text;
      } else if (thread) {
        if (brain == Brain::claudeCode) thread->claudeBegan = true;
        if (brain == Brain::codex) thread->codex = id;
        if (brain == Brain::hosted) thread->hostedChat = id;
      }
      break;
    }
    case AgentEvent::Kind::text:
      write(event.text, key);
      break;
    case AgentEvent::Kind::tool:
      setStep(stepFor(event.text));
      // Text after a tool call becomes a new reply instead of growing the one before it.
      replying_ = false;
      break;
    case AgentEvent::Kind::finished:
      if (event.failure) append(note(*event.failure, key, brain), key);
      break;
    case AgentEvent::Kind::paragraph:
      replying_ = false;
      break;
  }
}

void ProducerData::write(const QString& text, const QString& key) {
  ProducerThread* thread = this->thread(key);
  // Text joins the last reply while replying_ holds and that item is still a reply. A leading tag
  // may arrive in pieces, so a reply opening with a bracket is checked again each time: “[” and
  // then “Producer] Hi” become “Hi”.
  if (replying_ && thread && !thread->items.empty()) {
    if (auto* reply = std::get_if<ProducerItem::Reply>(&thread->items.back().kind)) {
      // Only a text that opens with "[" can hold a tag; any other grows in place.
      if (!reply->text.empty() && reply->text.front() != '[')
        reply->text += text.toStdString();
      else
        reply->text = untagged(QString::fromStdString(reply->text) + text).toStdString();
      if (key == shownKey()) Q_EMIT replyGrew();
      return;
    }
  }
  const QString kept = untagged(dropLeadingSpace(text));
  // Nothing but white space or a tag: no empty reply is added, and the next piece is treated as a
  // beginning again.
  if (kept.isEmpty()) return;
  append(ProducerItem::Reply{kept.toStdString()}, key);
  replying_ = true;
}

QString ProducerData::untagged(const QString& text) {
  if (!text.startsWith(u'[') || text.size() < 2) return text;
  // The character after the bracket, whole even when it is a surrogate pair.
  const char32_t first = text.at(1).isHighSurrogate() && text.size() > 2
                             ? QChar::surrogateToUcs4(text.at(1), text.at(2))
                             : char32_t(text.at(1).unicode());
  // A tag starts with a letter, so a citation such as “[1]” stays in the text.
  if (!QChar::isLetter(first)) return text;
  const qsizetype close = text.indexOf(u']');
  // Not closed yet: the text stays as it is, and write tries again when more arrives.
  if (close < 0) return text;
  // A line break before the closing bracket means ordinary text, which is kept whole.
  if (QStringView(text).left(close).contains(u'\n')) return text;
  return dropLeadingSpace(text.mid(close + 1));
}

QString ProducerData::stepFor(const QString& tool) {
  const QByteArray name = tool.toUtf8();
  for (const auto& step : TurnTexts::steps)
    if (name == step.tool) return QString::fromUtf8(step.line);
  return QString::fromUtf8(TurnTexts::working);
}

// Chooses the note for a failure and also drops state that caused it: the built-in model's
// transcript for this key when it grew too long, and the Claude Code session when the program no
// longer knows it. Calling it just for the wording would therefore have side effects.
ProducerNote ProducerData::note(const AgentFailure& failure, const QString& key, Brain brain) {
  switch (failure.kind) {
    case AgentFailure::Kind::missing: return ProducerNote(ProducerNote::Kind::missing, brain);
    case AgentFailure::Kind::signedOut: return ProducerNote(ProducerNote::Kind::signedOut, brain);
    case AgentFailure::Kind::limit: return ProducerNote(ProducerNote::Kind::limit, brain);
    case AgentFailure::Kind::unreachable: return ProducerNote(ProducerNote::Kind::unreachable, brain);
    case AgentFailure::Kind::other: break;
  }
  if (brain == Brain::builtIn && failure.text == Producer::LocalModel::tooLong()) {
    builtInTranscripts_.erase(key);
    return ProducerNote(ProducerNote::Kind::tooLong);
  }
  if (brain == Brain::claudeCode &&
      failure.text.contains(QString::fromUtf8(TurnTexts::noConversation), Qt::CaseInsensitive)) {
    if (ProducerThread* thread = this->thread(key)) {
      thread->claude.reset();
      thread->claudeBegan = false;
    }
  }
  return ProducerNote(ProducerNote::Kind::failed, brain);
}

void ProducerData::setWorking(std::optional<QString> working) {
  // No signal without a change, so listeners don't redo work for the same value.
  if (working_ == working) return;
  working_ = std::move(working);
  Q_EMIT workingChanged();
}

void ProducerData::setStep(QString step) {
  if (step_ == step) return;
  step_ = std::move(step);
  Q_EMIT stepChanged();
}

}  // namespace Corvane
