// A change's card: undo is offered only for the newest step of its history on the episode shown
// (or the brand kit's newest step), and review goes where the change shows.
#include "AppRouter.hpp"
#include "Desk.hpp"
#include "OpenEpisode.hpp"
#include "ProducerData.hpp"
#include "StandInSession.hpp"
#include "StudioSetup.hpp"
#include "StudioTools.hpp"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Corvane;
using C = ProducerChange;

namespace {

// toRfc4122 gives the identifier as 16 bytes in the standard's order, and these are copied one to
// one. The brand kit names its steps with a QUuid while a card stores this other type, so the two
// can be compared only after this step.
VezuveVor::UUID stepOf(const QUuid& id) {
  const QByteArray bytes = id.toRfc4122();
  VezuveVor::UUID step;
  std::copy(bytes.begin(), bytes.end(), step.bytes.begin());
  return step;
}

// Each test starts with one episode on the desk and the router on that episode's mix stage. The
// producer gets the desk and the router and no agents, so the tests ask about cards directly
// without running a turn.
class Cards : public ::testing::Test {
 protected:
  Cards() : settings(QDir(dir.path()).filePath(QStringLiteral("settings.ini")), QSettings::IniFormat), setup(dir.path(), &settings) {
    // Making an audio engine is set to fail with a device error, so opening the episode never
    // touches the machine's sound hardware.
    OpenEpisode::useEngines(
        [](std::shared_ptr<AudioCore::Sources>,
           AudioCore::Engine::MainExecutor) -> std::expected<AudioCore::Engine, AudioCore::AudioError> {
          return std::unexpected(AudioCore::AudioError::device);
        });
    setup.add(QStringLiteral("One"), StudioSetup::People::solo);
    VezuveVor::Episode start = VezuveVor::Episode::makeNew("Dreams", 1700000000, 1);
    start.research = VezuveVor::Research{.topic = "Dreams", .read = 0};
    auto made = VezuveVor::EpisodePackage::create(dir.filePath(QStringLiteral("E.corvane")).toStdString(), start);
    episode = std::make_shared<OpenEpisode>(*made, start, OpenEpisode::Transcripts{}, nullptr);
    desk.setEpisode(episode);
    // The route must name the same package as the desk's episode; the producer treats the episode
    // as shown only when the two agree.
    router.go(Route::episode(episode->packagePath(), EpisodeStage::mix));
  }
  // The desk lets go of the episode before the fixture does, and outstanding writes are waited for
  // while the temporary folder still exists, because members are destroyed after this body. The
  // engine factory is put back last, since it is shared by the whole process.
  ~Cards() override {
    desk.clearEpisode(episode.get());
    episode.reset();
    QCoro::waitFor(OpenEpisode::allWritten());
    OpenEpisode::useEngines({});
  }
  // One research step on the episode, as its card records it.
  C research(int findings) {
    // Builds the findings as JSON with a comma before each entry but the first. For 2 it gives
    // {"title":"F0","kind":"news"},{"title":"F1","kind":"news"}, and for 0 an empty list.
    std::string list;
    for (int i = 0; i < findings; ++i) list += std::string(i ? "," : "") + R"({"title":"F)" + std::to_string(i) + R"(","kind":"news"})";
    const auto tools = StudioTools::make(episode, nullptr, 2500, true);
    const auto result = QCoro::waitFor(tools->call(
        QStringLiteral("set_research"), QByteArray::fromStdString(R"({"angle":"A","why":"W","read":1,"findings":[)" + list + "]}")));
    EXPECT_FALSE(result.failed) << result.text.toStdString();
    // The step is read straight after the call, while it is still the newest. A later change would
    // make undoStep name another step, and the card would then carry the wrong one.
    return C{C::Research{findings, findings, findings}, *episode->history().undoStep()};
  }
  // Changes the palette through the show's setup and records the brand kit's newest step. This
  // history is separate from the episode's, so brand cards and episode cards do not push each
  // other down.
  C brand(const char* palette) {
    EXPECT_TRUE(setup.change(StudioSetup::BrandChange::colours, [palette](Brand& b) { b.palette = QString::fromUtf8(palette); }));
    return C{C::Look{QString::fromUtf8(palette).toStdString(), "Inter"}, stepOf(*setup.brandUndoStep())};
  }

