#include "ClipPackage.hpp"
#include "ClipsData.hpp"
#include "ClipsTexts.hpp"
#include "AppRouter.hpp"
#include "Desk.hpp"
#include "Finished.hpp"
#include "MediaProbe.hpp"
#include "OpenEpisode.hpp"
#include "Player.hpp"
#include "SceneData.hpp"
#include "StudioSetup.hpp"

#include <AudioCore/Engine.hpp>
#include <VezuveVor/document/Edit.hpp>

#include <QDir>
#include <QFile>
#include <Agents.hpp>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

using namespace Corvane;
using namespace ClipTest;
using namespace Qt::StringLiterals;
using VezuveVor::EntityID;
using VezuveVor::Moment;
using Behind = Moment::Behind;
using Size = Moment::Size;

namespace {

constexpr std::int64_t oneSecond = 48000;

// A package with one voice: a quiet oneSecond, then five seconds of tone, and ten words timed over
// the tone by a transcript; moments over the words (and one over none), opened as the studio
// opens it.
struct Stage : Package {
  QString library = QString::fromStdString((root / "Music").string());
  StudioSetup setup{library, nullptr};
  std::shared_ptr<OpenEpisode> open;
  Desk desk;
  EntityID first = EntityID::make('v'), second_ = EntityID::make('v'), silent = EntityID::make('v');

  static Moment moment(EntityID id, double from, double to, std::optional<int> score, bool picked,
                       std::vector<Size> sizes = {Size::vertical}) {
    return {id, std::int64_t(from * oneSecond), std::int64_t(to * oneSecond), "Clip " + id.value.substr(1, 3), score, picked,
            Behind::cover, Moment::Captions::word, std::move(sizes)};
  }

  explicit Stage(std::vector<Moment> moments = {}, bool transcript = true) {
    OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
      return AudioCore::Engine::fake(std::move(sources), std::move(main));
    });
    const fs::path wav = root / "voice.wav";
    EXPECT_TRUE(run("sox", {"-n", "-r", "48000", "-c", "1", "-b", "16", QString::fromStdString(wav.string()), "synth",
                            "5", "sine", "330", "vol", "0.4", "pad", "1", "0"}));
    const auto source = take(wav, "voice");
    if (moments.empty())
      moments = {moment(first, 1.0, 3.0, 90, false), moment(second_, 3.5, 5.5, 70, false),
                 moment(silent, 0.1, 0.6, 60, false)};
    episode.moments = moments;
    EXPECT_TRUE(VezuveVor::EpisodePackage::create(package.url, episode));
    if (transcript) {
      std::vector<VezuveVor::Transcript::Word> words;
      const char* texts[] = {"One", "two", "three.", "Four", "five", "six.", "Seven", "eight", "nine", "ten."};
      for (int i = 0; i < 10; ++i)
        words.push_back({texts[i], std::int64_t((1.0 + 0.45 * i) * oneSecond), std::int64_t((1.3 + 0.45 * i) * oneSecond)});
      EXPECT_TRUE(package.write(VezuveVor::Transcript("en", words), source.id));
    }
    open = CorvaneTesting::finished(
               OpenEpisode::open(QUrl::fromLocalFile(QString::fromStdString(package.url.string())), {}))
               .episode;
    // The transcripts are read after the document.
    EXPECT_TRUE(QTest::qWaitFor([&] { return open->transcriptsRead(); }, 20000));
  }

  // The model as the stage makes it, once its words (read on a worker) have landed unless told not to wait.
  std::unique_ptr<ClipsData> model(ProducerData* producer = nullptr, bool waitForWords = true) {
    auto data = std::make_unique<ClipsData>(open, &setup, 3, QString::fromStdString((root / "Movies").string()),
                                            std::make_unique<SceneData>(open, nullptr, SceneData::Input::live()), producer, &desk);
    data->setTicks({5, 10});
    if (waitForWords) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return data->wordsRead(); }, 60000));
    }
    return data;
  }
  const Moment& stored(const EntityID& id) const {
    for (const auto& m : open->episode().moments)
      if (m.id == id) return m;
    throw std::runtime_error("no such moment");
  }
};

// A renderer that writes a small file per size and says so, failing the clips named "fail".
ClipsData::Renderer fakeRenderer(std::vector<QString>* names = nullptr) {
  return [names](const ClipRender::Clip& clip, const ClipRender::Played&, const ClipRender::Look&,
                 const fs::path& into, const std::function<void()>& made,
                 std::stop_token) -> std::expected<std::vector<fs::path>, ClipRender::Failure> {
    if (names) names->push_back(clip.name);
    if (clip.name.endsWith(u"fail")) return std::unexpected(ClipRender::Failure{ClipRender::Failure::Kind::movie, {}});
    std::vector<fs::path> files;
    fs::create_directories(into);
    for (Size size : clip.moment.sizes) {
      files.push_back(into / ClipRender::movieName(clip.name, size).toStdString());
      std::ofstream(files.back()) << "movie";
      made();
    }
    return files;
  };
}

