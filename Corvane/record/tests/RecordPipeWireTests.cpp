// The record model on a real audio server: a private PipeWire with a null sink and a virtual
// source, the sink's monitor linked into the source and a 440 Hz tone played into the sink.
// The model meters the source, records four seconds of it into the package, and the take is
// read back by ffprobe and measured. A rehearsal hears a sentence festival's voice says into the
// same source and reads it with the studio's dictation, as the dictation reads the spoken file
// itself. Run by with-pipewire.sh; skipped without its daemon.
#include "RecordTesting.hpp"
#include "Rehearsal.hpp"

#include "AudioCore/Decoder.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "VezuveVor/words/SpeechMatch.hpp"

#include <QProcess>
#include <QTest>
#include <cmath>
#include <cstdlib>

using namespace Corvane;
using namespace RecordTesting;
using namespace Qt::StringLiterals;
using CorvaneTesting::finished;
using State = RecordData::State;

namespace {

QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(20000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

struct PipeWire : Studio {};

// The sink's monitor into the virtual source, so what is played into the sink is heard there
// (once: an earlier test of the program may have linked them already).
bool linkSinkToSource() {
  const auto linked = [] { return run(u"pw-link"_s, {u"-l"_s}).contains(u"testsource:input_MONO"_s); };
  return waitUntil([&] {
    return linked() ||
           QProcess::execute(u"pw-link"_s, {u"testsink:monitor_FL"_s, u"testsource:input_MONO"_s}) == 0;
  }, 20000);
}

// How many of the reference's words were heard in the same order, others between them allowed.
std::size_t heardInOrder(const std::vector<std::string>& reference, const std::vector<std::string>& heard) {
  std::vector<std::size_t> row(heard.size() + 1, 0), next(heard.size() + 1, 0);
  for (const auto& word : reference) {
    for (std::size_t j = 0; j < heard.size(); ++j)
      next[j + 1] = word == heard[j] ? row[j] + 1 : std::max(row[j + 1], next[j]);
    std::swap(row, next);
  }
  return row.back();
}

}  // namespace

TEST_F(PipeWire, RecordsFourSecondsOfAToneFromAVirtualSource) {
  if (std::getenv("CORVANE_PIPEWIRE_TEST") == nullptr)
    GTEST_SKIP() << "needs the private PipeWire daemon of native-engine/tests/pipewire/with-pipewire.sh";
  const QString tone = QString::fromStdString((dir.path / "tone.wav").string());
  // Stereo like the sink, so that the server plays it as it is: the monitor carries 0.5.
  ASSERT_EQ(QProcess::execute(u"sox"_s, {u"-n"_s, u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s, tone, u"synth"_s,
                                           u"30"_s, u"sine"_s, u"440"_s, u"vol"_s, u"0.5"_s}),
            0);
  QProcess player;
  player.start(u"pw-play"_s, {u"--target"_s, u"testsink"_s, tone});
  ASSERT_TRUE(player.waitForStarted());
  ASSERT_TRUE(linkSinkToSource()) << "the sink's monitor feeds the source";

  open(Episode::makeNew("Tone", 100, 1));
  auto input = RecordInput::studio();
  const RecordSource source{QUuid::createUuid(), std::nullopt, RecordSource::Device{"testsource", 0, false},
                            "testsource"};
  input.sources = [source] { return std::vector<RecordSource>{source}; };
  input.remember = [](const std::vector<RecordSource>&) {};
  RecordData record(episode, &desk, input, State::ready());
  record.appear();
  ASSERT_EQ(record.sources(), std::vector<RecordSource>{source}) << "the virtual source is a device here";
  EXPECT_TRUE(waitUntil([&] { return record.level(0).value_or(-200) > -8; }, 20000)) << "levels flow before a take";

  bool playing = false;
  for (const auto& app : SourceChoices::runningApps())
    if (std::get<RecordSource::App>(app.origin).bundleIDs.front() == "pw-play")
      playing = app.detail == SourceChoices::Detail::playing;
  EXPECT_TRUE(playing) << "the player is offered as a program that plays";

  finished(record.start());
  ASSERT_EQ(record.state(), State::recording()) << record.messageText().toStdString();
  ASSERT_TRUE(waitUntil([&] { return record.elapsed() >= 4 * 48000; }, 60000));
  finished(record.stop());
  record.disappear();
  player.kill();
  player.waitForFinished();

  ASSERT_EQ(record.state(), State::ready()) << record.messageText().toStdString();
  const auto& document = episode->episode();
  ASSERT_EQ(document.takes.size(), 1);
  const auto take = document.takes.front();
  EXPECT_EQ(take.track, document.tracks.front().id) << "on the source's voice track";
  const auto* recorded = document.source(take.source);
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(recorded->file, "takes/" + recorded->id.value + ".caf");
  EXPECT_TRUE(std::filesystem::exists(package.url / recorded->peaksFile()));
  EXPECT_GE(take.to - take.from, 4 * 48000);

  const QString file = QString::fromStdString((package.url / recorded->file).string());
  const QString probe = run(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s,
                                            u"stream=sample_rate,codec_name,channels"_s, u"-of"_s,
                                            u"default=nw=1"_s, file});
  EXPECT_TRUE(probe.contains(u"sample_rate=48000"_s)) << probe.toStdString();
  EXPECT_TRUE(probe.contains(u"codec_name=pcm_f32"_s)) << probe.toStdString();

