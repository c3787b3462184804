// The package stage's model over an open episode of a made package: the looks offered from the
// show's brand, choosing looks and titles, the notes as one step a visit, the photo flow, the
// Producer asked only when it can be; the cover backgrounds job against the scripted backend.
#include "Desk.hpp"
#include "EpisodesFolder.hpp"
#include "Events.hpp"
#include "EventRecorder.hpp"
#include "ScriptedBackgrounds.hpp"
#include "Transfer.hpp"
#include "support/SignInParts.hpp"
#include "support/TestBackend.hpp"
#include "Finished.hpp"
#include "OpenEpisode.hpp"
#include "PackageData.hpp"
#include "PackageTexts.hpp"
#include "Pictures.hpp"

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using VezuveVor::CoverLook;

namespace {

// Answers every query from plain fields that a test sets directly, and logs what it is told. It
// does not end a turn by itself: after send() the fake stays busy until the test clears busy and
// emits turnChanged.
class FakeProducer : public PackageProducer {
 public:
  bool working() const override { return busy; }
  std::optional<QUuid> turnID() const override { return turn; }
  bool ready() const override { return canRun; }
  void brief(const QString& prompt) override { briefs << prompt; }
  // Joins both texts with a blank line, so one logged string shows what the user sees and what
  // follows it. The busy flag and the new turn are set before the signal, so a slot that reads
  // them back finds the turn already running.
  void send(const QString& shown, const QString& instruction) override {
    sent << shown + u"\n\n"_s + instruction;
    busy = true;
    turn = QUuid::createUuid();
    Q_EMIT turnChanged();
  }
  void setOpen(bool open) override { opened = open; }
  void setCoverReference(const std::optional<QString>& file) override { reference = file; }

  bool busy = false;
  bool canRun = true;
  bool opened = false;
  std::optional<QUuid> turn;
  std::optional<QString> reference;
  QStringList briefs, sent;
};

// Gives each test a library folder, a studio setup, one open episode and the model over it. A test
// calls open() first, because opened and data are null until then; calling it again replaces both.
class Packaging : public ::testing::Test {
 protected:
  // The audio engine is swapped for the fake one before an episode is opened. The library folder
  // is made here because open() creates its packages directly inside it.
  Packaging() {
    OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
      return AudioCore::Engine::fake(std::move(sources), std::move(main));
    });
    QDir().mkpath(library);
  }

  // An open episode with the given title and, when asked, one transcript.
  void open(const std::string& title, bool transcript = false, std::optional<std::int64_t> number = std::nullopt,
            PackageProducer* producer = nullptr) {
    auto episode = VezuveVor::Episode::makeNew(title, 0, 1);
    // Named by the episode's id and not its title, so a test can open "Alpha" twice without the
    // second package meeting the first.
    const auto url = std::filesystem::path(library.toStdString()) / (episode.id.value + ".corvane");
    auto package = VezuveVor::EpisodePackage::create(url, episode);
    // A failed assertion here leaves only this helper, not the test that called it, so opened and
    // data would keep their earlier values.
    ASSERT_TRUE(package);
    OpenEpisode::Transcripts transcripts;
    // The transcript is empty on purpose: for these tests it matters only that the episode has
    // one.
    if (transcript) transcripts[VezuveVor::EntityID{"s1"}] = VezuveVor::Transcript{};
    opened = std::make_shared<OpenEpisode>(*package, episode, transcripts, OpenEpisode::OnChange{});
    data = std::make_unique<PackageData>(opened, &setup, number, producer);
    // Zeroed before the connection is made, so steps() counts from the opening of this episode and
    // not from an earlier one in the same test.
    changes = 0;
    QObject::connect(opened.get(), &OpenEpisode::historyChanged, [this] { ++changes; });
  }

  // Adds a show before changing the brand, so there is one to brand. Each call adds another show,
  // and the looks expected afterwards follow the latest call.
  void brand(const QString& palette, Brand::Font font) {
    setup.add(u"The Night Shift"_s, StudioSetup::People::solo);
    ASSERT_TRUE(setup.change(ShowStore::BrandChange::colours, [&](Brand& b) {
      b.palette = palette;
      b.font = font;
    }));
  }

  // The title of the step that undo would take back, or an empty string when there is none.
  QString undoName() const { return opened->undoTitle().value_or(QString()); }
  // Every apply, undo and redo that went through.
  int steps() const { return changes; }
  int changes = 0;

  // Members are destroyed from the last to the first, so the order matters: the model goes before
  // the episode and the setup it was given, and the temporary folder goes after all of them.
  CorvaneTesting::EpisodesFolder dir;
  QString library = QDir(dir.path()).filePath(u"Music/Corvane"_s);
  StudioSetup setup{library, nullptr};
  std::shared_ptr<OpenEpisode> opened;
  std::unique_ptr<PackageData> data;
};