bool waitFor(const std::function<bool()>& done, int ms = 60000) { return QTest::qWaitFor(done, ms); }

}  // namespace

TEST(ClipsData, ClipsAreTheMomentsWhoseWordsCanBeRead) {
  Stage stage;
  // The words are read off the main thread: until they land nothing is shown, not even an empty
  // state, and then the clips come with one change of the count.
  auto data = stage.model(nullptr, false);
  // A worker that finished before the model awaited it lands at once.
  const bool landedAtOnce = data->wordsRead();
  int counted = 0;
  if (!landedAtOnce) {
    EXPECT_TRUE(data->clips().empty());
    EXPECT_EQ(data->empty(), std::nullopt);
    EXPECT_FALSE(data->emptyView()[u"shown"_s].toBool());
    EXPECT_FALSE(data->barView()[u"tags"_s].toBool());
    EXPECT_EQ(data->cardCount(), 0);
    QObject::connect(data.get(), &ClipsData::countChanged, [&] { ++counted; });
  }
  ASSERT_TRUE(waitFor([&] { return data->wordsRead(); }));
  if (!landedAtOnce) { EXPECT_EQ(counted, 1); }
  EXPECT_EQ(data->cardCount(), 2);
  EXPECT_EQ(data->selected(), stage.first);
  const auto clips = data->clips();
  ASSERT_EQ(clips.size(), 2u);  // the moment over the quiet oneSecond has no words
  EXPECT_EQ(clips[0].moment.id, stage.first);
  EXPECT_EQ(data->current()->moment.id, stage.first);
  EXPECT_EQ(data->empty(), std::nullopt);
  EXPECT_EQ(QString::fromStdString(clips[0].words.hook()), u"One two three."_s);

  // A removed selection falls back to the first clip.
  data->setSelected(EntityID::make('v'));
  EXPECT_EQ(data->current()->moment.id, stage.first);

  Stage noMoments({Stage::moment(EntityID::make('v'), 0.1, 0.5, 1, false)});
  EXPECT_TRUE(noMoments.model()->clips().empty());
  EXPECT_EQ(noMoments.model()->current(), std::nullopt);
  EXPECT_EQ(noMoments.model()->empty(), ClipsData::Empty::nothing);
  Stage untranscribed({}, false);
  EXPECT_EQ(untranscribed.model()->empty(), ClipsData::Empty::noTranscript);
}

TEST(ClipsData, PicksSizesAndTrimsAreUndoSteps) {
  Stage stage;
  auto data = stage.model();
  EXPECT_EQ(data->picked(), 0);
  data->open(stage.first);  // the current clip: picked
  EXPECT_TRUE(stage.stored(stage.first).picked);
  EXPECT_EQ(data->picked(), 1);
  EXPECT_EQ(data->videos(), 1);
  stage.open->undo();
  EXPECT_FALSE(stage.stored(stage.first).picked);
  data->open(stage.second_);  // another clip: only selected
  EXPECT_EQ(data->current()->moment.id, stage.second_);
  EXPECT_FALSE(stage.stored(stage.second_).picked);

  // Sizes in order, the last one kept.
  struct Case {
    Size toggled;
    std::vector<Size> sizes;
  };
  for (const Case& c : {Case{Size::vertical, {Size::vertical}}, Case{Size::wide, {Size::vertical, Size::wide}},
                        Case{Size::square, {Size::vertical, Size::square, Size::wide}},
                        Case{Size::vertical, {Size::square, Size::wide}}, Case{Size::square, {Size::wide}},
                        Case{Size::wide, {Size::wide}}}) {
    data->toggle(c.toggled);
    EXPECT_EQ(stage.stored(stage.second_).sizes, c.sizes);
  }
  data->open(stage.second_);
  EXPECT_EQ(data->videos(), 1);
  EXPECT_EQ(data->fromSentence(), 0);

  // A word at a time: the trimmed clip starts at its oneSecond word, and cannot lose all its words.
  const auto before = data->current()->words.words.size();
  ASSERT_TRUE(data->trimmed(1, 0));
  data->trim(1, 0);
  EXPECT_EQ(data->current()->words.words.size(), before - 1);
  EXPECT_EQ(data->trimmed(10, 0), std::nullopt);
  data->choose(Behind::waveform);
  data->choose(Moment::Captions::line);
  EXPECT_EQ(stage.stored(stage.second_).behind, Behind::waveform);
  EXPECT_EQ(stage.stored(stage.second_).captions, Moment::Captions::line);
  // Photo and video are not on offer here: a clip asking for them stands on the cover.
  EXPECT_EQ(data->behinds(), (std::vector<Behind>{Behind::cover, Behind::waveform}));
  Moment asking = stage.stored(stage.second_);
  asking.behind = Behind::video;
  EXPECT_EQ(data->behind(asking), Behind::cover);
}

