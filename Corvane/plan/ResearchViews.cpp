// What the research tab's views read of the research model and the calls they make on it.
#include "PlanStageTexts.hpp"
#include "ResearchData.hpp"
#include "ResearchNotes.hpp"

#include "OpenEpisode.hpp"
#include "ProducerData.hpp"
#include "StudioSetup.hpp"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace Corvane {

using VezuveVor::Finding;

// With no producer set the answer is false, since && stops before producer_ is dereferenced.
// episode_ gets no such test, here or in the views below that read the episode, so it has to be
// set before they are called.
bool ResearchData::researching() const { return producer_ && producer_->runs(ProducerJob::research, *episode_); }

bool ResearchData::hosted() const { return producer_ && producer_->brain() == Brain::hosted; }

// A missing producer counts as free, while the two tests above answer false without one.
bool ResearchData::isFree() const { return !producer_ || !producer_->working(); }

// Two gaps end in the same empty list: no setup_ at all, or a setup whose show() holds nothing.
QStringList ResearchData::ideas() const {
  const auto show = setup_ ? setup_->show() : std::nullopt;
  return show ? show->ideas : QStringList();
}

// Dig is tested before script, so its line wins if both run. A plain research run gives no strip;
// that state is told by researching().
QString ResearchData::strip() const {
  if (!producer_) return {};
  if (producer_->runs(ProducerJob::dig, *episode_)) return PlanStageTexts::local(PlanStageTexts::readingMore);
  if (producer_->runs(ProducerJob::script, *episode_)) return PlanStageTexts::local(PlanStageTexts::writingOutline);
  return {};
}

// A record that exists but is blank counts as no findings. angle() and why() test only that a
// record exists, so they still read a blank one.
bool ResearchData::hasFindings() const {
  const auto& research = episode_->episode().research;
  return research && !research->isBlank();
}

QString ResearchData::tag() const {
  if (!hasFindings()) return {};
  // hasFindings() is true only when the record is present, so it needs no second test here. Each
  // arg() fills the lowest-numbered marker left: the read count goes in first, the used count
  // second.
  return PlanStageTexts::local(PlanStageTexts::readUsed)
      .arg(episode_->episode().research->read)
      .arg(qsizetype(used().size()));
}

QString ResearchData::angle() const {
  const auto& research = episode_->episode().research;
  return research ? PlanStageTexts::plain(research->angle) : QString();
}

QString ResearchData::why() const {
  const auto& research = episode_->episode().research;
  return research ? PlanStageTexts::plain(research->why) : QString();
}

QString ResearchData::kindLabel(Finding::Kind kind) {
  namespace T = PlanStageTexts;
  // There is no default case, so a compiler that warns about unhandled enumerators can point at a
  // kind added later. A value that matches no case leaves the switch and gives an empty label.
  switch (kind) {
    case Finding::Kind::report:
      return PlanStageTexts::local(T::kindReport);
    case Finding::Kind::paper:
      return PlanStageTexts::local(T::kindPaper);
    case Finding::Kind::news:
      return PlanStageTexts::local(T::kindNews);
    case Finding::Kind::article:
      return PlanStageTexts::local(T::kindArticle);
    case Finding::Kind::analysis:
      return PlanStageTexts::local(T::kindAnalysis);
    case Finding::Kind::book:
      return PlanStageTexts::local(T::kindBook);
    case Finding::Kind::data:
      return PlanStageTexts::local(T::kindData);
    case Finding::Kind::interview:
      return PlanStageTexts::local(T::kindInterview);
    case Finding::Kind::note:
      return PlanStageTexts::local(T::kindNote);
  }
  return {};
}

QVariantList ResearchData::findings() const {
  QVariantList rows;
  const auto& research = episode_->episode().research;
  if (!research) return rows;
  // Taken once before the loop, so that all rows are marked against the same set of cited numbers.
  const auto cited = used();
  for (const Finding& finding : research->sources) {
    // A finding that came from a note is marked as opening whatever its url holds; one without a
    // note needs a web address. A missing year becomes an empty text instead of a 0 in the row.
    const bool note = !finding.note.empty();
    rows.push_back(QVariantMap{{u"number"_s, qint64(finding.number)},
                               {u"title"_s, PlanStageTexts::plain(finding.title)},
                               {u"outlet"_s, PlanStageTexts::plain(finding.outlet)},
                               {u"year"_s, finding.year ? QString::number(*finding.year) : QString()},
                               {u"quote"_s, PlanStageTexts::plain(finding.quote)},
                               {u"kind"_s, kindLabel(finding.kind)},
                               {u"used"_s, cited.contains(finding.number)},
                               {u"opens"_s, note || VezuveVor::Research::isWebAddress(finding.url)}});
  }
  return rows;
}

QVariantList ResearchData::conflicts() const {
  QVariantList rows;
  if (const auto& research = episode_->episode().research)
    for (const auto& conflict : research->conflicts)
      rows.push_back(QVariantMap{{u"title"_s, PlanStageTexts::plain(conflict.title)},
                                 {u"detail"_s, PlanStageTexts::plain(conflict.detail)}});
  return rows;
}

QVariantList ResearchData::questions() const {
  QVariantList rows;
  // Without a research record the loop is skipped and the list stays empty, so a reader needs no
  // separate case for it.
  if (const auto& research = episode_->episode().research)
    for (const auto& question : research->questions)
      rows.push_back(QVariantMap{{u"title"_s, PlanStageTexts::plain(question.title)},
                                 {u"detail"_s, PlanStageTexts::plain(question.detail)},
                                 {u"answered"_s, question.answered}});
  return rows;
}

QVariantMap ResearchData::texts() {
  namespace T = PlanStageTexts;
  QVariantMap out;
  // The keys are what a reader of the map looks the words up by, so renaming one here breaks that
  // lookup without a compile error. They are read as Latin-1 and should stay plain ASCII.
  const std::pair<const char*, const char*> all[] = {
      {"findings", T::findings},   {"theAngle", T::theAngle},
      {"disagree", T::disagree},   {"openQuestions", T::openQuestions},
      {"answered", T::answered},   {"open", T::open},
      {"digDeeper", T::digDeeper}, {"writeTheScript", T::writeTheScript},
  };
  for (const auto& [key, words] : all) out.insert(QString::fromLatin1(key), PlanStageTexts::local(words));
  return out;
}

QString ResearchData::noteKinds() { return ResearchNotes::nameFilter(); }

// The first source with the number decides: its open() result is returned and a later source with
// the same number isn't tried. An unknown number or a missing record gives false.
bool ResearchData::openFinding(int number) {
  const auto& research = episode_->episode().research;
  if (!research) return false;
  for (const Finding& finding : research->sources)
    if (finding.number == number) return open(finding);
  return false;
}

// Returns without waiting for the task to finish. The empty continuation drops the outcome, so
// whatever start() has to report must reach the views another way; `this` as context ties the
// continuation to the life of this object. digDeeper() and writeTheScript() work alike.
void ResearchData::begin() {
  QCoro::connect(start(), this, [] {});
}
void ResearchData::digDeeper() {
  QCoro::connect(dig(), this, [] {});
}
void ResearchData::writeTheScript() {
  QCoro::connect(writeScript(), this, [] {});
}

}  // namespace Corvane
