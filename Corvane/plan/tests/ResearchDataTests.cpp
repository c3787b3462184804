// The research model with a Producer whose brains are stand-ins of the test: the request an
// episode starts with, what a research stores and asks, the notes on turns that changed nothing,
// the files of a request, and which sources a finding may open.
#include "PlanTesting.hpp"

#include "PlanStageTexts.hpp"
#include "PlanTexts.hpp"
#include "ResearchRequest.hpp"
#include "StudioSetup.hpp"

#include <QDir>
#include <QFile>

using namespace Corvane;
using namespace Corvane::test;
using namespace Qt::StringLiterals;
using VezuveVor::EntityID;
using VezuveVor::Finding;

namespace {

// Adds to the producer fixture what a research test needs: files to give as notes, and the edit
// that a successful research turn would make. Tests start an action, look at the recorded turn,
// and then end it by hand.
class Researching : public ProducerFixture {
 protected:
  ResearchData& research() { return *plan->research(); }
  // The name may hold a subfolder, which must exist already. The bytes are on disk once the
  // function returns, because `out` closes as it goes out of scope.
  QUrl file(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dir.path()).filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return QUrl::fromLocalFile(path);
  }
  // What set_research leaves: an angle and one finding.
  void found() {
    // The stored record is copied and changed, so its topic and brief, with the notes kept there,
    // survive the edit. An episode without a research record can't be used here.
    auto record = *episode->episode().research;
    record.angle = "Sleep sorts the day";
    record.sources.push_back(Finding{1, "Sleep", "Journal", 2020, "It sorts", Finding::Kind::paper, {}, {}});
    ASSERT_TRUE(episode->apply(VezuveVor::Edit::setResearch(record), Change::research));
  }
};

// Without a stored research record the request takes its topic from the episode's title and the
// rest from defaults. With one, topic, length and guest come from the record.
TEST_F(Researching, TheFirstRequestIsTheEpisodesOwn) {
  open(fresh());
  make(std::nullopt, producer.get());
  EXPECT_EQ(research().ask().topic, u"Dreams"_s);
  EXPECT_EQ(research().ask().format, VezuveVor::Brief::Format::solo);
  EXPECT_EQ(research().ask().minutes, 30);
  EXPECT_TRUE(research().ask().deep);
  EXPECT_EQ(research().ask().places,
            (std::set{ResearchAsk::Place::web, ResearchAsk::Place::papers, ResearchAsk::Place::news}));
  EXPECT_TRUE(research().searches());
  // The producer asks the fixture for its brain again, so the answer of `searches` changes with
  // the same plan still open.
  brain = Brain::builtIn;
  EXPECT_FALSE(research().searches());

  auto start = fresh();
  start.research = VezuveVor::Research{"Do we dream in colour?", VezuveVor::Brief::standard(), {}, {}, 0, {}, {}, {}};
  start.research->brief.minutes = 45;
  start.research->brief.format = VezuveVor::Brief::Format::interview;
  start.research->brief.guest = "Ana";
  // The second `open` uses the same package path. The plan and the episode are let go and pending
  // writes awaited before the folder is removed, or a late write could land in the new package.
  plan.reset();
  episode.reset();
  QCoro::waitFor(OpenEpisode::allWritten());
  QDir(dir.filePath(u"E.corvane"_s)).removeRecursively();
  open(start);
  make(std::nullopt, producer.get());
  EXPECT_EQ(research().ask().topic, u"Do we dream in colour?"_s);
  EXPECT_EQ(research().ask().minutes, 45);
  EXPECT_EQ(research().ask().guest, u"Ana"_s);
}