TEST(ClipsData, TheFolderLookAndTexts) {
  Stage stage;
  auto data = stage.model();
  EXPECT_EQ(data->folder(), stage.root / "Movies" / "Corvane" / "Episode 3");
  EXPECT_EQ(data->numberText(), u"EP 3"_s);
  stage.setup.add(u"My/Show"_s, StudioSetup::People::solo);
  EXPECT_EQ(data->folder(), stage.root / "Movies" / "My Show" / "Episode 3");
  ClipsData unnumbered(stage.open, &stage.setup, std::nullopt, QString::fromStdString((stage.root / "M").string()),
                       std::make_unique<SceneData>(stage.open, nullptr, SceneData::Input::live()));
  EXPECT_EQ(unnumbered.folder(), stage.root / "M" / "My Show" / "Talk");
  EXPECT_EQ(unnumbered.numberText(), QString());
  (void)stage.open->apply(VezuveVor::Edit::rename("  "), Change::rename);
  EXPECT_EQ(unnumbered.title(), ClipsTexts::untitled);
  EXPECT_EQ(unnumbered.folder(), stage.root / "M" / "My Show" / "Untitled episode");

  const fs::path home = QDir::homePath().toStdString();
  EXPECT_EQ(ClipsData::shownFolder(home / "Movies" / "Corvane" / "My Show" / "Episode 12"),
            u"Movies \u25B8 Corvane \u25B8 My Show \u25B8 Episode 12"_s);
  EXPECT_EQ(ClipsData::shownFolder("/srv/films/x"), u"srv \u25B8 films \u25B8 x"_s);

  const ClipRender::Look look = data->frameLook();
  EXPECT_EQ(look.show, u"My/Show"_s);
  EXPECT_EQ(look.number, u"EP 3"_s);
  EXPECT_EQ(look.palette, Palette::midnight);
  EXPECT_EQ(look.captionScale, 1.0);

  // The cards' hooks are drawn in the family the captions are rendered in.
  const auto cardFont = [&] { return data->cardsView()[0].toMap()[u"font"_s].toString(); };
  ASSERT_FALSE(data->cardsView().isEmpty());
  EXPECT_EQ(cardFont(), u"Inter"_s);
  ASSERT_TRUE(stage.setup.change(StudioSetup::BrandChange::type, [](Brand& brand) { brand.font = Brand::Font::fraunces; }));
  EXPECT_EQ(data->frameLook().font, Brand::Font::fraunces);
  EXPECT_EQ(cardFont(), u"Fraunces"_s);
}

TEST(ClipsData, ThePreviewFollowsThePlayerAndEndsByItself) {
  Stage stage;
  auto data = stage.model();
  data->togglePreview();
  ASSERT_TRUE(data->previewing());
  stage.open->player()->pause();
  EXPECT_TRUE(waitFor([&] { return !data->previewing(); }));
  data->startPreview();
  ASSERT_TRUE(data->previewing());
  data->open(stage.second_);  // selecting another clip stops it
  EXPECT_FALSE(data->previewing());
}

// Two clips made from sentences, the later one first as the list holds them (newest first): the
// first picked is clip 1. The brand kit's respelling, added after the title was written, spells
// the title as it spells the captions.
TEST(ClipsData, ClipsAreNumberedInTheirEpisodesOrderAndTitledAsTheCaptionsSpell) {
  auto later = Stage::moment(EntityID::make('v'), 3.5, 5.5, std::nullopt, true);
  later.title = "Four five six.";
  auto earlier = Stage::moment(EntityID::make('v'), 1.0, 3.0, std::nullopt, true);
  earlier.title = "One two three.";
  Stage stage({later, earlier});
  stage.open->setNames({{"four", "Fore"}});
  auto data = stage.model();
  ASSERT_TRUE(waitFor([&] { return data->wordsRead() && data->clips().size() == 2; }));
  EXPECT_EQ(data->clips().front().moment.title, "Fore five six.");
  EXPECT_EQ(stage.stored(later.id).title, "Four five six.") << "the episode keeps what was written";
  std::vector<QString> names;
  data->setRenderer(fakeRenderer(&names));
  data->renderClips();
  ASSERT_TRUE(waitFor([&] { return data->render().state == ClipsData::Render::State::saved; }));
  EXPECT_EQ(names, (std::vector<QString>{u"1 One two three."_s, u"2 Fore five six."_s}));
}

