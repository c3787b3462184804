/*
 * Runs the research side of an episode: it fills the request form, keeps chosen files as notes,
 * and starts the Producer's research, dig and script turns. The episode holds the stored record,
 * the form a working copy of the request; edits go to both, and followBrief() brings the form back
 * in line when the episode's history moves. The turns are coroutines that store or snapshot what
 * they need, wait for the Producer, and then judge success by what the episode holds, not by the
 * result of the run. Failures show as a problem sentence or a Producer note.
 */
#include "ResearchData.hpp"

#include "Change.hpp"
#include "OpenEpisode.hpp"
#include "PlanStageTexts.hpp"
#include "PlanTexts.hpp"
#include "ProducerData.hpp"
#include "ResearchNotes.hpp"
#include "ResearchRequest.hpp"
#include "StudioSetup.hpp"

#include "VezuveVor/base/Blank.hpp"
#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/base/Folder.hpp"
#include "VezuveVor/document/Edit.hpp"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <fcntl.h>
#include <sys/stat.h>

namespace Corvane {

namespace {

// The request an episode starts with: its research's, else its title with the standard brief.
// The episode's own request, else one titled after it in the format of its show.
ResearchAsk askOf(const OpenEpisode& open, const StudioSetup* setup) {
  const VezuveVor::Episode& episode = open.episode();
  ResearchAsk ask;
  if (!episode.research) {
    ask.topic = QString::fromStdString(episode.title);
    // dirName() is the last component of the package's path: /shows/talk-1 gives "talk-1", and the
    // setup is asked for the format under that name. Without a setup the format of a new request
    // stays.
    const QString folder = QDir(QString::fromStdString(open.package().url.string())).dirName();
    if (setup) ask.format = setup->researchFormat(folder);
    return ask;
  }
  return ResearchAsk::of(episode.research->topic, episode.research->brief);
}

}  // namespace

ResearchData::ResearchData(std::shared_ptr<OpenEpisode> episode, StudioSetup* setup, ProducerData* producer,
                           QObject* parent)
    : ResearchFormData(parent),
      episode_(std::move(episode)),
      setup_(setup),
      producer_(producer),
      opener_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
  // The form is filled before the signals are connected, so followBrief() starts from a request
  // that already matches the episode.
  setAsk(askOf(*episode_, setup));
  connect(episode_.get(), &OpenEpisode::historyChanged, this, &ResearchData::researchChanged);
  // The same signal has two receivers: one tells the views to read again, this one brings the
  // form's kept notes in line with the brief.
  connect(episode_.get(), &OpenEpisode::historyChanged, this, &ResearchData::followBrief);
  if (setup) connect(setup, &ShowStore::showsChanged, this, &ResearchData::ideasChanged);
  if (producer) {
    connect(producer, &ProducerData::workingChanged, this, &ResearchData::producerChanged);
    connect(producer, &PaletteProducer::changed, this, &ResearchData::producerChanged);
  }
}

ResearchData::~ResearchData() = default;

StudioSetup* ResearchData::setup() const { return setup_; }

ProducerData* ResearchData::producer() const { return producer_; }

bool ResearchData::searches() const { return !producer_ || producer_->brain() != Brain::builtIn; }

void ResearchData::setProblem(QString problem) {
  // An unchanged sentence emits nothing. Passing an empty one clears the problem, as the turns do
  // before they start.
  if (problem_ == problem) return;
  problem_ = std::move(problem);
  Q_EMIT problemChanged();
}

std::set<std::int64_t> ResearchData::used() const {
  const auto& episode = episode_->episode();
  std::set<std::int64_t> found;
  if (!episode.research) return found;
  // Keeps the numbers found on both sides: sources 1, 2, 3 and a plan citing 2 and 5 give {2}. A
  // citation without a finding is dropped.
  const auto cited = episode.rundown.citations();
  for (const auto& finding : episode.research->sources)
    if (cited.contains(finding.number)) found.insert(finding.number);
  return found;
}

