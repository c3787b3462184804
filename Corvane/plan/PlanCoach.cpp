// The coach of the plan model: the rewrite in the host's voice and the rehearsal of one part,
// both through the research model's Producer.
#include "PlanData.hpp"
#include "PlanRequest.hpp"
#include "PlanStageTexts.hpp"

#include "OpenEpisode.hpp"
#include "ProducerData.hpp"

#include "StudioAudio/dictation/Dictation.hpp"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>

namespace Corvane {

using VezuveVor::Part;

// May be null, so callers check it before use.
ProducerData* PlanData::producer() const { return research_->producer(); }

// A missing Producer counts as free; callers that need one test for it themselves.
bool PlanData::isFree() const {
  const bool quiet = rehearsal_->phase() == Rehearsal::Phase::off;
  const ProducerData* producer = this->producer();
  return quiet && (!producer || !producer->working());
}

bool PlanData::canRewrite() const {
  const auto& stored = rundown().parts;
  return isFree() && std::any_of(stored.begin(), stored.end(), [](const Part& p) { return !p.isBlank(); });
}

// Commits pending edits first, then runs the Producer and judges the outcome by comparing the
// parts before and after. The view turns to the script only if something changed.
QCoro::Task<> PlanData::rewrite() {
  QPointer<ProducerData> producer = this->producer();
  if (!producer || !canRewrite()) co_return;
  commit(true);
  producer->setOpen(true);
  if (!research_->searches()) {
    producer->say(ProducerNote(ProducerNote::Kind::rewriteNeedsAgent), *episode_);
    co_return;
  }
  // The model may be destroyed while the run is awaited, so this pointer is tested before any
  // member is touched again; the shared pointer below keeps the episode alive for the run.
  QPointer<PlanData> self(this);
  const std::shared_ptr<OpenEpisode> episode = episode_;
  // A copy, not a reference: a reference would follow the changes and the comparison below would
  // always find them equal.
  const auto before = rundown().parts;
  const QString prompt = QString::fromUtf8(PlanStageTexts::rewritePrompt);
  const std::optional<QString> asked = QCoreApplication::translate("Corvane", PlanStageTexts::rewriteAsked);
  (void)co_await producer->run(ProducerJob::rewrite, prompt, asked, episode);
  if (!self) co_return;
  if (rundown().parts == before) {
    // The Producer is tested again because it too may have gone during the wait.
    if (producer) producer->say(ProducerNote(ProducerNote::Kind::rewriteUnfinished), *episode_);
    co_return;
  }
  setMode(PromptMode::script);
}

QCoro::Task<> PlanData::rehearse() {
  if (rehearsal_->phase() != Rehearsal::Phase::off) co_return;
  commit(true);
  // Remembered before the wait, so that rehearsed() finds the part that was on screen at the start
  // even if the selection moves. It is cleared again if the recording does not start.
  rehearsing_ = part().id;
  QPointer<PlanData> self(this);
  const bool started = co_await rehearsal_->start();
  if (!self || started) co_return;
  rehearsing_.reset();
  if (ProducerData* producer = this->producer()) {
    producer->setOpen(true);
    producer->say(ProducerNote(ProducerNote::Kind::rehearsalNoMicrophone), *episode_);
  }
}

QCoro::Task<> PlanData::rehearsed() {
  const auto shown = parts();
  const auto find = [&](const EntityID& id) {
    return std::find_if(shown.begin(), shown.end(), [&](const Part& p) { return p.id == id; });
  };
  // The part remembered at the start comes first, then the selected one, then the first in the
  // list, which must therefore not be empty.
  auto at = rehearsing_ ? find(*rehearsing_) : shown.end();
  if (at == shown.end()) at = find(selected_);
  if (at == shown.end()) at = shown.begin();
  // The part is copied and its number, counted from 1, is fixed before the wait, so later edits to
  // the plan do not alter what this rehearsal reports.
  const Part rehearsed = *at;
  const std::int64_t number = std::int64_t(at - shown.begin()) + 1;
  rehearsing_.reset();

  QPointer<PlanData> self(this);
  const std::string spoken = language(rehearsed);
  const auto heard = co_await rehearsal_->done(spoken);
  if (!self || !heard) co_return;
  QPointer<ProducerData> producer = this->producer();
  if (!producer) co_return;

  const auto& reading = heard->reading;
  const QString key = QString::fromStdString(episode_->episode().id.value);
  producer->load(key);
  producer->append(ProducerRehearsal{rehearsed.title, number, reading.length, reading.wordsPerMinute(), reading.crutch,
                                     reading.crutchCount},
                   key);
  producer->save(key);
  producer->setOpen(true);
  // The reading is already saved by now; silence or a busy Producer only skips the follow-up
  // answer.
  if (heard->said.empty() || producer->working()) co_return;
  const std::int64_t planned = rehearsed.scriptWords() * wordFrames;
  const QString prompt = QString::fromStdString(PlanRequest::rehearsal(rehearsed, number, *heard, planned));
  const std::shared_ptr<OpenEpisode> episode = episode_;
  (void)co_await producer->run(ProducerJob::rehearsal, prompt, std::nullopt, episode);
}

// Tries the part's own words first, then the system locale, then a fixed fallback. Only the
// language is taken from the locale, so British English gives "en".
std::string PlanData::language(const Part& part) {
  std::string text = part.title + '\n' + part.note + '\n' + part.script;
  for (const auto& point : part.points) text += '\n' + point.text;
  if (auto found = StudioAudio::Dictation::language(text)) return *found;
  const QLocale locale;
  if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage) {
    const QString code = QLocale::languageToCode(locale.language());
    if (!code.isEmpty()) return code.toStdString();
  }
  return PlanStageTexts::fallbackLanguage;
}

}  // namespace Corvane