TEST(ClipsData, RendersEveryPickedClipAndSumsUp) {
  Stage stage({Stage::moment(EntityID::make('v'), 1.0, 3.0, 90, true, {Size::vertical, Size::wide}),
               Stage::moment(EntityID::make('v'), 3.5, 5.5, 70, true, {Size::square})});
  auto data = stage.model();
  std::vector<QString> names;
  data->setRenderer(fakeRenderer(&names));
  EXPECT_EQ(data->videos(), 3);
  std::vector<int> done;
  QObject::connect(data.get(), &ClipsData::renderChanged, [&] {
    if (data->render().state == ClipsData::Render::State::working) done.push_back(data->render().done);
  });
  data->renderClips();
  data->renderClips();  // pressing again while working changes nothing
  ASSERT_TRUE(waitFor([&] { return data->render().state == ClipsData::Render::State::saved; }));
  EXPECT_EQ(done, (std::vector<int>{0, 1, 2, 3}));
  const auto saved = data->saved();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->clips, 2);
  EXPECT_EQ(saved->files.size(), 3u);
  EXPECT_EQ(saved->bytes, 15);
  EXPECT_EQ(saved->folder, data->folder());
  EXPECT_TRUE(saved->failed.isEmpty());
  EXPECT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[0].startsWith(u"1 Clip"));
  EXPECT_TRUE(names[1].startsWith(u"2 Clip"));
  EXPECT_FALSE(stage.desk.hasEndings());

  // Unpicking after the render hides the summary and keeps the files.
  data->open(data->current()->moment.id);
  EXPECT_EQ(data->saved(), std::nullopt);
  EXPECT_EQ(data->render().state, ClipsData::Render::State::saved);
  for (const auto& file : saved->files) EXPECT_TRUE(fs::exists(file));
}

TEST(ClipsData, AFailedClipIsListedAndTheTenthIsNamedByItsNumber) {
  std::vector<Moment> moments;
  for (int i = 0; i < 10; ++i) moments.push_back(Stage::moment(EntityID::make('v'), 1.0 + 0.4 * (i % 5), 1.4 + 0.4 * (i % 5) + 0.5, 50, true));
  moments[3].title = "fail";
  Stage stage(moments);
  auto data = stage.model();
  std::vector<QString> names;
  data->setRenderer(fakeRenderer(&names));
  data->renderClips();
  ASSERT_TRUE(waitFor([&] { return data->render().state == ClipsData::Render::State::saved; }));
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[9].left(3), u"10 "_s);
  EXPECT_EQ(data->saved()->failed, QStringList{u"fail"_s});
  EXPECT_EQ(data->saved()->clips, 9);
  EXPECT_EQ(data->saved()->files.size(), 9u);
}

TEST(ClipsData, QuittingCancelsTheRenderAndLeavesItIdle) {
  Stage stage({Stage::moment(EntityID::make('v'), 1.0, 3.0, 90, true), Stage::moment(EntityID::make('v'), 3.5, 5.5, 70, true)});
  auto data = stage.model();
  std::atomic<bool> entered = false;
  data->setRenderer([&](const ClipRender::Clip&, const ClipRender::Played&, const ClipRender::Look&, const fs::path&,
                        const std::function<void()>&, std::stop_token stop)
                        -> std::expected<std::vector<fs::path>, ClipRender::Failure> {
    entered = true;
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::unexpected(ClipRender::Failure{ClipRender::Failure::Kind::cancelled, {}});
  });
  data->renderClips();
  ASSERT_TRUE(waitFor([&] { return entered.load(); }));
  EXPECT_TRUE(stage.desk.hasEndings());
  CorvaneTesting::finished(stage.desk.finishForQuit());
  EXPECT_EQ(data->render().state, ClipsData::Render::State::idle);
  EXPECT_FALSE(stage.desk.hasEndings());
}

