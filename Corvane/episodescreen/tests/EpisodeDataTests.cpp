// The episode screen's model over packages in a temporary library, with players on the engine's
// fake output: opening and its failures, the desk, the stage models and what is handed on
// between stages, the rename, and what the screen shows and does.
#include "EpisodeData.hpp"
#include "EpisodesFolder.hpp"

#include "ExportData.hpp"
#include "Finished.hpp"
#include "OpenEpisode.hpp"
#include "StandInSession.hpp"
#include "StudioSetup.hpp"

#include "VezuveVor/document/Edit.hpp"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using CorvaneTesting::finished;
using VezuveVor::EntityID;

namespace {

// The factory is handed to OpenEpisode, so the players of the episodes opened in these tests run
// on the engine's fake output.
Player::Engines fakeOutput() {
  return [](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
    return AudioCore::Engine::fake(std::move(sources), std::move(main));
  };
}

// Members are built from the top down and each needs those above it: the folder lies in the
// temporary directory, the library takes the folder and the setup, the router takes the session
// and the setup. The model comes last and so is destroyed first, while the library, desk and
// router it points to still exist.
class Screen : public ::testing::Test {
 protected:
  Screen() {
    // Set before a test opens its first package, so that no player is made with another engine.
    OpenEpisode::useEngines(fakeOutput());
    QDir().mkpath(folder);
    data.setLibrary(&library);
    data.setDesk(&desk);
    data.setRouter(&router);
  }

  // A new package in the library folder, listed by the library.
  QString made(const QString& title = u"Talk"_s) {
    const auto package = finished(library.create(title));
    EXPECT_TRUE(package);
    return QString::fromStdString(package->url.string());
  }

  // Opens straight through open(), without appear() and without setting the model's folder. Tests
  // that check routes or pages set the folder themselves first.
  std::shared_ptr<OpenEpisode> opened(const QString& package) {
    finished(data.open(QUrl::fromLocalFile(package), &library, &desk));
    EXPECT_EQ(data.kind(), EpisodeData::Kind::loaded) << data.failure().toStdString();
    return data.episode();
  }

  // Another model of the same package: its open episode is the same object.
  std::shared_ptr<OpenEpisode> another(const QString& package) {
    // Opened past the screen's model, so neither its state nor the desk changes. The caller's
    // pointer keeps the episode open.
    const auto opened = finished(OpenEpisode::open(QUrl::fromLocalFile(package), {}));
    return opened.episode;
  }