// Writes each look as palette/font, with a plus sign when it has artwork, so a whole list compares
// in one readable line. The graphite look with media/a.png becomes "graphite/Fraunces+".
std::vector<std::string> described(const std::vector<CoverLook>& looks) {
  std::vector<std::string> out;
  for (const auto& look : looks) out.push_back(look.palette + "/" + look.font + (look.artwork ? "+" : ""));
  return out;
}

}  // namespace

// The first look is the brand's palette and font. The three others take the brand's font and the
// first palettes of midnight, forest, paper and oxblood that the brand does not use itself. With
// paper as the brand that leaves midnight, forest and oxblood; sunset is none of the four, so
// midnight, forest and paper follow and oxblood drops off.
TEST_F(Packaging, OffersTheBrandLookThreeOthersAndTheStoredOnes) {
  open("Alpha");
  EXPECT_EQ(described(data->covers()),
            (std::vector<std::string>{"midnight/Inter", "forest/Inter", "paper/Inter", "oxblood/Inter"}));
  brand(u"paper"_s, Brand::Font::anton);
  EXPECT_EQ(described(data->covers()),
            (std::vector<std::string>{"paper/Anton", "midnight/Anton", "forest/Anton", "oxblood/Anton"}));
  brand(u"sunset"_s, Brand::Font::inter);
  EXPECT_EQ(described(data->covers()),
            (std::vector<std::string>{"sunset/Inter", "midnight/Inter", "forest/Inter", "paper/Inter"}));

  // Stored looks follow, a look equal to an offered one only once, and the chosen one last.
  VezuveVor::Packaging stored = opened->episode().packaging;
  // forest/Inter is already among the offered looks and the graphite look is listed twice, so
  // these three entries add just one look to the list.
  stored.covers = {{"forest", "Inter", std::nullopt}, {"graphite", "Fraunces", "media/a.png"},
                   {"graphite", "Fraunces", "media/a.png"}};
  // The chosen look is not among the stored covers, yet it must still be shown, so it is appended.
  // It differs from the offered looks because those all use Inter here.
  stored.cover = CoverLook{"oxblood", "Anton", std::nullopt};
  ASSERT_TRUE(opened->apply(VezuveVor::Edit::setPackaging(stored), Change::covers));
  EXPECT_EQ(described(data->covers()), (std::vector<std::string>{"sunset/Inter", "midnight/Inter", "forest/Inter",
                                                                 "paper/Inter", "graphite/Fraunces+", "oxblood/Anton"}));
  // The rows keep the order of covers(), so the chosen look is the last row and the brand look the
  // first.
  const auto looks = data->looks();
  EXPECT_TRUE(looks.back().toMap()[u"selected"_s].toBool());
  EXPECT_FALSE(looks.front().toMap()[u"selected"_s].toBool());
}

// Index 0 is the brand look, and a cover of nullopt is how the episode says that it uses it. Going
// back to the brand look therefore clears the field and does not store a copy of the look.
TEST_F(Packaging, ChoosingALookIsOneCoverStepAndTheBrandLookStoresNone) {
  open("Alpha");
  const auto before = steps();
  data->choose(data->kit());  // already current
  EXPECT_EQ(steps(), before);
  // Without a show the looks are midnight, forest, paper and oxblood, so index 2 is paper.
  data->chooseLook(2);
  EXPECT_EQ(undoName(), u"Undo Cover"_s);
  EXPECT_EQ(opened->episode().packaging.cover, (CoverLook{"paper", "Inter", std::nullopt}));
  EXPECT_TRUE(data->looks()[2].toMap()[u"selected"_s].toBool());
  data->chooseLook(0);
  EXPECT_EQ(opened->episode().packaging.cover, std::nullopt);
  // Two real choices make two steps; choosing the look already in use added nothing.
  EXPECT_EQ(steps(), before + 2);
  data->chooseLook(99);  // no such look
  EXPECT_EQ(steps(), before + 2);
}