// Follows a research from a refused blank request, through a turn that brings nothing, to one that
// sets findings, and checks the record, the notes and the undo history on the way.
TEST_F(Researching, StartStoresTheRecordAndRunsTheResearchTurn) {
  open(fresh());
  make(std::nullopt, producer.get());
  ResearchAsk blank = research().ask();
  blank.topic = u"  \n"_s;
  research().setAsk(blank);
  QCoro::waitFor(research().start());
  EXPECT_TRUE(turns.empty()) << "a blank topic starts nothing";
  EXPECT_EQ(research().problem(), QString());

  ResearchAsk ask = research().ask();
  ask.topic = u"Why do we dream?"_s;
  ask.places.insert(ResearchAsk::Place::notes);
  research().setAsk(ask);
  research().addFiles({file(u"Mine.TXT"_s, "Dreams sort the day."), file(u"Paper.pdf"_s, "%PDF")});
  // The helper writes the same bytes to the same path again, so this is the same file given twice:
  // two notes are kept, not three.
  research().addFiles({file(u"Mine.TXT"_s, "Dreams sort the day.")});
  ASSERT_EQ(research().ask().kept.size(), 2u) << "a file already kept is not added again";
  // The task isn't awaited yet, because it can't complete until the test ends the turn. It has
  // already run far enough to store the record and start the turn, which the next checks read.
  auto running = research().start();
  ASSERT_EQ(turns.size(), 1u);
  EXPECT_EQ(turns[0].job, ProducerJob::research);
  const auto& record = *episode->episode().research;
  EXPECT_EQ(record.topic, "Why do we dream?");
  ASSERT_EQ(record.brief.notes.size(), 2u);
  EXPECT_EQ(record.brief.notes[0].name, "Mine.TXT");
  // The name shown keeps its capitals while the stored file's extension is lower-cased.
  EXPECT_TRUE(record.brief.notes[0].file.ends_with(".txt"));
  EXPECT_TRUE(research().ask().files.isEmpty());
  EXPECT_TRUE(turns[0].prompt.endsWith(ResearchRequest::research(record)));
  EXPECT_EQ(steps().size(), 1u) << "the notes kept and the record: one research step";
  EXPECT_FALSE(plan->isFree());
  // Ending the turn without an edit leaves the record with no findings, which is what makes
  // `start` report the problem below.
  endTurn();
  QCoro::waitFor(std::move(running));
  EXPECT_EQ(research().problem(), QString::fromUtf8(PlanStageTexts::agentStopped)) << "the turn left no research";

  // A turn that sets the board leaves no problem.
  auto again = research().start();
  // The edit is made inside `endTurn`, ahead of the finishing event, so the resumed `start` finds
  // the new board.
  endTurn([&] { found(); });
  QCoro::waitFor(std::move(again));
  EXPECT_EQ(research().problem(), QString());
  ASSERT_EQ(episode->episode().research->brief.notes.size(), 2u) << "the notes kept before stay in the brief";
}

// The file named here was never written, so its copy fails. The failure must leave nothing behind:
// no turn, no research record, no kept note and no file in the notes folder.
TEST_F(Researching, FilesThatCantBeCopiedLeaveTheProblem) {
  open(fresh());
  make(std::nullopt, producer.get());
  research().addFiles({QUrl::fromLocalFile(dir.filePath(u"gone.pdf"_s))});
  EXPECT_EQ(research().problem(), QString::fromUtf8(PlanTexts::notesNotCopied));
  EXPECT_TRUE(turns.empty());
  EXPECT_FALSE(episode->episode().research);
  EXPECT_TRUE(research().ask().kept.empty());
  EXPECT_TRUE(QDir(dir.filePath(u"E.corvane/notes"_s)).entryList(QDir::Files).isEmpty());
}