  CorvaneTesting::EpisodesFolder dir;
  QString folder = QDir(dir.path()).filePath(u"Music/Corvane"_s);
  StudioSetup setup{folder, nullptr};
  Library library{folder, Library::State::loaded, &setup, nullptr};
  Desk desk;
  StandInSession session;
  AppRouter router{Route::to(Route::Kind::home), &session, &setup};
  EpisodeData data;
};

// Replaces the whole document on the disk and so must run before the package is opened. A failed
// ASSERT returns from this helper only: the test is marked failed but goes on.
void writeDocument(const QString& package, const QByteArray& bytes) {
  QFile file(QDir(package).filePath(u"episode.json"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

}  // namespace

TEST_F(Screen, OpeningPutsTheEpisodeOnTheDeskAndKeepsItsRowInStep) {
  const QString package = made();
  const auto episode = opened(package);
  EXPECT_EQ(desk.openEpisode(), episode);
  EXPECT_EQ(data.title(), u"Talk"_s);
  // The title is changed on the episode itself, not through the model, so the row and the heading
  // can only be right if both follow the episode's changes.
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::rename("Second talk"), Change::rename));
  ASSERT_EQ(library.rows().size(), 1);
  EXPECT_EQ(library.rows().front().title, u"Second talk"_s);
  EXPECT_EQ(data.title(), u"Second talk"_s);
}

TEST_F(Screen, APackageThatCannotBeOpenedSaysWhyAndLeavesTheDesk) {
  struct Case {
    QByteArray document;
    QString text;
  };
  // One document is valid JSON with a format number too high for this app, the other is no JSON at
  // all; each must give its own text.
  const Case cases[] = {
      {R"({"format": 99})", u"This episode was saved by a newer Corvane. Update the app to open it."_s},
      {"not a document", u"This episode can't be opened."_s},
  };
  for (const auto& c : cases) {
    const QString package = made();
    writeDocument(package, c.document);
    // A new model for each case, so the failure read below comes from this document and not from
    // the case before.
    EpisodeData fresh;
    finished(fresh.open(QUrl::fromLocalFile(package), &library, &desk));
    EXPECT_EQ(fresh.kind(), EpisodeData::Kind::failed);
    EXPECT_EQ(fresh.failure(), c.text);
    EXPECT_EQ(desk.openEpisode(), nullptr);
  }
  // The third text is checked by building the error directly, since no opening here runs into a
  // failed write.
  EXPECT_EQ(EpisodeData::failureText(VezuveVor::DocumentError::io(28)),
            u"The episode couldn't be saved. Check that the disk has room."_s);
}

TEST_F(Screen, LeavingWhileThePackageIsReadChangesNothing) {
  const QString package = made(u"Before"_s);
  // The rows are kept to compare afterwards: a finished opening writes the library row, so a
  // dropped one must leave them exactly as they were.
  const auto before = library.rows();
  data.setFolder(package);
  data.appear();
  // Called before the event loop runs again, so the opening is still under way when the screen
  // goes.
  data.disappear();
  // The opening finishes after the screen went: it is dropped.
  QTest::qWait(300);
  // Still loading, neither loaded nor failed: an opening that was let go reports no result of
  // either kind.
  EXPECT_EQ(data.kind(), EpisodeData::Kind::loading);
  EXPECT_EQ(desk.openEpisode(), nullptr);
  EXPECT_EQ(library.rows(), before);
  EXPECT_EQ(OpenEpisode::find(QUrl::fromLocalFile(package)), nullptr) << "the opened episode is let go";
}

TEST_F(Screen, ASecondAppearanceReadsNothingAndPutsTheSameEpisodeBack) {
  const QString package = made();
  const auto episode = opened(package);
  // Taken off the desk by hand, so that the episode found there at the end was put back by the
  // second opening.
  desk.clearEpisode(episode.get());
  // The document on the disk is gone: a second reading would fail.
  QFile::remove(QDir(package).filePath(u"episode.json"_s));
  finished(data.open(QUrl::fromLocalFile(package), &library, &desk));
  EXPECT_EQ(data.episode(), episode);
  EXPECT_EQ(desk.openEpisode(), episode);
}

TEST_F(Screen, StageModelsAreMadeOncePerOpenEpisode) {
  const QString package = made();
  const auto episode = opened(package);
  PlanData* plan = data.plan(episode, &setup, nullptr);
  EXPECT_EQ(data.plan(episode, &setup, nullptr), plan);
  EXPECT_EQ(data.record(episode, &desk), data.record(episode, &desk));
  EXPECT_EQ(data.mix(episode), data.mix(episode));
  // The number differs between the two calls, yet the model is the same: only another open episode
  // makes a new one, a new number does not.
  EXPECT_EQ(data.package(episode, &setup, 1), data.package(episode, &setup, 2));
  EXPECT_EQ(data.clips(episode, &setup, 1), data.clips(episode, &setup, 1));
  EditData* edit = data.edit(episode, nullptr, {});
  int opened = 0;
  // The model was made with an empty clip action. Asking again with a real one must replace it,
  // which the call below proves by counting.
  EXPECT_EQ(data.edit(episode, nullptr, [&](const EntityID&) { ++opened; }), edit);
  edit->transcript()->openClip()(EntityID{"v_1"});
  EXPECT_EQ(opened, 1) << "the edit model gets the clip action each time";

  // Asked with another open episode, a model is made again.
  const QString other = made(u"Other"_s);
  // Opened beside the model's own episode, which stays loaded: the stage models go by the episode
  // they are asked with, not by the one the screen has open.
  const auto otherEpisode = another(other);
  ASSERT_NE(otherEpisode, episode);
  EXPECT_NE(data.plan(otherEpisode, &setup, nullptr), nullptr);
  EXPECT_EQ(data.plan(otherEpisode, &setup, nullptr)->episode(), otherEpisode);
}

TEST_F(Screen, StageModelsHandedToQmlOutliveItsCollectionsAndTheExportModelDoesNot) {
  const QString package = made();
  data.setFolder(package);
  (void)opened(package);
  QQmlEngine engine;
  // The model is a member of the fixture. Without this the engine would take ownership of the
  // parentless object it wraps, and the collector would delete something that was never allocated
  // on its own.
  QQmlEngine::setObjectOwnership(&data, QQmlEngine::CppOwnership);
  engine.globalObject().setProperty(u"screen"_s, engine.newQObject(&data));
  // Every stage's page and the edit bar's mix model, as the screen asks for them, and an export
  // model QML drops; then the references go and the collector runs.
  (void)engine.evaluate(u"for (let stage = 0; stage <= 6; ++stage) screen.page(stage); screen.mixing(); undefined"_s);
  // The script value is a temporary and is gone after this statement. The guarded pointer does not
  // keep the object alive, so nothing holds the export model when the collector runs.
  QPointer<QObject> exported = engine.evaluate(u"screen.exportModel()"_s).toQObject();
  ASSERT_FALSE(exported.isNull());
  QList<QPointer<QObject>> models;
  // Asked again from C++ after the script asked for the same pages; the guarded pointers turn null
  // if the collector deletes a model.
  for (int stage = 0; stage <= 6; ++stage) models << data.page(EpisodeStage(stage));
  engine.collectGarbage();
  // The collector deletes QObjects through deleteLater, so the posted deletions must be delivered
  // before the checks; otherwise even a wrongly owned model would still seem alive.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(exported.isNull()) << "QML owns the export model alone";
  for (int stage = 0; stage <= 6; ++stage) {
    ASSERT_FALSE(models[stage].isNull()) << "the collector deleted stage " << stage << "'s model";
    EXPECT_EQ(QQmlEngine::objectOwnership(models[stage]), QQmlEngine::CppOwnership) << stage;
    EXPECT_EQ(data.page(EpisodeStage(stage)), models[stage]) << "the screen still holds stage " << stage;
  }
  // The edit bar and the mix page must work on one model, so mixing() and the mix page return the
  // same object.
  EXPECT_EQ(data.mixing(), models[int(EpisodeStage::mix)]);
}

TEST_F(Screen, AnElementHandedOnWaitsForTheStageThatTakesIt) {
  const auto episode = opened(made());
  const EntityID part{"p_first"}, moment{"v_moment"};
  const EntityID second{"p_second"};
  // Two parts in the rundown give the plan and record models something to move between, so each
  // hand-over below shows as a change of selection.
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::setRundown({{{part, "One", {}, {}, {}}, {second, "Two", {}, {}, {}}}}),
                             Change::plan));

  // A new plan model starts at the part handed on; edit, mix and package leave the id alone.
  data.handOn(part);
  data.edit(episode, nullptr, {});
  data.mix(episode);
  data.package(episode, &setup, std::nullopt);
  PlanData* plan = data.plan(episode, &setup, nullptr);
  EXPECT_EQ(plan->selected(), part);
  // Taking the id also clears it, so asking for the plan again would not move the selection back
  // to it.
  EXPECT_EQ(data.handedOn(), std::nullopt);

  // A plan model made before selects it and shows the script.
  plan->setTab(PlanTab::research);
  data.handOn(second);
  // The same model as before, so the new selection came from the id handed on and not from a model
  // made afresh.
  EXPECT_EQ(data.plan(episode, &setup, nullptr), plan);
  EXPECT_EQ(plan->selected(), second);
  EXPECT_EQ(plan->tab(), PlanTab::script);

  // The record model shows the part, made or made before.
  data.handOn(part);
  // This first call makes the record model at the part; the next one finds it made and must move
  // it to the second part.
  EXPECT_EQ(data.record(episode, &desk)->partID(), part);
  data.handOn(second);
  EXPECT_EQ(data.record(episode, &desk)->partID(), second);

  // A clips model made before stops its preview, then selects the moment.
  ClipsData* clips = data.clips(episode, &setup, std::nullopt);
  EXPECT_EQ(clips->selected(), std::nullopt) << "no moments: none selected";
  // A preview is started so that the hand-over has something to stop.
  clips->startPreview();
  data.handOn(moment);
  data.clips(episode, &setup, std::nullopt);
  EXPECT_FALSE(clips->previewing());
  // Selected as handed on, although the episode has no moments: the id is not looked up first.
  EXPECT_EQ(clips->selected(), moment);

  // Handing on none clears what was handed on before.
  data.handOn(part);
  data.handOn(std::nullopt);
  // The plan model was last at the second part, and the record model's hand-overs did not touch
  // it. Had the first part still been waiting, this call would have selected it.
  EXPECT_EQ(data.plan(episode, &setup, nullptr)->selected(), second);
}