// The options are the current title followed by the ideas that differ from it. The comparison is
// exact: "alpha" and " Alpha" both stay beside "Alpha". A blank title is no option at all, but the
// cover still prints the untitled text.
TEST_F(Packaging, TitleOptionsAndRenaming) {
  struct Case {
    std::string title;
    std::vector<std::string> ideas;
    QStringList titles;
    QString coverTitle;
  };
  const Case cases[] = {
      {"Alpha", {"Alpha", "Beta"}, {u"Alpha"_s, u"Beta"_s}, u"Alpha"_s},
      {"Gamma", {"Beta"}, {u"Gamma"_s, u"Beta"_s}, u"Gamma"_s},
      {"  ", {}, {}, u"Untitled episode"_s},
      {"Alpha", {"alpha", " Alpha"}, {u"Alpha"_s, u"alpha"_s, u" Alpha"_s}, u"Alpha"_s},
  };
  // Each case opens an episode of its own, so the ideas of one case cannot show up in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    open(c.title);
    VezuveVor::Packaging ideas = opened->episode().packaging;
    ideas.titles = c.ideas;
    if (!c.ideas.empty()) { ASSERT_TRUE(opened->apply(VezuveVor::Edit::setPackaging(ideas), Change::package)); }
    EXPECT_EQ(data->titles(), c.titles);
    EXPECT_EQ(data->coverTitle(), c.coverTitle);
  }
  open("Gamma");
  VezuveVor::Packaging ideas = opened->episode().packaging;
  ideas.titles = {"Beta"};
  ASSERT_TRUE(opened->apply(VezuveVor::Edit::setPackaging(ideas), Change::package));
  const auto before = steps();
  // This is already the episode's title, so no step may be added.
  data->chooseTitle(u"Gamma"_s);
  EXPECT_EQ(steps(), before);
  data->chooseTitle(u"Beta"_s);
  EXPECT_EQ(undoName(), u"Undo Rename"_s);
  // The new title and the only idea are now the same text, so the list shrinks to one entry. The
  // idea itself is still stored, which is why undoing the rename brings back both.
  EXPECT_EQ(data->titles(), QStringList{u"Beta"_s});
  opened->undo();
  EXPECT_EQ(data->titles(), (QStringList{u"Gamma"_s, u"Beta"_s}));
}

// An episode without a number prints none on its cover. Chapter starts are turned into clock text,
// with the hour shown once it is reached, and a blank chapter title is replaced by its position in
// the list.
TEST_F(Packaging, NumbersAndChapters) {
  open("Alpha", false, 7);
  EXPECT_EQ(data->coverNumber(), u"EP 7"_s);
  open("Alpha");
  EXPECT_EQ(data->coverNumber(), QString());
  VezuveVor::Packaging chapters = opened->episode().packaging;
  // The expected texts fix the unit at 48,000 to the second: 3,600,000 / 48,000 is 75 seconds,
  // shown as 1:15, and 172,800,000 / 48,000 is 3,600 seconds, shown as 1:00:00. The blank title is
  // the second entry, so it reads "Part 2".
  chapters.chapters = {{0, "Hello"}, {3'600'000, " "}, {172'800'000, "The end"}};
  ASSERT_TRUE(opened->apply(VezuveVor::Edit::setPackaging(chapters), Change::package));
  const auto list = data->chapters();
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[1].toMap()[u"at"_s].toString(), u"1:15"_s);
  EXPECT_EQ(list[1].toMap()[u"title"_s].toString(), u"Part 2"_s);
  EXPECT_EQ(list[2].toMap()[u"at"_s].toString(), u"1:00:00"_s);
}

