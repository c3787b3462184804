// A scene take on a real audio server: a private PipeWire with a null sink and a virtual source,
// the sink's monitor linked into the source and a sentence said by festival's voice played into
// the sink. The studio's own microphone and dictation record it as the scene's voice: the live
// dictation lights the second line while it is read, and the finished take's words are the
// captions. Run by with-pipewire.sh; skipped without its daemon.
#include "ScenePackage.hpp"

#include "RecordSource.hpp"
#include "StudioTestSupport.hpp"

#include <StudioAudio/dictation/Dictation.hpp>

#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace Corvane;
using namespace SceneTest;
using namespace Qt::StringLiterals;

namespace {

bool linkSinkToSource() {
  const auto linked = [] {
    QProcess process;
    process.start(u"pw-link"_s, {u"-l"_s});
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).contains(u"testsource:input_MONO"_s);
  };
  return QTest::qWaitFor([&] {
    return linked() || QProcess::execute(u"pw-link"_s, {u"testsink:monitor_FL"_s, u"testsource:input_MONO"_s}) == 0;
  }, 20000);
}

}  // namespace

TEST(ScenePipeWire, ATakeFromTheVirtualSourceIsFollowedAndCaptioned) {
  if (std::getenv("CORVANE_PIPEWIRE_TEST") == nullptr)
    GTEST_SKIP() << "needs the private PipeWire daemon of native-engine/tests/pipewire/with-pipewire.sh";
  if (!StudioAudio::Dictation::prepare("en")) GTEST_SKIP() << "pocketsphinx's English model is not installed";
  Stage stage(script({line("Hook", "Welcome back to the show"), line("Closing", "Today we talk about making radio at home")}));
  const QString spoken = QString::fromStdString((stage.root / "spoken.wav").string());
  const QString played = QString::fromStdString((stage.root / "played.wav").string());
  if (!StudioTest::speakHeard("Welcome back to the show. Today we talk about making radio at home.", spoken.toStdString(), 0))
    GTEST_SKIP() << "festival's voice or sox is missing";
  ASSERT_EQ(QProcess::execute(u"sox"_s, {spoken, u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s, played, u"pad"_s, u"1.5"_s, u"3"_s}), 0);
  ASSERT_TRUE(linkSinkToSource());
  RecordSource::remember({{QUuid::createUuid(), std::nullopt, RecordSource::Device{"testsource", 0, false}, "testsource"}});

  auto data = std::make_unique<SceneData>(stage.open, nullptr, SceneData::Input::live());
  std::vector<std::size_t> lit;
  QObject::connect(data.get(), &SceneData::changed, [&] {
    if (data->current() && (lit.empty() || lit.back() != *data->current())) lit.push_back(*data->current());
  });
  // The virtual source runs only while something plays into the sink.
  QProcess player;
  player.start(u"pw-play"_s, {u"--target"_s, u"testsink"_s, played});
  ASSERT_TRUE(player.waitForStarted());
  QTest::qWait(300);
  CorvaneTesting::finished(data->record());
  ASSERT_EQ(data->phase(), SceneData::Phase::recording) << data->problemText().toStdString();
  ASSERT_TRUE(player.waitForFinished(60000));
  QTest::qWait(1500);  // the last words reach the live dictation
  CorvaneTesting::finished(data->done());
  ASSERT_EQ(data->phase(), SceneData::Phase::off);
  ASSERT_TRUE(stage.scene()->voice) << data->problemText().toStdString();
  const auto& voice = *stage.scene()->voice;
  EXPECT_GT(voice.source.frames, 3 * 48000);
  EXPECT_FALSE(voice.words.empty()) << "the dictated take gives the captions";
  EXPECT_EQ(lit.front(), 0u);
  EXPECT_NE(std::find(lit.begin(), lit.end(), 1u), lit.end()) << "the second line lit while it was read";
}