// With the real renderer: a moment placed after a cut plays its own stretch of the edited time
// line, and quitting part way leaves only finished videos and nothing temporary.
TEST(ClipsData, RealRendersPlayTheEditedRangeAndStopCleanly) {
  Stage stage({Stage::moment(EntityID::make('v'), 1.0, 3.0, 90, true, {Size::square})});
  // Cut half a oneSecond of the quiet lead: the clip's words move earlier on the edited time line.
  ASSERT_TRUE(stage.open->apply(VezuveVor::Edit::cut({int64_t(0.2 * oneSecond), int64_t(0.7 * oneSecond)}), Change::cut));
  auto data = stage.model();
  const auto clips = data->clips();
  ASSERT_EQ(clips.size(), 1u);
  // The clip's moment in edited time, as the words now stand.
  data->renderClips();
  ASSERT_TRUE(waitFor([&] { return data->render().state == ClipsData::Render::State::saved; }, 120000));
  const auto saved = data->saved();
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->files.size(), 1u);
  const QByteArray raw = MediaProbe::run("ffmpeg", {"-v", "error", "-i", QString::fromStdString(saved->files[0].string()),
                                                    "-af", "pan=mono|c0=c0", "-ar", "48000", "-f", "f32le", "-"});
  const auto* samples = reinterpret_cast<const float*>(raw.constData());
  const std::size_t count = std::size_t(raw.size()) / sizeof(float);
  ASSERT_GT(count, std::size_t(oneSecond));
  // The tone sounds all through the clip (its fades aside): none of the quiet lead is heard.
  for (std::size_t at = 4800; at + 4800 < count - 9600; at += 4800) {
    double sum = 0;
    for (std::size_t i = at; i < at + 4800; ++i) sum += double(samples[i]) * samples[i];
    EXPECT_GT(10 * std::log10(sum / 4800 + 1e-12), -30) << at;
  }
}

#ifdef STAGETOOL
// The command line renders through the same model: each video's path as it is finished, then the
// summary; a package that cannot be opened makes it exit non-zero.
TEST(StageTool, ClipsRendersEveryPickedClipIntoTheHomesMovies) {
  Stage stage({Stage::moment(EntityID::make('v'), 1.0, 2.2, 90, true, {Size::vertical, Size::square}),
               Stage::moment(EntityID::make('v'), 3.5, 4.5, 70, false)});
  const QString home = QString::fromStdString((stage.root / "home").string());
  QProcess tool;
  tool.start(STAGETOOL, {"clips", QString::fromStdString(stage.package.url.string()), "--home", home, "--number", "7"});
  ASSERT_TRUE(tool.waitForFinished(170000));
  const QString out = QString::fromUtf8(tool.readAllStandardOutput());
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << out.toStdString();
  const QString folder = QDir(home).filePath(u"Movies/Corvane/Corvane/Episode 7"_s);
  const QString title = QString::fromStdString(stage.open->episode().moments[0].title);
  EXPECT_EQ(lines[0], QDir(folder).filePath(u"1 "_s + title + u" (9x16).mp4"_s));
  EXPECT_EQ(lines[1], QDir(folder).filePath(u"1 "_s + title + u" (1x1).mp4"_s));
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(MediaProbe::stream(lines[i], "video").value("codec_name").toString(), u"h264"_s) << lines[i].toStdString();
  EXPECT_TRUE(lines[2].startsWith(u"1 clip saved in "_s)) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].contains(u": 2 files, "_s)) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].endsWith(u", with captions burned in."_s)) << lines[2].toStdString();

  QProcess missing;
  missing.start(STAGETOOL, {"clips", QString::fromStdString((stage.root / "none.corvane").string()), "--home", home});
  ASSERT_TRUE(missing.waitForFinished(60000));
  EXPECT_NE(missing.exitCode(), 0);
}
#endif

// Ranking is asked for only with a Producer whose brain is ready: without one the button stays
// dimmed, nothing is sent, and the episode is not counted as asked, so a later showing can ask.
TEST(ClipsData, RankingWaitsForAReadyBrain) {
  Stage stage({Stage::moment(EntityID::make('v'), 1.0, 3.0, std::nullopt, false)});  // from a sentence
  auto alone = stage.model();
  EXPECT_FALSE(alone->canAsk());
  alone->appear();
  alone->findMoments();
  EXPECT_FALSE(alone->ranking());

  const QString producerFolder = QString::fromStdString((stage.root / "Producer").string());
  QDir().mkpath(producerFolder);
  Agents agents(producerFolder, QString::fromStdString((stage.root / "no-engine").string()));
  ProducerData producer(&agents, nullptr, nullptr, nullptr, producerFolder, nullptr);
  auto data = stage.model(&producer);
  EXPECT_FALSE(data->canAsk());
  data->appear();
  data->findMoments();
  EXPECT_FALSE(producer.working());
  EXPECT_FALSE(data->ranking());
  EXPECT_TRUE(ClipsTexts::rankingPrompt.startsWith(u"Find this episode's best moments for short clips: read the transcript, then call propose_clips once"_s));
}