// setNotes() only holds the text in the model; keepNotes() writes it to the episode as a single
// step, and only if it differs from what is stored. Without this split each keystroke would be an
// undo step.
TEST_F(Packaging, NotesAreOneStepAVisit) {
  open("Alpha");
  const auto before = steps();
  data->setNotes(u"A walk"_s);
  data->setNotes(u""_s);  // typed and deleted back to the stored (empty) notes
  data->keepNotes();
  EXPECT_EQ(steps(), before);
  data->setNotes(u"A"_s);
  data->setNotes(u"A walk at night"_s);
  // While the text is pending the model already shows it, but the episode still has the old notes.
  EXPECT_EQ(data->notes(), u"A walk at night"_s);
  EXPECT_EQ(opened->episode().packaging.notes, "");
  data->keepNotes();
  EXPECT_EQ(steps(), before + 1);
  EXPECT_EQ(undoName(), u"Undo Show Notes"_s);
  EXPECT_EQ(opened->episode().packaging.notes, "A walk at night");
  data->keepNotes();  // nothing pending
  EXPECT_EQ(steps(), before + 1);
  opened->undo();
  // After keepNotes() nothing is pending, so notes() follows the episode again and an undo shows
  // through.
  EXPECT_EQ(data->notes(), u""_s);

  // The studio's quit keeps what is still being typed; so does the model going away.
  Desk desk;
  // With a desk set, pending notes are announced to it as an ending, which finishForQuit() then
  // carries out.
  data->setDesk(&desk);
  data->setNotes(u"Typed as the studio quits"_s);
  EXPECT_TRUE(desk.hasEndings());
  // Waits until the quit's work is done, so the checks below see its result.
  CorvaneTesting::finished(desk.finishForQuit());
  EXPECT_EQ(opened->episode().packaging.notes, "Typed as the studio quits");
  // The notes are written, so nothing is left for the desk to finish.
  EXPECT_FALSE(desk.hasEndings());
  data->setNotes(u"Typed as the episode closes"_s);
  // Destroying the model writes the pending notes. The fixture still holds the episode, so the
  // result can be read afterwards.
  data.reset();
  EXPECT_EQ(opened->episode().packaging.notes, "Typed as the episode closes");
}

// The cut runs in the background and ends in one of three ways: the file cannot be read, no person
// is found in it, or the cut-out is stored as one cover step. Both failures set a problem and
// leave the episode without a photo.
TEST_F(Packaging, ThePhotoIsCutOutPlacedAndTakenOff) {
  open("Alpha");
  QTemporaryDir photos;
  const QString me = photos.filePath(u"me.png"_s);
  ASSERT_TRUE(PackagePictures::onePerson().save(me));
  // Named as a picture but holding plain text, so it fails at reading and not at finding a person.
  const QString notes = photos.filePath(u"notes.jpg"_s);
  ASSERT_TRUE(PackagePictures::writeFile(notes, "not a picture"));
  const QString flat = photos.filePath(u"flat.png"_s);
  // A readable picture of a single colour, so reading succeeds and the search for a person comes
  // up empty.
  ASSERT_TRUE(PackagePictures::flat(QColor(90, 120, 160), 800, 600).save(flat));
  // Keeps the event loop turning while it waits, since a plain sleep would hold up what the cut
  // posts back to this thread. It returns false if the cut still runs after two minutes.
  const auto waitCut = [&] {
    QElapsedTimer timer;
    timer.start();
    while (data->cutting() && timer.elapsed() < 120'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !data->cutting();
  };

  data->choosePhoto(QUrl::fromLocalFile(notes));
  // The state is checked before events are processed, so cutting() has to be true as soon as
  // choosePhoto() returns.
  EXPECT_TRUE(data->cutting());
  EXPECT_TRUE(data->designing());
  ASSERT_TRUE(waitCut());
  EXPECT_EQ(data->problem(), QString::fromUtf8(PackageTexts::unreadable));
  data->choosePhoto(QUrl::fromLocalFile(flat));
  EXPECT_EQ(data->problem(), QString());  // cleared as the cut starts
  ASSERT_TRUE(waitCut());
  EXPECT_EQ(data->problem(), QString::fromUtf8(PackageTexts::nothingFound));
  EXPECT_FALSE(data->hasPhoto());

  data->choosePhoto(QUrl::fromLocalFile(me));
  data->choosePhoto(QUrl::fromLocalFile(me));  // a second click while cutting does nothing
  ASSERT_TRUE(waitCut());
  EXPECT_EQ(data->problem(), QString());
  ASSERT_TRUE(opened->episode().packaging.photo);
  EXPECT_EQ(undoName(), u"Undo Cover"_s);
  EXPECT_TRUE(data->hasPhoto());
  // Equal cache keys mean that both calls returned the same image data, so the file was not
  // decoded a second time.
  const QImage first = data->photo();
  EXPECT_EQ(data->photo().cacheKey(), first.cacheKey());  // read once
  // The episode stores the photo's path relative to its package, so the full path is put together
  // from the two.
  const QString file = QDir(QString::fromStdString(opened->package().url.string()))
                           .filePath(QString::fromStdString(*opened->episode().packaging.photo));
  // Only the episode's reference to the photo is cleared. The file has to stay, because undo
  // restores just the reference and would otherwise point at nothing.
  data->removePhoto();
  EXPECT_FALSE(data->hasPhoto());
  EXPECT_TRUE(QFile::exists(file));  // the file stays in the package
  opened->undo();
  EXPECT_TRUE(data->hasPhoto());
  // Written again, it is read again.
  QImage other(50, 80, QImage::Format_ARGB32);
  other.fill(Qt::red);
  ASSERT_TRUE(other.save(file));
  QFile touched(file);
  ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
  // The file time is moved five seconds ahead so that it differs from that of the first write,
  // even when both writes fall within one tick of the file system's clock.
  ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
  touched.close();
  EXPECT_EQ(data->photo().size(), QSize(50, 80));
}

TEST_F(Packaging, AClosedEpisodeGetsNoCutOut) {
  open("Alpha");
  QTemporaryDir photos;
  const QString me = photos.filePath(u"me.png"_s);
  ASSERT_TRUE(PackagePictures::onePerson().save(me));
  // The model is destroyed while the cut is under way, so its result has nobody to go to.
  data->choosePhoto(QUrl::fromLocalFile(me));
  data.reset();  // the episode screen let the model go
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 300) QCoreApplication::processEvents();
  // The order matters: first the pool finishes its work, then one more round of events delivers
  // whatever that work posted. Checking earlier could pass only because the result had not arrived
  // yet.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(opened->episode().packaging.photo, std::nullopt);
}