// Notes chosen on the tab are the episode's at once, with no brain needed: in its package and its
// research brief, listed again when the episode opens after a restart; taking one off is a step.
TEST_F(Researching, NotesChosenOnTheTabAreKeptWithTheEpisode) {
  brain = Brain::builtIn;  // a brain that can't research: the notes are kept all the same
  open(fresh());
  make(std::nullopt, producer.get());
  // Puts the notes among the places to search, which the default request leaves out.
  research().togglePlace(int(ResearchAsk::Place::notes));
  research().addFiles({file(u"Sleep.pdf"_s, "%PDF-1.4"), file(u"Dreams.rtf"_s, "{\\rtf1 Dreams}"),
                       file(u"Night.docx"_s, "PK")});
  EXPECT_EQ(research().problem(), QString());
  // Adding files creates the research record by itself, with the request's topic and the notes in
  // its brief. It has no findings yet, so the tab goes on showing the request.
  ASSERT_TRUE(episode->episode().research);
  const auto notes = episode->episode().research->brief.notes;
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].name, "Sleep.pdf");
  EXPECT_TRUE(notes[2].file.starts_with("notes/") && notes[2].file.ends_with(".docx"));
  EXPECT_EQ(QDir(dir.filePath(u"E.corvane/notes"_s)).entryList(QDir::Files).size(), 3);
  EXPECT_EQ(episode->episode().research->topic, "Dreams");
  EXPECT_FALSE(research().hasFindings()) << "the tab still shows the request";
  EXPECT_EQ(research().askFields()[u"files"_s].toStringList(),
            (QStringList{u"Sleep.pdf"_s, u"Dreams.rtf"_s, u"Night.docx"_s}));
  EXPECT_EQ(steps().size(), 1u);

  // After a restart the tab lists them again.
  plan.reset();
  // The package is taken while the episode is still open, since it is needed to open it again.
  // Reading only after all writes have ended makes the check cover what is on disk rather than
  // what was in memory.
  const VezuveVor::EpisodePackage package = episode->package();
  episode.reset();
  QCoro::waitFor(OpenEpisode::allWritten());
  const auto stored = package.read();
  ASSERT_TRUE(stored);
  episode = std::make_shared<OpenEpisode>(package, *stored, OpenEpisode::Transcripts{}, nullptr);
  make(std::nullopt, producer.get());
  EXPECT_EQ(research().askFields()[u"files"_s].toStringList(),
            (QStringList{u"Sleep.pdf"_s, u"Dreams.rtf"_s, u"Night.docx"_s}));

  // Taking one off takes it off the brief; the undo puts it back on the tab.
  research().removeFile(1);
  EXPECT_EQ(episode->episode().research->brief.notes.size(), 2u);
  EXPECT_EQ(research().askFields()[u"files"_s].toStringList(), (QStringList{u"Sleep.pdf"_s, u"Night.docx"_s}));
  episode->undo();
  EXPECT_EQ(research().askFields()[u"files"_s].toStringList(),
            (QStringList{u"Sleep.pdf"_s, u"Dreams.rtf"_s, u"Night.docx"_s}));
}

// The request starts in the format of the episode's show: a show with a co-host researches for two.
TEST_F(Researching, TheFormatFollowsTheShow) {
  QDir(dir.path()).mkpath(u"library"_s);
  StudioSetup setup(dir.filePath(u"library"_s), nullptr);
  setup.add(u"Two of us"_s, StudioSetup::People::cohost);
  open(fresh());
  // The plan is built by hand because `make` passes null where the studio setup belongs.
  plan = std::make_unique<PlanData>(episode, std::nullopt, &setup, producer.get(),
                                    std::make_unique<Rehearsal>(noMicrophone()));
  EXPECT_EQ(research().ask().format, VezuveVor::Brief::Format::cohost);
  setup.add(u"Guests"_s, StudioSetup::People::guests);
  // The show added last has become the current one, so the setup's format moves from co-host to
  // interview.
  EXPECT_EQ(setup.researchFormat(), VezuveVor::Brief::Format::interview) << "the current show";
}