TEST_F(Screen, OpeningAClipFromTheEditStageGoesToTheClipsStageAtThatMoment) {
  const QString package = made();
  // The route that opening a clip leads to is built from this folder, so it is set before the page
  // is asked for.
  data.setFolder(package);
  opened(package);
  auto* edit = qobject_cast<EditData*>(data.page(EpisodeStage::edit));
  ASSERT_NE(edit, nullptr);
  // Runs the action the edit page was given: it hands the moment on first and then changes the
  // route, so the id is already waiting when the clips page is asked for.
  edit->transcript()->openClip()(EntityID{"v_best"});
  EXPECT_EQ(router.route(), Route::episode(package, EpisodeStage::clips));
  auto* clips = qobject_cast<ClipsData*>(data.page(EpisodeStage::clips));
  ASSERT_NE(clips, nullptr);
  EXPECT_EQ(clips->selected(), EntityID{"v_best"});
}

TEST_F(Screen, TheDeskHoldsTheEditModelWhileTheEditPageShows) {
  const QString package = made();
  data.setFolder(package);
  opened(package);
  auto* edit = qobject_cast<EditData*>(data.page(EpisodeStage::edit));
  ASSERT_NE(edit, nullptr);
  // The desk shares ownership of the edit model while its page shows, so the pointer compared here
  // is the very model the page got.
  EXPECT_EQ(desk.edit().get(), edit);
  EXPECT_TRUE(desk.editing());
  data.page(EpisodeStage::mix);
  EXPECT_EQ(desk.edit(), nullptr) << "another stage's page lets it go";
  EXPECT_EQ(data.page(EpisodeStage::edit), edit) << "the same model comes back";
  EXPECT_EQ(desk.edit().get(), edit);
  // Leaving the screen from the edit page must take the model off the desk as well, not only a
  // change to another page.
  data.disappear();
  EXPECT_EQ(desk.edit(), nullptr);
}