// A brief needs a Producer, a transcript, a brain that can run and packaging that is still
// unwritten. The test takes these away one at a time, then checks that a brief is given once for
// an episode and that cover requests wait for a free Producer.
TEST_F(Packaging, TheProducerIsAskedOnlyWhenItCanBe) {
  {
    open("Alpha", true);  // no Producer: nothing asked, the reference still named
    data->appear();
    data->askMoreCovers();
    // The path need not exist here: only the file's name is shown, and the path is passed on as it
    // is.
    data->chooseReference(QUrl::fromLocalFile(u"/pictures/liked.jpg"_s));
    EXPECT_EQ(data->reference(), u"liked.jpg"_s);
    EXPECT_FALSE(data->canAsk());
  }
  FakeProducer producer;
  open("Alpha", false, std::nullopt, &producer);
  data->appear();  // no transcript
  EXPECT_TRUE(producer.briefs.isEmpty());
  producer.canRun = false;
  open("Alpha", true, std::nullopt, &producer);
  data->appear();  // the brain cannot run
  EXPECT_TRUE(producer.briefs.isEmpty());
  producer.canRun = true;
  // The same model was refused a moment ago while the brain could not run. That attempt must not
  // count as the one brief, so this call gives it and the next adds nothing.
  data->appear();
  data->appear();
  EXPECT_EQ(producer.briefs, QStringList{QString::fromUtf8(PackageTexts::brief)});  // once per run
  // The same episode shown by a new model is not briefed again.
  data = std::make_unique<PackageData>(opened, &setup, std::nullopt, &producer);
  // The episode remembers that it was briefed, not the model, so showing it again through a new
  // model stays silent.
  data->appear();
  EXPECT_EQ(producer.briefs.size(), 1);

  data->askMoreCovers();
  EXPECT_TRUE(producer.opened);
  ASSERT_EQ(producer.sent.size(), 1);
  // The blank line between the two parts comes from the fake's send(): the first part is the text
  // shown, the second the instruction.
  EXPECT_TRUE(producer.sent[0].startsWith(u"Make four more covers\n\nMake four more cover looks"_s));
  EXPECT_TRUE(data->designing());
  const auto turn = producer.turn;
  data->chooseReference(QUrl::fromLocalFile(u"/pictures/liked.jpg"_s));  // busy: nothing sent
  EXPECT_EQ(producer.sent.size(), 1);
  EXPECT_EQ(producer.turn, turn);
  // The reference is handed over even while the Producer is busy; only the request for covers is
  // held back.
  EXPECT_EQ(producer.reference, u"/pictures/liked.jpg"_s);
  // Cleared before the signal, because the model looks at the Producer again when the turn
  // changes.
  producer.busy = false;
  Q_EMIT producer.turnChanged();
  EXPECT_FALSE(data->designing());
  // The same file chosen again, now with the Producer free, does send a request.
  data->chooseReference(QUrl::fromLocalFile(u"/pictures/liked.jpg"_s));
  EXPECT_TRUE(producer.sent.last().startsWith(u"Make four covers in the spirit of liked.jpg\n\n"_s));
  data->removeReference();
  EXPECT_EQ(data->reference(), QString());
  EXPECT_EQ(producer.reference, std::nullopt);

  // Written packaging gets no brief.
  open("Beta", true, std::nullopt, &producer);
  VezuveVor::Packaging written = opened->episode().packaging;
  written.notes = "Some notes";
  ASSERT_TRUE(opened->apply(VezuveVor::Edit::setPackaging(written), Change::notes));
  // The request for covers above left the fake busy. Clearing it leaves the written notes as the
  // only reason for the missing brief, since "Beta" has a transcript and the brain can run.
  producer.busy = false;
  data->appear();
  EXPECT_EQ(producer.briefs.size(), 1);
}