// A transcript replaced by another of the same count is read again: the captions never go stale.
TEST(ClipsData, AReplacedTranscriptIsReadAgain) {
  Stage stage;
  auto data = stage.model();
  EXPECT_EQ(QString::fromStdString(data->clips()[0].words.hook()), u"One two three."_s);
  const auto source = stage.open->episode().takes[0].source;
  std::vector<VezuveVor::Transcript::Word> words;
  const char* texts[] = {"Uno", "dos", "tres.", "Cuatro", "cinco", "seis.", "Siete", "ocho", "nueve", "diez."};
  for (int i = 0; i < 10; ++i)
    words.push_back({texts[i], std::int64_t((1.0 + 0.45 * i) * oneSecond), std::int64_t((1.3 + 0.45 * i) * oneSecond)});
  int shown = 0;
  QObject::connect(data.get(), &ClipsData::shownChanged, [&] { ++shown; });
  stage.open->add(VezuveVor::Transcript("es", words), source);
  EXPECT_EQ(stage.open->transcripts().size(), 1u);
  EXPECT_FALSE(data->wordsCurrent());
  ASSERT_TRUE(waitFor([&] { return data->wordsCurrent(); }));
  EXPECT_GE(shown, 2);  // the change, then the words read again
  EXPECT_EQ(QString::fromStdString(data->clips()[0].words.hook()), u"Uno dos tres."_s);
  EXPECT_EQ(data->cardsView()[0].toMap()[u"hook"_s].toString(), u"Uno dos tres."_s);

  // A render pressed before the new words have landed burns in the new words, not the held ones.
  data->open(stage.first);  // picked
  for (int i = 0; i < 10; ++i) words[std::size_t(i)].text = i == 0 ? "Un" : "mot";
  stage.open->add(VezuveVor::Transcript("fr", words), source);
  ASSERT_FALSE(data->wordsCurrent());
  QString burnt;
  auto renderer = fakeRenderer();
  data->setRenderer([&](const ClipRender::Clip& clip, const ClipRender::Played& played, const ClipRender::Look& look,
                        const fs::path& into, const std::function<void()>& made, std::stop_token stop) {
    burnt = QString::fromStdString(clip.words.hook());
    return renderer(clip, played, look, into, made, stop);
  });
  data->renderClips();
  ASSERT_TRUE(waitFor([&] { return data->render().state == ClipsData::Render::State::saved; }));
  EXPECT_TRUE(burnt.startsWith(u"Un mot"_s)) << burnt.toStdString();
}