  // The order of these members matters. The settings and the setup take the folder's path, the
  // router takes the session and the setup, and the producer takes the desk and the router;
  // destruction runs the other way, so nothing outlives what it points to.
  QTemporaryDir dir;
  QSettings settings;
  StudioSetup setup;
  StandInSession session;
  Desk desk;
  AppRouter router{Route::to(Route::Kind::home), &session, &setup};
  std::shared_ptr<OpenEpisode> episode;
  ProducerData producer{nullptr, &desk, &router, nullptr, std::nullopt, nullptr};
};

TEST_F(Cards, OnlyTheNewestStepOfTheShownEpisodeCanBeUndone) {
  const C first = research(1);
  const C second = research(2);
  // The first step is still in the history, but undoing it would mean taking back the second as
  // well, so it is not offered.
  EXPECT_FALSE(producer.canUndo(first));
  EXPECT_TRUE(producer.canUndo(second));
  episode->undo();
  EXPECT_TRUE(producer.canUndo(first));
  EXPECT_FALSE(producer.canUndo(second)) << "an undone step is no longer offered";
  // Another page shows the studio thread: no episode change can be undone from there.
  router.go(Route::to(Route::Kind::home));
  EXPECT_EQ(producer.shownKey(), QStringLiteral("studio"));
  // The first step is still the newest of the desk's episode here. It is refused purely because
  // the page does not show that episode.
  EXPECT_FALSE(producer.canUndo(first));
  // The route names another package than the desk's episode.
  router.go(Route::episode(dir.filePath(QStringLiteral("Other.corvane")), EpisodeStage::mix));
  // The desk still holds its episode, but the route's path differs, so no episode counts as shown
  // and undo is refused although the step is the newest.
  EXPECT_EQ(producer.shownEpisode(), nullptr);
  EXPECT_FALSE(producer.canUndo(first));
}

TEST_F(Cards, BrandStepsFollowTheBrandKitsOwnHistoryFromAnyPage) {
  router.go(Route::to(Route::Kind::home));
  const C earlier = brand("forest");
  const C later = brand("paper");
  EXPECT_FALSE(producer.canUndo(earlier));
  EXPECT_TRUE(producer.canUndo(later));
  // The undo goes through the setup and not through the card, which shows that canUndo reads the
  // current history instead of remembering what it offered.
  setup.undoBrand();
  EXPECT_TRUE(producer.canUndo(earlier));
  EXPECT_FALSE(producer.canUndo(later));
  // Reviewing a brand change works from the home page because the brand kit belongs to no episode;
  // an episode change reviewed from there goes nowhere, as the last test of this group shows.
  producer.review(earlier);
  EXPECT_EQ(router.route(), Route::to(Route::Kind::brandKit));
}

TEST_F(Cards, ReviewGoesToTheStageAndTabOfTheChange) {
  const QString package = episode->packagePath();
  // What review should leave behind for one kind of change. An empty tab means that the router
  // must hold no wish for that tab afterwards.
  struct Case {
    C::Made made;
    Route to;
    std::optional<PlanTab> plan;
    std::optional<ClipsTab> clips;
  };
  const Case cases[] = {
      {C::Research{}, Route::episode(package, EpisodeStage::plan), PlanTab::research, std::nullopt},
      {C::Voice{}, Route::episode(package, EpisodeStage::plan), PlanTab::script, std::nullopt},
      {C::Script{}, Route::episode(package, EpisodeStage::plan), PlanTab::script, std::nullopt},
      {C::Clip{}, Route::episode(package, EpisodeStage::clips), std::nullopt, ClipsTab::moments},
      {C::Scene{}, Route::episode(package, EpisodeStage::clips), std::nullopt, ClipsTab::scene},
      {C::Marks{}, Route::episode(package, EpisodeStage::edit), std::nullopt, std::nullopt},
      {C::Release{}, Route::episode(package, EpisodeStage::publish), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Starting each case from the mix stage makes the route seen below the work of review. A tab
    // wish must not survive from the case before either: Marks comes right after Scene, which asks
    // for a clips tab, and expects none.
    router.go(Route::episode(package, EpisodeStage::mix));
    // The step is left empty, since the destination follows from the kind of change alone and the
    // history is not consulted.
    producer.review(C{c.made, {}});
    EXPECT_EQ(router.route(), c.to) << C::caseName(c.made.index());
    EXPECT_EQ(router.wantsPlanTab(), c.plan) << C::caseName(c.made.index());
    EXPECT_EQ(router.wantsClipsTab(), c.clips) << C::caseName(c.made.index());
  }
  // A change without a stage, and any episode change from a page that is no episode's, go nowhere.
  router.go(Route::episode(package, EpisodeStage::mix));
  // A tab wish is set beforehand so that the test can tell "left alone" from "cleared": after
  // reviewing a rename both the route and this wish must be unchanged.
  router.setWantsPlanTab(PlanTab::research);
  producer.review(C{C::Renamed{"New"}, {}});
  EXPECT_EQ(router.route(), Route::episode(package, EpisodeStage::mix));
  EXPECT_EQ(router.wantsPlanTab(), PlanTab::research);
  router.go(Route::to(Route::Kind::home));
  producer.review(C{C::Research{}, {}});
  EXPECT_EQ(router.route(), Route::to(Route::Kind::home));
}

}  // namespace

namespace {

TEST_F(Cards, TheCardOffersLookUndoOrTheHint) {
  using A = ProducerData::CardActions;
  const C older = research(1);
  const C newer = research(2);
  // The three answers depend on each other. Look needs a place where the change shows, undo needs
  // the newest step, and the hint stands in for undo while the step is in the history under a
  // newer one. An undone step gets neither undo nor hint.
  EXPECT_EQ(producer.cardActions(newer), (A{.look = true, .undo = true, .hint = false}));
  EXPECT_EQ(producer.cardActions(older), (A{.look = true, .undo = false, .hint = true}));
  // The card's Undo takes back exactly its step; an older card's does nothing.
  producer.undo(older);
  // Had the older card simply called the episode's undo, the newer step would have been taken back
  // in its place; the card's step is compared with the newest one first.
  EXPECT_TRUE(episode->history().holds(newer.step));
  producer.undo(newer);
  EXPECT_FALSE(episode->history().holds(newer.step));
  EXPECT_EQ(producer.cardActions(newer), (A{.look = true, .undo = false, .hint = false}));
  // With the newer step gone, the older one is the newest again, so its card changes from the hint
  // back to undo.
  EXPECT_EQ(producer.cardActions(older), (A{.look = true, .undo = true, .hint = false}));
  // A rename has nothing to look at.
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::rename("Night trains"), Change::rename));
  // The rename is applied to the episode directly, so the card is put together by hand with the
  // step the history reports right after it.
  const C renamed{C::Renamed{"Night trains"}, *episode->history().undoStep()};
  EXPECT_EQ(producer.cardActions(renamed), (A{.look = false, .undo = true, .hint = false}));
  // A brand change is taken back through the show store, from any page.
  const C look = brand("forest");
  router.go(Route::to(Route::Kind::settings));
  EXPECT_EQ(producer.cardActions(look), (A{.look = true, .undo = true, .hint = false}));
  // The rename is still the newest step of its episode, yet with the settings page open neither
  // undo nor the hint is given.
  EXPECT_EQ(producer.cardActions(renamed), (A{.look = false, .undo = false, .hint = false}));  // no episode on screen
  producer.undo(look);
  // A single brand change was made, so taking it back leaves the brand history with no step to
  // undo. The card keeps its look, because the brand kit page can still be opened.
  EXPECT_FALSE(setup.brandUndoStep());
  EXPECT_EQ(producer.cardActions(look), (A{.look = true, .undo = false, .hint = false}));
}

}  // namespace