void ResearchData::addFiles(const QList<QUrl>& files) {
  QList<QUrl> fresh;
  // Skips files kept earlier and repeats within this choice, so one file is not copied twice under
  // two names.
  for (const QUrl& file : files)
    if (!keptFrom_.contains(file) && !fresh.contains(file)) fresh.append(file);
  if (fresh.isEmpty()) return;
  const auto copied = ResearchNotes::add(fresh, episode_->package());
  if (!copied) {
    setProblem(PlanStageTexts::local(PlanTexts::notesNotCopied));
    return;
  }
  setProblem({});
  // Remembered after the copy has succeeded; marked earlier, a file whose copy failed could not be
  // chosen again.
  for (const QUrl& file : fresh) keptFrom_.insert(file);
  keep(ask().with([&](ResearchAsk& a) { a.kept.insert(a.kept.end(), copied->begin(), copied->end()); }));
}

void ResearchData::removeFile(int index) {
  // Kept notes come first in the index: with two kept, 0 and 1 are taken off the brief here, while
  // higher or negative indexes go to the base form.
  if (index < 0 || std::size_t(index) >= ask().kept.size()) {
    ResearchFormData::removeFile(index);
    return;
  }
  keep(ask().with([&](ResearchAsk& a) { a.removeAt(index); }));
}

void ResearchData::keep(const ResearchAsk& next) {
  // An episode without research gets the request as it stands, so far without findings.
  const auto& earlier = episode_->episode().research;
  // Works on a copy of the stored record, so findings already there survive a change of notes.
  VezuveVor::Research record = earlier ? *earlier : next.research(next.kept);
  record.brief.notes = next.kept;
  auto& places = record.brief.places;
  // Erasing before adding leaves the notes place in the list at most once, and not at all when no
  // note is kept.
  std::erase(places, ResearchAsk::Place::notes);
  if (!next.kept.empty()) places.push_back(ResearchAsk::Place::notes);
  // The form changes before the episode. If applying the edit signals a history change,
  // followBrief() then finds equal notes and leaves the form alone.
  setAsk(next);
  (void)episode_->apply(VezuveVor::Edit::setResearch(record), Change::research);
}

void ResearchData::followBrief() {
  const auto& research = episode_->episode().research;
  // An episode without research counts as one without notes, so undoing the step that first stored
  // the research empties the kept list too.
  std::vector<VezuveVor::Note> notes = research ? research->brief.notes : std::vector<VezuveVor::Note>{};
  if (notes != ask().kept) setAsk(ask().with([&](ResearchAsk& a) { a.kept = std::move(notes); }));
}

void ResearchData::say(int kind) {
  if (producer_) producer_->say(ProducerNote(ProducerNote::Kind(kind)), *episode_);
}

QCoro::Task<> ResearchData::start() {
  QPointer<ProducerData> producer = producer_;
  // All conditions are checked before anything is copied or stored, so a refused start leaves no
  // trace.
  if (!producer || producer->working() || !searches() || VezuveVor::isBlank(ask().topic.toStdString())) co_return;
  setProblem({});
  // Copying comes first: when it fails, the record and the form are still as they were, and the
  // user can try again.
  const auto copied = ResearchNotes::add(ask().files, episode_->package());
  if (!copied) {
    setProblem(PlanStageTexts::local(PlanTexts::notesNotCopied));
    co_return;
  }
  // Notes kept before stay in the brief beside the new ones: their files are still in the
  // package, and the agent reaches them only through the brief.
  std::vector<VezuveVor::Note> notes = ask().kept;
  notes.insert(notes.end(), copied->begin(), copied->end());
  const VezuveVor::Research record = ask().research(notes);
  // The chosen files are notes from here on. Left in `files`, they would be copied again by the
  // next start. One kept note and two files end as three kept notes and no files.
  setAsk(ask().with([&](ResearchAsk& a) {
    a.files.clear();
    a.kept = notes;
  }));
  (void)episode_->apply(VezuveVor::Edit::setResearch(record), Change::research);

  // The model may be destroyed while the turn runs. The weak pointer shows that before a member is
  // touched, and the shared pointer keeps the episode alive until the turn ends.
  QPointer<ResearchData> self(this);
  const std::shared_ptr<OpenEpisode> episode = episode_;
  const QString prompt = ResearchRequest::research(record);
  const std::optional<QString> asked =
      PlanStageTexts::local(PlanTexts::asked).arg(QString::fromStdString(record.topic));
  (void)co_await producer->run(ProducerJob::research, prompt, asked, episode);
  if (!self) co_return;
  const auto& found = episode_->episode().research;
  if (!found || found->isBlank()) {
    setProblem(PlanStageTexts::local(PlanStageTexts::agentStopped));
    co_return;
  }
  // Uses the topic that was sent, since the form may have been edited during the wait. It is
  // marked as used when it is one of the show's ideas.
  const QString topic = QString::fromStdString(record.topic);
  if (setup_)
    if (const auto show = setup_->show(); show && show->ideas.contains(topic)) setup_->use(topic);
}

