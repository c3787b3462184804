/*
 * Turns where the person is, meaning the route, its tabs and the shown episode, into three kinds
 * of text: a place line, a short context line and a list of suggested requests. Each of the three
 * first settles the routes outside an episode, then goes on to the episode's stage. The plan stage
 * depends on what has been researched and written, so its context and suggestions come from
 * helpers that accept a missing episode. Nothing is stored or changed here.
 */
#include "ProducerPlace.hpp"

#include "ClockText.hpp"
#include "ProducerTexts.hpp"

#include "VezuveVor/document/Episode.hpp"

#include <algorithm>
#include <set>

namespace Corvane {

namespace {

namespace T = PlaceTexts;
using Kind = Route::Kind;

QString text(const char* literal) { return QString::fromUtf8(literal); }

// "Plan", "Record"... as the stage's case name with a capital.
QString caseName(EpisodeStage stage) {
  static const char* const names[] = {"Plan", "Record", "Edit", "Mix", "Package", "Clips", "Publish"};
  // The stage's enum value is the index, so the names must stay in the order EpisodeStage declares
  // its stages.
  return text(names[static_cast<int>(stage)]);
}

bool anyPartFilled(const VezuveVor::Episode* episode) {
  if (!episode) return false;
  for (const auto& part : episode->rundown.parts)
    if (!part.isBlank()) return true;
  return false;
}

// Folds "no episode" and "no research yet" into one null. The pointer leads into the episode and
// is valid only as long as its research is.
const VezuveVor::Research* research(const VezuveVor::Episode* episode) {
  return episode && episode->research ? &*episode->research : nullptr;
}

QString planContext(const ProducerPlace& at) {
  const auto* found = research(at.episode);
  if (at.planTab == PlanTab::script) {
    // This check also rules out a null episode, which the lines below dereference.
    if (!anyPartFilled(at.episode)) return text(T::nothingWritten);
    // Counts every part, blank ones too: a rundown of five parts with one filled says 5.
    const QString segments = text(T::segments).arg(at.episode->rundown.parts.size());
    if (!found) return text(T::scriptLead) + segments;
    std::set<std::int64_t> numbers;
    for (const auto& finding : found->sources) numbers.insert(finding.number);
    qsizetype cited = 0;
    // A citation counts only when its number belongs to a finding of the research. With findings
    // 1, 2 and 3 and citations 1, 3 and 7, the line says 2.
    for (const std::int64_t n : at.episode->rundown.citations()) cited += numbers.contains(n) ? 1 : 0;
    return text(T::scriptLead) + segments + QStringLiteral(", ") + text(T::citesSources).arg(cited);
  }
  // Two different figures: findings are the entries in `sources`, while the number of sources
  // comes from `read`.
  if (found && !found->isBlank())
    return text(T::researchLead) + text(T::findings).arg(found->sources.size()) + QStringLiteral(", ") +
           text(T::sources).arg(found->read);
  return text(T::nothingResearched);
}

QStringList planSuggestions(const ProducerPlace& at) {
  const auto* found = research(at.episode);
  if (at.planTab == PlanTab::script) {
    // Written text comes first, even without research; the length to fit is then 30 minutes
    // instead of the brief's.
    if (anyPartFilled(at.episode))
      return {text(T::tighten), text(T::counterpoint), text(T::fit).arg(found ? found->brief.minutes : 30)};
    if (!found) return {text(T::whatAbout)};
    return {text(T::writeScript)};
  }
  // Blank research counts as none on this tab, whereas the script tab offers to write a script as
  // soon as a research record exists.
  if (!found || found->isBlank()) return {text(T::whatAbout)};
  return {text(T::counterexample), text(T::whichNumber), text(T::writeScript)};
}

}  // namespace

QString ProducerPlace::place() const {
  switch (route.kind) {
    case Kind::welcome:
    case Kind::home:
    case Kind::soundCheck:
      return text(T::studioHome);
    case Kind::newEpisode:
      return text(T::newEpisode);
    case Kind::postingPlan:
      return text(T::postingPlan);
    case Kind::brandKit:
      return text(T::brandKit);
    case Kind::settings:
      return text(T::settings);
    case Kind::episode:
      break;
  }
  // A missing episode and an empty title both read as untitled, so the place line is complete even
  // before an episode is there.
  const QString title =
      episode && !episode->title.empty() ? QString::fromStdString(episode->title) : text(T::untitled);
  // Stays empty outside the plan and clips stages, so the sentence then ends at the closing quote.
  QString tab;
  if (route.stage == EpisodeStage::plan) tab = text(planTab == PlanTab::script ? T::onScript : T::onResearch);
  if (route.stage == EpisodeStage::clips) tab = text(clipsTab == ClipsTab::scene ? T::onScene : T::onMoments);
  return text(T::stageOpen) + caseName(route.stage) + text(T::stageOfEpisode) + title + text(T::quoteClose) + tab;
}

QString ProducerPlace::context() const {
  switch (route.kind) {
    case Kind::welcome:
    case Kind::home:
    case Kind::soundCheck:
      return text(T::studio);
    case Kind::newEpisode:
      return text(T::newEpisodeContext);
    case Kind::postingPlan:
      return text(T::postingPlanContext);
    case Kind::brandKit:
      return text(T::brandKitContext);
    case Kind::settings:
      return text(T::settings);
    case Kind::episode:
      break;
  }
  // Unlike place(), which falls back to untitled, the context is empty without an episode; the
  // lines below rely on this and read the title unchecked.
  if (!episode) return {};
  if (route.stage == EpisodeStage::plan) return planContext(*this);
  // The scene tab shows the length of its transcript rather than the title, so it has to be
  // handled before the title is looked at.
  if (route.stage == EpisodeStage::clips && clipsTab == ClipsTab::scene)
    return text(T::sceneFrom) + clockText(length) + text(T::transcript);
  if (!episode->title.empty())
    return title(route.stage) + text(T::dot) + QString::fromStdString(episode->title);
  return title(route.stage) + text(T::untitledEpisode);
}

QStringList ProducerPlace::suggestions() const {
  switch (route.kind) {
    case Kind::welcome:
    case Kind::home:
    case Kind::soundCheck:
      return {text(T::whichEpisodes)};
    case Kind::newEpisode:
      // Topics from the episodes there are: the last ten at most, and none before the first.
      if (episodes <= 0) return {text(T::firstTopics)};
      if (episodes == 1) return {text(T::suggestTopicsOne)};
      // With 4 episodes the text says 4, with 25 it says 10. One episode has its own wording
      // above, so the number here is at least 2.
      return {text(T::suggestTopics).arg(std::min<std::int64_t>(episodes, 10))};
    case Kind::postingPlan:
      return {text(T::skipWeekends), text(T::samePlan), text(T::stopAfter)};
    case Kind::brandKit:
      return {text(T::addGuest), text(T::warmerKit)};
    case Kind::settings:
      return {text(T::whichAgent), text(T::whatLeaves)};
    case Kind::episode:
      break;
  }
  // Only the plan stage looks at the episode; the other stages give fixed lists, with clips
  // choosing between two by its tab.
  switch (route.stage) {
    case EpisodeStage::plan:
      return planSuggestions(*this);
    case EpisodeStage::record:
      return {text(T::soFar)};
    case EpisodeStage::edit:
      return {text(T::fillers), text(T::pauses), text(T::marked)};
    case EpisodeStage::mix:
      return {text(T::warmer), text(T::tune), text(T::howLoud)};
    case EpisodeStage::package:
      return {text(T::shorterDescription), text(T::youTubeTitle), text(T::turkishNotes)};
    case EpisodeStage::clips:
      if (clipsTab == ClipsTab::scene) return {text(T::fifteen), text(T::funnierHook), text(T::forShorts)};
      return {text(T::funny), text(T::shorterHooks), text(T::whichFirst)};
    case EpisodeStage::publish:
      return {text(T::publishNow), text(T::youTubeDescription), text(T::captionsLook)};
  }
  // Reached only when the route or stage holds a value outside its cases, as every case above
  // returns or leads into the stage switch.
  return {};
}

}  // namespace Corvane