TEST_F(Screen, RenameTrimsTheTitleAsOneStepAndOnlyWhenLoaded) {
  data.rename(u"Nothing open"_s);  // loading: nothing happens
  const auto episode = opened(made(u"Talk"_s));
  // Blanks at both ends and the line break go, the blanks between the words stay: "  A new name
  // \n" becomes "A new name".
  data.rename(u"  A new name \n"_s);
  EXPECT_EQ(episode->episode().title, "A new name");
  EXPECT_EQ(episode->undoTitle(), u"Undo Rename"_s);
  data.rename(u"A new name"_s);  // refused: nothing changed
  // One undo leads straight back to "Talk". If the refused rename had left a step of its own, this
  // undo would only have taken back that one.
  episode->undo();
  EXPECT_EQ(episode->episode().title, "Talk");
  EXPECT_FALSE(episode->canUndo()) << "one step in all";

  EpisodeData failed;
  const QString broken = made();
  // A lone brace is cut-off JSON, so the opening fails and the model has no episode for the calls
  // below.
  writeDocument(broken, "{");
  finished(failed.open(QUrl::fromLocalFile(broken), &library, &desk));
  failed.rename(u"Other"_s);
  failed.close();
  EXPECT_EQ(failed.kind(), EpisodeData::Kind::failed);
}

TEST_F(Screen, ClosingStopsTheSound) {
  const auto episode = opened(made());
  // The sound must be running first, or the checks after close() would hold without it doing
  // anything.
  episode->player()->play();
  data.close();
  EXPECT_FALSE(episode->player()->isPlaying());
  EXPECT_FALSE(episode->player()->isAuditioning());
}