// What the bar shows in each state, driven through the model as the screen drives it.
TEST(ClipsData, TheBarFollowsPicksRendersAndChanges) {
  Stage stage({Stage::moment(EntityID::make('v'), 1.0, 3.0, 90, false), Stage::moment(EntityID::make('v'), 3.5, 5.5, std::nullopt, false)});
  auto data = stage.model();
  data->setRenderer(fakeRenderer());
  const auto bar = [&] { return data->barView(); };
  struct Row {
    const char* picked;
    const char* action;
    bool enabled;
  };
  const auto expect = [&](const Row& row, int line) {
    const auto shown = bar();
    EXPECT_EQ(shown[u"pickedTag"_s].toString(), QString::fromUtf8(row.picked)) << line;
    EXPECT_EQ(shown[u"actionTitle"_s].toString(), QString::fromUtf8(row.action)) << line;
    EXPECT_EQ(shown[u"actionEnabled"_s].toBool(), row.enabled) << line;
    EXPECT_EQ(shown[u"sentenceTag"_s].toString(), u"1 from a sentence you picked"_s) << line;
  };
  expect({"0 of 2 picked", "Render 0 clips", false}, __LINE__);
  data->barAction();  // dimmed: nothing starts
  EXPECT_EQ(data->render().state, ClipsData::Render::State::idle);
  data->openClip(QString::fromStdString(data->current()->moment.id.value));
  expect({"1 of 2 picked", "Render 1 clip", true}, __LINE__);
  data->barAction();
  EXPECT_EQ(data->render().state, ClipsData::Render::State::working);
  EXPECT_EQ(data->stripsView()[u"rendering"_s].toString(), u"Rendering video 1 of 1 on this computer, with captions burned in\u2026"_s);
  expect({"1 of 2 picked", "Render 1 clip", false}, __LINE__);
  ASSERT_TRUE(waitFor([&] { return data->render().state == ClipsData::Render::State::saved; }));
  expect({"1 of 2 picked", "Plan the release", true}, __LINE__);
  EXPECT_EQ(data->stripsView()[u"rendering"_s].toString(), QString());
  const auto summary = data->summaryView();
  EXPECT_TRUE(summary[u"row"_s].toString().startsWith(u"1 clip saved in "_s));
  EXPECT_TRUE(summary[u"row"_s].toString().contains(u": 1 file, 5 bytes, with captions burned in."_s))
      << summary[u"row"_s].toString().toStdString();
  EXPECT_EQ(summary[u"button"_s].toString(), u"Show in Files"_s);
  // The button claims what the file manager answered, and only once it has answered.
  std::vector<Reveal::Done> answers;
  data->setReveal([&](const QList<QUrl>& files, Reveal::Done done) {
    EXPECT_EQ(files.size(), 1);
    answers.push_back(std::move(done));
  });
  for (const auto& [opened, button] : {std::pair{false, u"Files didn\u2019t open"_s}, std::pair{true, u"Opened in Files"_s}}) {
    data->revealSaved();
    EXPECT_NE(data->summaryView()[u"button"_s].toString(), u"Opened in Files"_s) << "before the answer";
    ASSERT_FALSE(answers.empty());
    answers.back()(opened);
    EXPECT_EQ(data->summaryView()[u"button"_s].toString(), button);
  }
  // The stage made again, as after a restart, knows the render and that its files are there.
  {
    auto again = stage.model();
    EXPECT_EQ(again->barView()[u"actionTitle"_s].toString(), u"Plan the release"_s);
    EXPECT_EQ(again->summaryView()[u"row"_s].toString(), summary[u"row"_s].toString());
    // A file gone since is no render to show.
    const auto file = again->render().saved.files.at(0);
    fs::rename(file, fs::path(file).concat(".moved"));
    EXPECT_EQ(stage.model()->barView()[u"actionTitle"_s].toString(), u"Render 1 clip"_s);
    fs::rename(fs::path(file).concat(".moved"), file);
  }
  // Trimming after the render brings the render button back and hides the summary.
  data->trimBy(1, 0);
  expect({"1 of 2 picked", "Render 1 clip", true}, __LINE__);
  EXPECT_FALSE(data->summaryView()[u"shown"_s].toBool());
  EXPECT_EQ(stage.model()->barView()[u"actionTitle"_s].toString(), u"Render 1 clip"_s) << "nor after a restart";

  // The strip never counts past the last video.
  ClipsData::Render render{ClipsData::Render::State::working, 0, 3, {}};
  EXPECT_TRUE(ClipsData::renderingText(render).startsWith(u"Rendering video 1 of 3 "_s));
  render.done = 3;
  EXPECT_TRUE(ClipsData::renderingText(render).startsWith(u"Rendering video 3 of 3 "_s));
  ClipsData::Saved failed{0, {}, 0, data->folder(), {u"A"_s, u"B"_s}};
  EXPECT_EQ(ClipsData::summaryText(failed), QString());
  EXPECT_EQ(ClipsData::failureNotes(failed),
            (QStringList{u"\u201CA\u201D couldn't be rendered. Render again to try it."_s,
                         u"\u201CB\u201D couldn't be rendered. Render again to try it."_s}));
}