  auto decoder = AudioCore::Decoder::open(package.url / recorded->file);
  ASSERT_TRUE(decoder);
  std::vector<float> block(4800 * std::size_t(decoder->channels));
  double peak = 0;
  std::int64_t at = 0;
  while (true) {
    const auto got = decoder->read(block.data(), 4800);
    ASSERT_TRUE(got);
    if (*got == 0) break;
    // The first half second is the link settling.
    if (at >= 24000)
      for (std::int64_t i = 0; i < *got * decoder->channels; ++i) peak = std::max(peak, double(std::fabs(block[std::size_t(i)])));
    at += *got;
  }
  EXPECT_NEAR(20 * std::log10(peak), 20 * std::log10(0.5), 1.0) << "the tone's level as played";
}

TEST_F(PipeWire, RehearsesASentenceSpokenIntoTheVirtualSource) {
  if (std::getenv("CORVANE_PIPEWIRE_TEST") == nullptr)
    GTEST_SKIP() << "needs the private PipeWire daemon of native-engine/tests/pipewire/with-pipewire.sh";
  if (!StudioAudio::Dictation::prepare("en")) GTEST_SKIP() << "pocketsphinx's English model is not installed";
  const std::string sentence = "Welcome back to the show. Today we talk about making radio at home.";
  const QString spoken = QString::fromStdString((dir.path / "spoken.wav").string());
  const QString played = QString::fromStdString((dir.path / "played.wav").string());
  if (!StudioTest::speakHeard(sentence, spoken.toStdString(), 0)) GTEST_SKIP() << "festival's voice or sox is missing";
  // At the sink's rate and channels, with quiet before and after: the sink runs only while
  // something plays into it.
  ASSERT_EQ(QProcess::execute(u"sox"_s, {spoken, u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s, played, u"pad"_s, u"1.5"_s, u"3"_s}), 0);
  // What the dictation hears of the file itself is what the rehearsal should hear of it.
  const auto read = StudioAudio::Dictation::transcribe(played.toStdString(), "en");
  ASSERT_TRUE(read);
  const auto reference = VezuveVor::SpeechMatch::words(*read, "en");
  ASSERT_GE(reference.size(), 4u) << "a sentence the dictation hears: " << *read;
  ASSERT_TRUE(linkSinkToSource());
  // The virtual source is the remembered microphone, as the record stage would leave it.
  RecordSource::remember({{QUuid::createUuid(), std::nullopt, RecordSource::Device{"testsource", 0, false}, "testsource"}});

  // The virtual source has no clock of its own: the sink drives it only while something plays
  // into it, so the voice is already playing (quiet first) when the rehearsal opens the source.
  QProcess player;
  player.start(u"pw-play"_s, {u"--target"_s, u"testsink"_s, played});
  ASSERT_TRUE(player.waitForStarted());
  QTest::qWait(300);
  Rehearsal rehearsal(Rehearsal::Input::live());
  ASSERT_TRUE(finished(rehearsal.start()));
  ASSERT_TRUE(rehearsal.folder());
  const std::filesystem::path folder = *rehearsal.folder();
  EXPECT_EQ(folder.parent_path(), std::filesystem::path(qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString()))
      << "in the private runtime folder";
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  ASSERT_TRUE(player.waitForFinished(60000));
  const auto heard = finished(rehearsal.done("en"));
  ASSERT_TRUE(heard);
  // Through the graph the voice may lose a moment on a busy machine; most of it is heard in order.
  const auto said = VezuveVor::SpeechMatch::words(heard->said, "en");
  EXPECT_GE(2 * heardInOrder(reference, said), reference.size()) << "heard \"" << heard->said << "\" of \"" << *read << '"';
  EXPECT_GE(heard->reading.words, 1);
  EXPECT_GT(heard->reading.length, 3 * 48000) << "the sentence and the quiet around it";
  EXPECT_EQ(rehearsal.phase(), Rehearsal::Phase::off);
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the recording of the voice is gone";
}