TEST_F(Screen, NumbersCountFromTheOldestListedEpisode) {
  const QString a = made(u"A"_s), b = made(u"B"_s), c = made(u"C"_s);
  const auto rows = library.rows();
  ASSERT_EQ(rows.size(), 3);
  // The newest row comes first: of three rows, row 0 has number 3, row 1 has 2 and row 2 has 1.
  // Going by position keeps the check free of which title stands where.
  for (qsizetype i = 0; i < rows.size(); ++i)
    EXPECT_EQ(EpisodeData::number(rows[i].url.toLocalFile(), &library), 3 - i);
  EXPECT_EQ(EpisodeData::number(QDir(folder).filePath(u"elsewhere.corvane"_s), &library), std::nullopt);
  Library loading{folder, Library::State::loading, nullptr, nullptr};
  EXPECT_EQ(EpisodeData::number(a, &loading), std::nullopt) << "not listed before the library has loaded";
}

TEST_F(Screen, TheNumberStandsOnceTheLibraryHasReadItsFolderAndFollowsIt) {
  std::int64_t now = 1'800'000'000;
  // The library's clock is set by hand and moved on by 60 between the two packages, so their order
  // does not hang on how fast the test runs.
  library.setClock([&] { return now; });
  const QString older = made(u"Older"_s);
  now += 60;
  const QString newer = made(u"Newer"_s);
  // The studio started at the newer episode: its library has not read the folder yet, and the
  // episode just opened is all it lists.
  Library shelf{folder, Library::State::loading, &setup, nullptr};
  EpisodeData screen;
  // Set on the model as well as passed to open(): numbered() and the pages ask the model's own
  // library, not the one an opening was given.
  screen.setLibrary(&shelf);
  screen.setFolder(newer);
  finished(screen.open(QUrl::fromLocalFile(newer), &shelf, &desk));
  ASSERT_EQ(screen.kind(), EpisodeData::Kind::loaded);
  EXPECT_EQ(shelf.rows().size(), 1);
  EXPECT_FALSE(screen.numbered());
  for (const auto stage : {EpisodeStage::package, EpisodeStage::clips, EpisodeStage::publish})
    EXPECT_EQ(screen.page(stage), nullptr) << "nothing is shown or made under a number before the folder is read";
  // The mix page shows no number, so it does not wait for the folder to be read.
  EXPECT_NE(screen.page(EpisodeStage::mix), nullptr);

  QSignalSpy numbered(&screen, &EpisodeData::numberedChanged);
  // Reading the folder adds the older episode to the list. The open one becomes the first of two
  // rows and so gets number 2.
  finished(shelf.refresh());
  EXPECT_TRUE(screen.numbered());
  EXPECT_EQ(numbered.count(), 1);
  auto* publish = qobject_cast<PublishData*>(screen.page(EpisodeStage::publish));
  auto* clips = qobject_cast<ClipsData*>(screen.page(EpisodeStage::clips));
  auto* package = qobject_cast<PackageData*>(screen.page(EpisodeStage::package));
  ASSERT_TRUE(publish && clips && package);
  EXPECT_EQ(publish->number(), 2);
  EXPECT_TRUE(publish->headView().value(u"facts"_s).toString().startsWith(u"Episode 2"_s));
  EXPECT_TRUE(publish->folder().endsWith(u"/Corvane/Episode 2"_s)) << publish->folder().toStdString();
  EXPECT_EQ(clips->number(), 2);
  EXPECT_EQ(package->coverNumber(), u"EP 2"_s);

  // The older episode goes: this one is the first, and the release folder of that number, made
  // for it already, is found made.
  const QDir release(QDir(folder).filePath(u"Exports/Corvane/Episode 1"_s));
  ASSERT_TRUE(release.mkpath(u"."_s));
  // The marker file holds this episode's id and a sound file lies beside it; with both there, the
  // folder counts as this episode's release, already made.
  for (const auto& [name, text] : {std::pair(u".corvane-episode"_s, screen.episode()->episode().id.value),
                                   std::pair(u"Newer.mp3"_s, std::string("sound"))}) {
    QFile file(release.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(text));
  }
  // Removed on the disk only. The library learns of it at the next refresh, which leaves one row,
  // and the open episode's number falls from 2 to 1.
  ASSERT_TRUE(QDir(older).removeRecursively());
  finished(shelf.refresh());
  // The models are not asked for again: the pointers from before must show the new number, so the
  // change of the library has to reach models already made.
  EXPECT_EQ(publish->number(), 1);
  EXPECT_TRUE(publish->headView().value(u"facts"_s).toString().startsWith(u"Episode 1"_s));
  EXPECT_EQ(publish->state().kind, PublishData::Kind::made);
  EXPECT_EQ(publish->state().folder, release.path());
  EXPECT_EQ(clips->number(), 1);
  EXPECT_EQ(package->coverNumber(), u"EP 1"_s);
  // The desk belongs to the fixture and outlives this local model, so the episode is taken off it
  // before the model goes.
  screen.disappear();
}