// The cover backgrounds job against the scripted test backend (HTTPS on 127.0.0.1), its files
// served by a plain HTTP file service on 127.0.0.1, its waits on a clock whose time runs at once.
namespace {

using nlohmann::json;
using Tandry::Testing::TestBackend;

// Adds a scripted backend for the job's requests, a file service for its downloads and a clock
// that does not really wait. A test queues its answers with backend.answer(), opens an episode and
// calls generate().
class Backgrounds : public Packaging {
 protected:
  // One file service serves the whole suite. It prints its port as its first line; if nothing
  // readable comes within 30 seconds the port stays 0, and SetUp() skips the tests.
  static void SetUpTestSuite() {
    files = new QProcess;
    files->start(u"python3"_s, {QStringLiteral(CORVANE_FILE_SERVICE)});
    if (files->waitForReadyRead(30000)) port = files->readLine().trimmed().toInt();
  }
  static void TearDownTestSuite() {
    files->kill();
    // The process must have ended before its object is deleted, as a QProcess should not be
    // destroyed while its program runs.
    files->waitForFinished();
    delete files;
  }
  // A backend or file service that cannot start skips the test, while a client that cannot be made
  // for a running backend fails it.
  void SetUp() override {
    if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
    if (!port) GTEST_SKIP() << "the file service did not start";
    std::string problem;
    made = scriptedBackgrounds(backend, &problem);
    ASSERT_TRUE(made) << problem;
    // The file service speaks plain HTTP, which the downloads need leave for. TearDown() withdraws
    // it, so the setting does not reach other tests in the same process.
    Transfer::allowLoopbackHttp(true);
    Events::recorder().clear();
  }
  void TearDown() override { Transfer::allowLoopbackHttp(false); }

  // Hides the fixture's longer open() and gives the new model its own copy of the service. The
  // copy's clock jumps to the requested time at once and counts the wait, so minutes of polling
  // take no time. A wait reports false once a stop is requested.
  void open(const std::string& title) {
    Packaging::open(title);
    auto service = *made;
    service.clock = {[this] { return now; },
                     [this](std::chrono::steady_clock::time_point until, std::stop_token stop) -> QCoro::Task<bool> {
                       now = until;
                       ++waits;
                       co_return !stop.stop_requested();
                     }};
    data->setBackgrounds(std::move(service));
  }
  static QString at(const QString& path) { return u"http://127.0.0.1:%1%2"_s.arg(port).arg(path); }
  static json start(const json& body) { return Tandry::Testing::answer(200, body, "/media/covers"); }
  // The answer to one poll of job j7. A sticky answer is given again for every further poll, which
  // lets a job run on without end.
  static json job(const json& body, int status = 200, bool sticky = false) {
    json made = Tandry::Testing::answer(status, body, "/media/jobs/j7", "GET");
    if (sticky) made["sticky"] = true;
    return made;
  }
  // The failure key is left out altogether when there is none, and not sent as null.
  static json state(const std::string& state, const json& items = json::array(), std::optional<std::string> failure = {}) {
    json made = {{"id", "j7"}, {"kind", "covers"}, {"state", state}, {"items", items}};
    if (failure) made["failure"] = *failure;
    return made;
  }
  static json item(const QString& url, const std::string& type, double index) {
    return {{"url", url.toStdString()}, {"contentType", type}, {"index", index}, {"path", "p"}};
  }
  // Runs a job to its end.
  void generate() {
    data->askBackgrounds();
    ASSERT_TRUE(data->confirmingArtwork());
    data->generateBackgrounds();
    EXPECT_FALSE(data->confirmingArtwork());
    EXPECT_TRUE(data->generatingArtwork());
    EXPECT_TRUE(data->designing());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !data->generatingArtwork(); }, 30000));
  }
  // The reason given by the first event of that name. "(none)" means that there was no such event,
  // while an event without a reason gives an empty string.
  QString reason(const QString& name) const {
    for (const auto& event : Events::recorder().events())
      if (event.name == name) return event.properties.value(u"reason"_s).toString();
    return u"(none)"_s;
  }
  // The bodies sent to one path, in order. A request without a body is kept as a null entry, so
  // the size of the list also counts the polls.
  std::vector<json> sent(const std::string& path) {
    std::vector<json> bodies;
    for (const auto& request : backend.requests())
      if (request.value("target", "") == path) {
        const std::string body = TestBackend::body(request);
        bodies.push_back(body.empty() ? json() : json::parse(body));
      }
    return bodies;
  }
  QString media() const { return QString::fromStdString(opened->package().url.string()) + u"/media"_s; }

  TestBackend backend;
  std::optional<CoverBackgrounds> made;
  std::chrono::steady_clock::time_point now{};
  int waits = 0;
  static inline QProcess* files = nullptr;
  static inline int port = 0;
};

}  // namespace