// Each action is run with a turn that edits nothing, to see the note it leaves in the thread, and
// then writing is run once more with a turn that does set a plan.
TEST_F(Researching, DiggingAndWritingSayWhenTheTurnChangedNothing) {
  auto start = fresh();
  start.research = VezuveVor::Research{"Dreams", VezuveVor::Brief::standard(), "Angle", {}, 3, {}, {}, {}};
  open(start);
  make(std::nullopt, producer.get());
  auto digging = research().dig();
  ASSERT_EQ(turns.size(), 1u);
  EXPECT_EQ(turns[0].job, ProducerJob::dig);
  // Only the end of the prompt is compared, so text may stand before it.
  EXPECT_TRUE(turns[0].prompt.endsWith(QString::fromUtf8(PlanStageTexts::digPrompt)));
  EXPECT_TRUE(turns[0].prompt.contains(u"Dig deeper"_s));
  endTurn();
  QCoro::waitFor(std::move(digging));
  EXPECT_EQ(lastNote(), ProducerNote::Kind::searchUnfinished);

  auto writing = research().writeScript();
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_EQ(turns[1].job, ProducerJob::script);
  EXPECT_TRUE(turns[1].prompt.endsWith(ResearchRequest::script(episode->episode().research)));
  endTurn();
  QCoro::waitFor(std::move(writing));
  EXPECT_EQ(lastNote(), ProducerNote::Kind::scriptUnfinished);

  // A plan written from the research shows its first part's script.
  plan->setTab(PlanTab::research);
  auto writes = research().writeScript();
  endTurn([&] {
    ASSERT_TRUE(episode->apply(VezuveVor::Edit::setRundown({{part("p_w", "Written", {}, "Hello.")}}), Change::plan));
  });
  QCoro::waitFor(std::move(writes));
  EXPECT_EQ(plan->tab(), PlanTab::script);
  EXPECT_EQ(plan->selected(), EntityID{"p_w"});
  EXPECT_EQ(plan->mode(), PromptMode::script);

  // On the on-device model digging only says so.
  brain = Brain::builtIn;
  QCoro::waitFor(research().dig());
  // The count is still the three turns from before, one dig and two scripts: this dig added a note
  // to the thread but started no turn.
  EXPECT_EQ(turns.size(), 3u);
  EXPECT_EQ(lastNote(), ProducerNote::Kind::needsWeb);
}

TEST_F(Researching, UsedFindingsAreTheCitedOnesThatExist) {
  // The point's detail cites 2 and 7 while the sources are numbered 1 to 5. The 7 matches no
  // source and is dropped, which leaves just 2.
  auto start = planned({part("p_1", "One", {point("o_1", "A point", "[2] and [7]")})});
  start.research = VezuveVor::Research{"Dreams", VezuveVor::Brief::standard(), "Angle", {}, 3, {}, {}, {}};
  for (int n = 1; n <= 5; ++n)
    start.research->sources.push_back(Finding{n, "F", "O", std::nullopt, "q", Finding::Kind::report, {}, {}});
  open(start);
  make(std::nullopt, producer.get());
  EXPECT_EQ(research().used(), (std::set<std::int64_t>{2}));
}

TEST_F(Researching, AFindingOpensOnlyANoteInsideOrAWebAddress) {
  open(fresh());
  make(std::nullopt, producer.get());
  std::vector<QUrl> opened;
  // The opener collects addresses instead of launching anything, so `opened` shows exactly what
  // would have been opened.
  research().setOpener([&](const QUrl& url) { opened.push_back(url); });
  QDir().mkpath(dir.filePath(u"E.corvane/notes"_s));
  file(u"E.corvane/notes/n_kept.pdf"_s, "%PDF");
  file(u"outside.pdf"_s, "%PDF");
  // The link lies inside the notes folder but leads to a file outside it, so its own path alone
  // doesn't tell where it ends.
  QFile::link(dir.filePath(u"outside.pdf"_s), dir.filePath(u"E.corvane/notes/n_link.pdf"_s));
  const auto finding = [](std::string note, std::string url) {
    return Finding{1, "F", "O", std::nullopt, "q", Finding::Kind::note, std::move(url), std::move(note)};
  };
  EXPECT_TRUE(research().open(finding("notes/n_kept.pdf", "https://example.org/a")));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(dir.filePath(u"E.corvane/notes/n_kept.pdf"_s))) << "the note first";
  // The paths with dots lead to outside.pdf, which exists, so they are refused for where they lead
  // and not for a missing file. The other notes are a link to the outside, a missing file and the
  // folder itself. The web cases are two other schemes and an https address with no host.
  const struct {
    std::string note, url;
  } refused[] = {{"notes/../../outside.pdf", ""},
                 {"notes/n_link.pdf", ""},
                 {"../outside.pdf", ""},
                 {"notes/n_missing.pdf", ""},
                 {"notes", ""},
                 {"", "ftp://example.org/a"},
                 {"", "file:///etc/passwd"},
                 {"", "https://"}};
  for (const auto& each : refused) EXPECT_FALSE(research().open(finding(each.note, each.url))) << each.note << each.url;
  EXPECT_EQ(opened.size(), 1u);
  // With an empty note the finding falls back to its web address.
  EXPECT_TRUE(research().open(finding("", "https://example.org/paper")));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], QUrl(u"https://example.org/paper"_s));
}

}  // namespace