TEST_F(Screen, TheToolbarFollowsTheState) {
  const QString package = made();
  data.setFolder(package);
  data.setStage(EpisodeStage::mix);
  EXPECT_EQ(data.title(), QString());
  // Built from the caption's two places: "Corvane" stands in for the missing show, and the length
  // is 0 while nothing is open.
  EXPECT_EQ(data.caption(), u"Corvane · 0:00"_s);
  EXPECT_EQ(data.stages().front().toMap().value(u"title"_s), u"Plan"_s) << "from plan while loading";
  EXPECT_EQ(data.exportModel(), nullptr);
  data.showExport();
  EXPECT_EQ(router.sheet(), Sheet::none) << "Export does nothing while loading";
  EXPECT_EQ(data.page(EpisodeStage::mix), nullptr);

  const auto episode = opened(package);
  // A new empty episode begins at the record stage; nothing planned or recorded.
  const auto items = data.stages();
  ASSERT_FALSE(items.isEmpty());
  EXPECT_EQ(items.front().toMap().value(u"title"_s), u"Record"_s);
  for (const auto& item : items) {
    const auto map = item.toMap();
    EXPECT_FALSE(map.value(u"ticked"_s).toBool());
    // Each item is checked both ways: Mix, set as the stage above, must be the active one, and the
    // others must not be.
    EXPECT_EQ(map.value(u"active"_s).toBool(), map.value(u"title"_s) == u"Mix"_s);
  }
  // The plan page shown before anything is planned: the switch offers it, marked.
  QSignalSpy shown(&data, &EpisodeData::shownChanged);
  data.setStage(EpisodeStage::plan);
  // The stage and the list of stages both change here, but the screen is told once.
  EXPECT_EQ(shown.count(), 1);
  ASSERT_FALSE(data.stages().isEmpty());
  EXPECT_EQ(data.stages().front().toMap().value(u"title"_s), u"Plan"_s);
  EXPECT_TRUE(data.stages().front().toMap().value(u"active"_s).toBool());
  data.setStage(EpisodeStage::mix);
  // Plan was offered only while it was the stage shown. Back at mix, with nothing planned, the
  // switch begins at Record again.
  EXPECT_EQ(data.stages().front().toMap().value(u"title"_s), u"Record"_s);
  data.showExport();
  EXPECT_EQ(router.sheet(), Sheet::exportSheet);
  // The caller owns the export model, so the test holds it in a unique pointer; the stage models
  // are held by the screen's model and must not be deleted here.
  std::unique_ptr<QObject> sheet(data.exportModel());
  auto* model = qobject_cast<ExportData*>(sheet.get());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->state().kind, ExportData::Kind::ready);
  EXPECT_EQ(data.page(EpisodeStage::mix), data.mix(episode));

  data.goTo(EpisodeStage::package);
  EXPECT_EQ(router.route(), Route::episode(package, EpisodeStage::package));
  // The export sheet was open until now: going to another stage also closes it.
  EXPECT_EQ(router.sheet(), Sheet::none);
}