// The items arrive as 2, 0, 1 and must be stored as 0, 1, 2. The file name is built from the job
// id and the index, its ending from the content type; an empty type gives jpg.
TEST_F(Backgrounds, AddsOneLookPerFileInIndexOrderAndChoosesTheFirstInOneStep) {
  brand(u"paper"_s, Brand::Font::anton);
  open("Alpha");
  const auto before = opened->episode().packaging;
  backend.answer(json::array({start({{"ok", true}, {"jobId", "j7"}}), job(state("queued")), job(state("running")),
                              job(state("done", {item(at(u"/big/12"_s), "image/webp", 2), item(at(u"/big/10"_s), "image/png", 0),
                                                 item(at(u"/big/11"_s), "", 1)}))}));
  generate();
  EXPECT_EQ(data->problem(), QString());
  EXPECT_EQ(sent("/media/covers"),
            (std::vector<json>{{{"count", 6}, {"palette", "paper"}, {"show", "The Night Shift"}, {"title", "Alpha"}}}));
  EXPECT_EQ(sent("/media/jobs/j7").size(), 3u);
  // Three polls but two waits: the first poll follows the start directly, and a pause comes only
  // after an answer that is not final.
  EXPECT_EQ(waits, 2);
  const auto& packaging = opened->episode().packaging;
  // Six were asked for and three came: the looks follow the files that arrived, not the count
  // requested.
  ASSERT_EQ(packaging.covers.size(), 3u);
  EXPECT_EQ(packaging.covers[0], (CoverLook{"paper", "Anton", "media/cover-j7-0.png"}));
  EXPECT_EQ(packaging.covers[1].artwork, "media/cover-j7-1.jpg");
  EXPECT_EQ(packaging.covers[2].artwork, "media/cover-j7-2.webp");
  EXPECT_EQ(packaging.cover, packaging.covers[0]);
  EXPECT_EQ(described(data->covers()).back(), "paper/Anton+");
  // Three new looks and the choice of the first are one change, so a single undo takes back all of
  // it.
  EXPECT_EQ(steps(), 1);
  EXPECT_EQ(undoName(), u"Undo Cover"_s);
  EXPECT_EQ(reason(u"covers_failed"_s), u"(none)"_s);
  opened->undo();
  EXPECT_EQ(opened->episode().packaging, before);
  // The files stay with the package.
  EXPECT_EQ(QDir(media()).entryList(QDir::Files).size(), 3);
}