TEST(ClipsData, EmptyStatesAndTheCardsAndSettingsShown) {
  Stage untranscribed({}, false);
  auto none = untranscribed.model();
  const auto noWords = none->emptyView();
  EXPECT_EQ(noWords[u"text"_s].toString(), u"Clips come from what was said. Transcribe the episode on Edit first."_s);
  EXPECT_FALSE(noWords[u"find"_s].toBool());
  EXPECT_FALSE(none->barView()[u"tags"_s].toBool());
  EXPECT_FALSE(none->barView()[u"action"_s].toBool());
  EXPECT_FALSE(none->inspectorView()[u"shown"_s].toBool());
  EXPECT_EQ(none->sceneEmptyView()[u"openEdit"_s].toString(), u"Open Edit"_s);

  Stage nothing({Stage::moment(EntityID::make('v'), 0.1, 0.5, 1, false)});
  auto found = nothing.model();
  const auto empty = found->emptyView();
  EXPECT_TRUE(empty[u"find"_s].toBool());
  EXPECT_FALSE(empty[u"findEnabled"_s].toBool());  // no Producer: dimmed
  // and it says why where it stands
  EXPECT_EQ(empty[u"findNeeds"_s].toString(), u"Needs the Producer: choose a brain in Settings"_s);
  EXPECT_TRUE(empty[u"text"_s].toString().startsWith(u"Pick a sentence on Edit"_s));
  EXPECT_EQ(found->sceneEmptyView()[u"openEdit"_s].toString(), QString());

  // The first clip starts at the episode's first word; a one-word clip cannot lose its word.
  Stage stage({Stage::moment(EntityID::make('v'), 1.0, 3.0, 90, true), Stage::moment(EntityID::make('v'), 4.55, 4.95, 0, false)});
  auto data = stage.model();
  const auto cards = data->cardsView();
  ASSERT_EQ(cards.size(), 2);
  EXPECT_EQ(cards[0].toMap()[u"score"_s].toString(), u"90"_s);
  EXPECT_EQ(cards[1].toMap()[u"score"_s].toString(), QString());  // a score of 0 shows nothing
  EXPECT_TRUE(cards[0].toMap()[u"current"_s].toBool());
  EXPECT_EQ(cards[0].toMap()[u"palette"_s].toString(), u"midnight"_s);
  // One start for each clip, in one rounding, wherever it shows: the card, the status line and
  // the trim all give its first word's time (its sound starts a moment earlier), to the nearest second.
  struct Start {
    qsizetype card;
    const char16_t* time;  // the first word's: 1.0 s, and 4.6 s
  };
  for (const Start& c : {Start{1, u"0:05"}, Start{0, u"0:01"}}) {
    const auto card = cards[c.card].toMap();
    data->openClip(card[u"id"_s].toString());
    const auto view = data->inspectorView();
    EXPECT_EQ(view[u"startTime"_s].toString(), QString::fromUtf16(c.time)) << c.card;
    EXPECT_EQ(card[u"start"_s].toString(), u"From "_s + QString::fromUtf16(c.time)) << c.card;
    EXPECT_TRUE(view[u"status"_s].toString().endsWith(u" from "_s + QString::fromUtf16(c.time)))
        << view[u"status"_s].toString().toStdString();
  }
  auto inspector = data->inspectorView();
  const auto enabled = [&] {
    QList<bool> states;
    for (const auto& step : data->inspectorView()[u"steps"_s].toList()) states << step.toMap()[u"enabled"_s].toBool();
    return states;
  };
  EXPECT_EQ(enabled(), (QList<bool>{false, true, true, true}));
  EXPECT_EQ(inspector[u"starts"_s].toString(), u"Starts \u201COne two three.\u201D"_s);
  EXPECT_EQ(inspector[u"ends"_s].toString(), u"Ends \u201C\u2026One two three. Four\u201D"_s);
  EXPECT_EQ(inspector[u"startTime"_s].toString(), u"0:01"_s);
  EXPECT_TRUE(inspector[u"noPicture"_s].toString().startsWith(u"This recording has no picture."_s));
  EXPECT_EQ(inspector[u"sizes"_s].toList()[0].toMap()[u"lit"_s].toBool(), true);
  EXPECT_EQ(inspector[u"behinds"_s].toList().size(), 2);
  data->openClip(QString::fromStdString(stage.open->episode().moments[1].id.value));
  EXPECT_EQ(enabled(), (QList<bool>{true, false, false, true}));
  data->toggleSize(2);
  EXPECT_EQ(stage.open->episode().moments[1].sizes, (std::vector<Size>{Size::vertical, Size::wide}));
  data->chooseCaptions(2);
  EXPECT_EQ(stage.open->episode().moments[1].captions, Moment::Captions::none);
  data->chooseBehind(int(Behind::photo));  // not on offer: nothing changes
  EXPECT_EQ(stage.open->episode().moments[1].behind, Behind::cover);
  data->togglePlay();
  EXPECT_EQ(data->inspectorView()[u"status"_s].toString(), u"Playing with captions"_s);
  data->togglePlay();
  EXPECT_NE(data->inspectorView()[u"status"_s].toString(), u"Playing with captions"_s);
}

// The router's tab hand-off is taken once and cleared; the desk keeps the tab shown.
TEST(ClipsData, TheTabHandOffAndTheDesk) {
  Stage stage;
  auto data = stage.model();
  AppRouter router(Route::to(Route::Kind::home), nullptr, nullptr);
  router.setWantsClipsTab(ClipsTab::scene);
  data->appear(&router, &stage.desk);
  EXPECT_EQ(data->tab(), ClipsTab::scene);
  EXPECT_EQ(router.wantsClipsTab(), std::nullopt);
  EXPECT_EQ(stage.desk.clipsTab(), ClipsTab::scene);
  EXPECT_EQ(data->tabsView()[u"items"_s].toList()[1].toMap()[u"selected"_s].toBool(), true);
  data->setTabIndex(0);
  EXPECT_EQ(stage.desk.clipsTab(), ClipsTab::moments);
  router.setWantsClipsTab(ClipsTab::moments);  // the tab shown already: cleared all the same
  EXPECT_EQ(data->tab(), ClipsTab::moments);
  EXPECT_EQ(router.wantsClipsTab(), std::nullopt);
  data->togglePlay();
  data->disappear();  // leaving stops the preview
  EXPECT_FALSE(data->previewing());
  router.setWantsClipsTab(ClipsTab::scene);  // no longer shown: left for the next showing
  EXPECT_EQ(data->tab(), ClipsTab::moments);
}