TEST_F(Screen, AnEpisodeOfTheCurrentShowCarriesItsName) {
  // The show is added before the package is made and becomes the current one, whose name the
  // caption and the export files use.
  setup.add(u"Night Shift"_s, StudioSetup::People::solo);
  const QString package = made(QString());
  data.setFolder(package);
  opened(package);
  EXPECT_EQ(data.caption(), u"Night Shift · 0:00"_s);

  // The untitled episode's files are named after the show.
  std::unique_ptr<QObject> sheet(data.exportModel());
  auto* model = qobject_cast<ExportData*>(sheet.get());
  ASSERT_NE(model, nullptr);
  // Shared with the run, which holds its own copy of the pointer, so the list exists as long as
  // either side needs it.
  auto names = std::make_shared<QStringList>();
  // Stands in for the real export: it notes the names it was asked for and answers as cancelled,
  // so no file is written.
  model->setRun([names](const ExportData::Snapshot&, const std::vector<StudioAudio::ExportFile>& files,
                        const StudioAudio::ExportProgressHandler&, std::stop_token) {
    for (const auto& file : files) names->append(QString::fromStdString(file.url.filename().string()));
    return std::expected<std::vector<StudioAudio::ExportReport>, StudioAudio::ExportError>(
        std::unexpected(StudioAudio::ExportError::cancel()));
  });
  model->exportFiles();
  // The names are read only after the model has left the exporting state, since the run may not
  // have noted them before.
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->state().kind != ExportData::Kind::exporting; }, 10000));
  ASSERT_EQ(names->size(), 3);
  for (const QString& name : *names) EXPECT_TRUE(name.startsWith(u"Night Shift 20"_s)) << name.toStdString();
}

TEST_F(Screen, LeavingClearsTheDeskOnlyOfItsOwnEpisode) {
  const QString package = made(), other = made(u"Other"_s);
  data.setFolder(package);
  const auto episode = opened(package);
  data.disappear();
  EXPECT_EQ(desk.openEpisode(), nullptr);

  // The model is still loaded after leaving, so this puts its episode back on the desk; the second
  // leaving then has an episode of its own that could be cleared.
  finished(data.open(QUrl::fromLocalFile(package), &library, &desk));
  const auto next = another(other);
  // As when another screen opens its package before this one is told that it went.
  desk.setEpisode(next);
  data.disappear();
  EXPECT_EQ(desk.openEpisode(), next) << "another screen's episode stays";
}

TEST_F(Screen, TheMixModelFinishesToATargetAsOneStep) {
  const auto episode = opened(made());
  MixData* mix = data.mix(episode);
  EXPECT_EQ(mix->target(), -1600) << "a new episode is finished to the standard target";
  mix->finish(-1600);
  // Without this check a press on the target already set would fill the undo history with steps
  // that change nothing.
  EXPECT_FALSE(episode->canUndo()) << "the same target changes nothing";
  mix->finish(-1400);
  EXPECT_EQ(mix->target(), -1400);
  EXPECT_EQ(episode->undoTitle(), u"Undo Studio Sound"_s);
  // A copy of the episode's sound is changed and applied as an edit, past the mix model, so the
  // target must be read from the episode as it now stands.
  auto sound = *episode->episode().sound;
  sound.loudness = false;
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::setSound(sound), Change::sound));
  EXPECT_EQ(mix->target(), std::nullopt) << "not finished to a loudness";
}

TEST_F(Screen, ThePublishModelIsKeptForItsOpenEpisode) {
  const QString package = made();
  data.setFolder(package);
  const auto episode = opened(package);
  auto* publish = qobject_cast<PublishData*>(data.page(EpisodeStage::publish));
  ASSERT_NE(publish, nullptr);
  EXPECT_EQ(publish->episode(), episode);
  // The exports folder lies inside the library's own folder, under the same name the release
  // folders are found by.
  EXPECT_EQ(publish->exports(), QDir(folder).filePath(u"Exports"_s));
  EXPECT_EQ(publish->number(), 1);
  EXPECT_EQ(publish->state().kind, PublishData::Kind::ready);
  data.goTo(EpisodeStage::edit);
  // The edit page is really asked for in between, so the publish model must outlast another stage
  // being shown, not just a change of route.
  data.page(EpisodeStage::edit);
  EXPECT_EQ(data.page(EpisodeStage::publish), publish) << "coming back shows the same model";
  const auto other = another(made(u"Other"_s));
  // Asked with another open episode, the publish model is made anew, even though that episode was
  // never opened by this screen.
  EXPECT_NE(data.publish(other, &setup, std::nullopt, {}), publish);
}