TEST_F(Backgrounds, EveryWayAJobEndsWithoutFiles) {
  struct Case {
    const char* what;
    json answers;
    const char* problem;
    QString reason;
  };
  // A refusal is reported with its own text if it is a text, and otherwise as "refused". The id
  // "../j7" is turned down because the id becomes part of file names. In the last case each item
  // fails for a different reason: a missing file, a plain HTTP address on another host and a file
  // URL.
  const Case cases[] = {
      {"no job id", json::array({start({{"ok", true}})}), PackageTexts::backgroundsRefused, u"refused"_s},
      {"refused", json::array({start({{"ok", false}, {"refusal", 3}})}), PackageTexts::backgroundsRefused, u"refused"_s},
      {"refused with its reason", json::array({start({{"ok", false}, {"refusal", "quota_exceeded"}})}),
       PackageTexts::backgroundsRefused, u"quota_exceeded"_s},
      {"refused with a reason that is no text", json::array({start({{"ok", false}, {"refusal", {{"code", "quota"}}}})}),
       PackageTexts::backgroundsRefused, u"refused"_s},
      {"a reason without a job id", json::array({start({{"ok", true}, {"refusal", "busy"}})}),
       PackageTexts::backgroundsRefused, u"busy"_s},
      {"a job id that names no file", json::array({start({{"ok", true}, {"jobId", "../j7"}})}),
       PackageTexts::backgroundsRefused, u"refused"_s},
      {"start fails", json::array({Tandry::Testing::answer(500, {{"error", "boom"}}, "/media/covers")}),
       PackageTexts::backgroundsUnreached, u"network"_s},
      {"polling fails", json::array({start({{"ok", true}, {"jobId", "j7"}}), job({{"error", "not_found"}}, 404)}),
       PackageTexts::backgroundsUnreached, u"network"_s},
      {"unconfigured", json::array({start({{"ok", true}, {"jobId", "j7"}}), job(state("failed", json::array(), "provider_unconfigured"))}),
       PackageTexts::backgroundsUnconfigured, u"provider_unconfigured"_s},
      {"done without items", json::array({start({{"ok", true}, {"jobId", "j7"}}), job(state("done"))}),
       PackageTexts::backgroundsFailed, u"failed"_s},
      {"cancelled", json::array({start({{"ok", true}, {"jobId", "j7"}}), job(state("cancelled", json::array(), "stopped"))}),
       PackageTexts::backgroundsFailed, u"stopped"_s},
      {"never final", json::array({start({{"ok", true}, {"jobId", "j7"}}), job(state("running"), 200, true)}),
       PackageTexts::backgroundsTooLong, u"timeout"_s},
      {"every item skipped",
       json::array({start({{"ok", true}, {"jobId", "j7"}}),
                    job(state("done", {item(at(u"/status/404"_s), "image/png", 0), item(u"http://example.com/a.png"_s, "image/png", 1),
                                       item(u"file:///etc/passwd"_s, "image/png", 2)}))}),
       PackageTexts::backgroundsUnsaved, u"download"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the answers and the recorded requests of the case before, above all a sticky answer
    // that would otherwise go on. This is also why the check after the loop finds only the last
    // case's request.
    backend.command({{"cmd", "reset"}});
    Events::recorder().clear();
    waits = 0;
    open("");
    backend.answer(c.answers);
    generate();
    EXPECT_EQ(data->problem(), QString::fromUtf8(c.problem));
    EXPECT_EQ(reason(u"covers_failed"_s), c.reason);
    EXPECT_EQ(steps(), 0);
    // The job is given up after 90 pauses; the clock passes them at once.
    if (c.reason == u"timeout"_s) { EXPECT_EQ(waits, 90); }
    // The media folder may be missing or empty, but no file of a failed job may be left in it.
    EXPECT_FALSE(QDir(media()).exists() && !QDir(media()).entryList(QDir::Files).isEmpty());
  }
  // Without a show and a title: no show sent, the title every untitled cover prints.
  EXPECT_EQ(sent("/media/covers"), (std::vector<json>{{{"count", 6}, {"palette", "midnight"}, {"title", "Untitled episode"}}}));
}

// While a job runs, asking and confirming again start nothing, and cancelBackgrounds() does not
// stop the job.
TEST_F(Backgrounds, OneJobAtATimeAndAClosedEpisodeGetsNothing) {
  open("Alpha");
  backend.answer(json::array({start({{"ok", true}, {"jobId", "j7"}}), job(state("running"), 200, true)}));
  data->askBackgrounds();
  data->generateBackgrounds();
  data->askBackgrounds();
  data->cancelBackgrounds();
  data->generateBackgrounds();
  // Three pauses show that the job is still being followed after the calls above.
  ASSERT_TRUE(QTest::qWaitFor([this] { return waits >= 3; }, 30000));
  EXPECT_EQ(sent("/media/covers").size(), 1u);
  int started = 0;
  for (const auto& event : Events::recorder().events()) started += event.name == u"covers_started"_s;
  EXPECT_EQ(started, 1);
  // The episode closes while the job is followed: it stops without a problem or a change.
  data.reset();
  const auto asked = backend.requests().size();
  QTest::qWait(100);
  // One more request is allowed, since it may already have been on its way when the model went; a
  // job still being polled would make many more in this time.
  EXPECT_LE(backend.requests().size(), asked + 1);
  EXPECT_EQ(steps(), 0);
  EXPECT_EQ(reason(u"covers_failed"_s), u"(none)"_s);
}