QCoro::Task<> ResearchData::dig() {
  QPointer<ProducerData> producer = producer_;
  if (!producer || producer->working()) co_return;
  // Opened before the check below, so that the note about needing the web has a visible place to
  // appear.
  producer->setOpen(true);
  if (!searches()) {
    say(int(ProducerNote::Kind::needsWeb));
    co_return;
  }
  // A copy, not a reference: it must keep the state from before the turn for the comparison
  // afterwards.
  const auto kept = episode_->episode().research;
  QPointer<ResearchData> self(this);
  const std::shared_ptr<OpenEpisode> episode = episode_;
  const QString prompt = QString::fromUtf8(PlanStageTexts::digPrompt);
  const std::optional<QString> asked = PlanStageTexts::local(PlanStageTexts::digDeeper);
  (void)co_await producer->run(ProducerJob::dig, prompt, asked, episode);
  if (!self) co_return;
  if (episode_->episode().research == kept) say(int(ProducerNote::Kind::searchUnfinished));
}

QCoro::Task<> ResearchData::writeScript() {
  QPointer<ProducerData> producer = producer_;
  if (!producer || producer->working()) co_return;
  const auto kept = episode_->episode().rundown;
  QPointer<ResearchData> self(this);
  const std::shared_ptr<OpenEpisode> episode = episode_;
  const QString prompt = ResearchRequest::script(episode_->episode().research);
  const std::optional<QString> asked = PlanStageTexts::local(PlanStageTexts::writeTheScript);
  (void)co_await producer->run(ProducerJob::script, prompt, asked, episode);
  if (!self) co_return;
  if (episode_->episode().rundown == kept) {
    say(int(ProducerNote::Kind::scriptUnfinished));
    co_return;
  }
  // Reached when the rundown differs from the snapshot; the callback is optional.
  if (written_) written_();
}

bool ResearchData::open(const VezuveVor::Finding& finding) {
  static constexpr std::string_view folder = "notes/";
  if (!finding.note.empty()) {
    // The name is cut before the prefix is checked, and substr() throws when it starts past the
    // end. The min() prevents that: a note of "abc" gives an empty name and is then refused for
    // its prefix.
    const std::string_view name = std::string_view(finding.note).substr(std::min(folder.size(), finding.note.size()));
    if (!std::string_view(finding.note).starts_with(folder) || !VezuveVor::isUsableAsName(name)) return false;
    // The note must be a regular file of the package's notes folder, reached beneath it.
    const auto root = VezuveVor::Folder::open(episode_->package().url);
    if (!root) return false;
    const auto notes = root->folder("notes");
    if (!notes) return false;
    // O_NONBLOCK keeps the opening of a pipe from waiting for a writer, and O_NOFOLLOW refuses a
    // link as the last step. The type is then read from the open handle, not from the path.
    const auto handle = notes->openFile(name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    struct stat status {};
    if (!handle || ::fstat(handle->get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    opener_(
        QUrl::fromLocalFile(QString::fromStdString((episode_->package().url / "notes" / std::string(name)).string())));
    return true;
  }
  // Reached by findings without a note. One whose note can't be opened returns false above and
  // does not fall back to its address.
  if (!VezuveVor::Research::isWebAddress(finding.url)) return false;
  opener_(QUrl(QString::fromStdString(finding.url)));
  return true;
}

}  // namespace Corvane

#include "moc_ResearchData.cpp"
