// Bringing files onto tracks: one clip and one undo step per readable file, the first unreadable
// one named, cancellation, a recording as a new take; and real files through the real import.
#include "EditTesting.hpp"

#include "EditTexts.hpp"
#include "TranscriptionJobs.hpp"

#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <set>
#include <fstream>

namespace {

using namespace EditTesting;
namespace fs = std::filesystem;

// The episode opens with a take already on its first voice track, so a recording has something to
// come after. Tests that need empty voice tracks clear start.takes before open().
struct Bring : Stage {
  Bring() { take(source("voice"), 0, 0); }
  // Waits until the whole pass is over, so the expectations can read clips, steps and the problem
  // without polling. The drop tests go through the timeline and have to wait for themselves.
  void bring(std::vector<fs::path> files, std::int64_t at, Track::Kind kind) {
    CorvaneTesting::finished(edit->bring(std::move(files), at, kind, std::nullopt));
  }
};

// All three files are given the same 4 s, so the clips lie on top of one another on the music
// track: a later file is not pushed behind an earlier one. Three files give three commits, so undo
// takes them back one at a time.
TEST_F(Bring, EachReadableFileIsOneClipAtTheSameFrameAndOneStep) {
  open();
  edit->openPicker(Track::Kind::music);
  bring({"/in/one.wav", "/in/two.wav", "/in/three.wav"}, 4 * second, Track::Kind::music);
  ASSERT_EQ(now().clips.size(), 3u);
  EXPECT_EQ(commits, 3);
  for (const Clip& placed : now().clips) {
    EXPECT_EQ(placed.track, track(2).id);
    EXPECT_EQ(VezuveVor::span(now(), placed).start, 4 * second);
    EXPECT_EQ(now().source(placed.source)->kind, Source::Kind::imported);
  }
  EXPECT_EQ(edit->chosenClip(), now().clips.back().id) << "the last one is selected";
  EXPECT_EQ(edit->picking(), std::nullopt);
  EXPECT_EQ(edit->bringing(), 0);
  // The requests ask for plain sounds, with no name and no picture. A recording's request differs
  // in having picture set.
  for (const auto& asked : imports->requests()) {
    EXPECT_EQ(asked.kind, Source::Kind::imported);
    EXPECT_EQ(asked.name, std::nullopt);
    EXPECT_FALSE(asked.picture);
  }
}

// The file names steer the imports: those with "bad" in them come back unreadable. With bad-a
// before bad-b the problem stays on bad-a, so a later failure must not overwrite the first. An
// empty list is no failure and still closes the picker.
TEST_F(Bring, OnlyTheFirstUnreadableFileIsNamedAndTheRestArePlaced) {
  struct Case {
    std::vector<fs::path> files;
    std::size_t placed;
    std::optional<QString> problem;
  };
  const std::vector<Case> cases = {
      {{"/in/good.wav", "/in/bad one.txt"}, 1, u"bad one.txt"_s + EditTexts::cantRead},
      {{"/in/bad-a.mp3", "/in/bad-b.mp3"}, 0, u"bad-a.mp3"_s + EditTexts::cantRead},
      {{"/in/bad-a.mp3", "/in/good.wav"}, 1, u"bad-a.mp3"_s + EditTexts::cantRead},
      {{}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    // Opening again goes back to start, which has no clips, so c.placed counts the clips of this
    // case alone.
    open();
    edit->openPicker(Track::Kind::sound);
    bring(c.files, 0, Track::Kind::sound);
    EXPECT_EQ(now().clips.size(), c.placed) << c.files.size();
    EXPECT_EQ(edit->problem(), c.problem);
    EXPECT_EQ(edit->picking(), std::nullopt) << "the picker closes either way";
    EXPECT_EQ(edit->bringing(), 0);
  }
}

// first.wav is placed, stop.wav ends the pass and never.wav is not asked for: two requests, one
// clip. Unlike an unreadable file, a stop sets no problem and leaves the picker open, but
// bringing() still has to come back to 0.
TEST_F(Bring, AStoppedBringEndsSilentlyAndKeepsWhatWasPlaced) {
  open();
  edit->openPicker(Track::Kind::sound);
  bring({"/in/first.wav", "/in/stop.wav", "/in/never.wav"}, 0, Track::Kind::sound);
  EXPECT_EQ(now().clips.size(), 1u);
  EXPECT_EQ(imports->requests().size(), 2u) << "nothing after the stop is imported";
  EXPECT_EQ(edit->problem(), std::nullopt);
  EXPECT_EQ(edit->picking(), Track::Kind::sound);
  EXPECT_EQ(edit->bringing(), 0);
}

TEST_F(Bring, DroppingOnAVoiceTrackBringsSoundsAndAnswersAtOnce) {
  open();
  const std::vector<fs::path> files = {"/in/bad.wav"};
  // The drop answers true before the import has ended, even for a file that turns out unreadable,
  // so the failure shows up later in problem() and has to be waited for.
  EXPECT_TRUE(edit->timelineDrop(files, second, track(0).id));
  EXPECT_TRUE(EpisodeTesting::until([&] { return edit->problem().has_value(); }));
  // The target decides the track: a voice track takes no clips, so hit goes to the sound track;
  // the music track keeps bed; an unknown id falls back to the sound track too.
  EXPECT_TRUE(edit->timelineDrop({"/in/hit.wav"}, second, track(0).id));
  EXPECT_TRUE(edit->timelineDrop({"/in/bed.wav"}, second, track(2).id));
  EXPECT_TRUE(edit->timelineDrop({"/in/none.wav"}, second, EntityID{"t_none"}));
  ASSERT_TRUE(EpisodeTesting::until([&] { return now().clips.size() == 3 && edit->bringing() == 0; }));
  // The order in which the three drops finish is not relied on. The source name, which is the file
  // name without its extension, tells the clips apart.
  std::map<std::string, EntityID> trackOf;
  for (const Clip& placed : now().clips) trackOf[now().source(placed.source)->name] = placed.track;
  EXPECT_EQ(trackOf["hit"], track(3).id);
  EXPECT_EQ(trackOf["bed"], track(2).id);
  EXPECT_EQ(trackOf["none"], track(3).id);
}

TEST_F(Bring, ARecordingBecomesATakeOnTheFirstVoiceTrack) {
  imports->seconds = 30;
  open();
  CorvaneTesting::finished(edit->bringRecording("/in/interview.m4a"));
  ASSERT_EQ(now().takes.size(), 2u);
  const Take& brought = now().takes.back();
  EXPECT_EQ(brought.track, track(0).id);
  // start is still the episode from before the bring, so its nextTakeStart() gives the place that
  // was free then. Asked of now(), it would already count the new take.
  EXPECT_EQ(brought.start, start.nextTakeStart());
  EXPECT_EQ(brought.from, 0);
  EXPECT_EQ(brought.to, 30 * second);
  EXPECT_EQ(brought.part, std::nullopt);
  EXPECT_EQ(undoName(), u"Undo Bring In"_s);
  ASSERT_EQ(imports->requests().size(), 1u);
  EXPECT_TRUE(imports->requests()[0].picture);
  EXPECT_EQ(edit->bringing(), 0);

  CorvaneTesting::finished(edit->bringRecording("/in/stop.m4a"));
  EXPECT_EQ(edit->problem(), u"stop.m4a"_s + EditTexts::cantRead) << "stopped or not, the file is named";
}

// A show of several people brought in from the edit stage in one pass: each file a person's own
// voice track from the episode's start (the empty voice tracks first, named after the files), one
// step each; later, more for a track goes after what the episode holds.
TEST_F(Bring, SeveralRecordingsInOnePassEachPersonOnATrackOfTheirOwn) {
  imports->seconds = 30;
  // Empties both voice tracks, which makes them free to be taken and renamed. Ana and Ben fill
  // them, and Cleo needs a third.
  start.takes.clear();
  open();
  CorvaneTesting::finished(edit->bringRecordings({"/in/Ana.wav", "/in/Ben.m4a", "/in/Cleo.wav"}, std::nullopt));
  EXPECT_EQ(commits, 3);
  ASSERT_EQ(now().takes.size(), 3u);
  std::vector<std::string> voices;
  for (const Track& t : now().tracks)
    if (t.kind == Track::Kind::voice) voices.push_back(t.name);
  EXPECT_EQ(voices, (std::vector<std::string>{"Ana", "Ben", "Cleo"})) << "two empty voice tracks taken, one added";
  // The new voice is inserted, not appended, so the music track moves from index 2 to 3. Hold a
  // track by its id, not its index, across a bring.
  EXPECT_EQ(now().tracks[2].kind, Track::Kind::voice) << "the new voice goes after the others";
  EXPECT_NE(now().tracks[2].color, now().tracks[1].color);
  std::set<EntityID> tracks;
  for (const Take& take : now().takes) {
    EXPECT_EQ(take.start, 0) << "recorded together";
    tracks.insert(take.track);
  }
  EXPECT_EQ(tracks.size(), 3u);
  EXPECT_EQ(undoName(), u"Undo Bring In"_s);
  EXPECT_EQ(edit->bringing(), 0);

  // More for Ben's track: one after another after what the episode holds, the unreadable named.
  const EntityID ben = now().tracks[1].id;
  // With a track given, the takes follow one another instead of starting at 0. The episode ends at
  // 30 s, so more starts there and, being 30 s long, puts last at 60 s. bad.wav leaves no gap and
  // makes no step, hence 3 + 2 = 5 commits.
  CorvaneTesting::finished(edit->bringRecordings({"/in/more.wav", "/in/bad.wav", "/in/last.wav"}, ben));
  ASSERT_EQ(now().takes.size(), 5u);
  EXPECT_EQ(now().takes[3].track, ben);
  EXPECT_EQ(now().takes[3].start, 30 * second);
  EXPECT_EQ(now().takes[4].start, 60 * second);
  EXPECT_EQ(edit->problem(), u"bad.wav"_s + EditTexts::cantRead);
  EXPECT_EQ(commits, 5);
}

// The track menu asks the screen for files, and what comes back goes where it was asked for.
TEST_F(Bring, TheTrackMenuAsksForRecordingsAndBringsThemWhereAsked) {
  imports->seconds = 10;
  open();
  QSignalSpy asked(edit.get(), &EditData::recordingsAsked);
  const auto info = edit->trackHeader(QString::fromStdString(track(0).id.value));
  EXPECT_EQ(info[u"addRecordings"_s].toString(), u"Add recordings to Voice 1\u2026"_s);
  EXPECT_EQ(info[u"addPerson"_s].toString(), u"Add a person\u2019s recording\u2026"_s);
  // The model remembers the track between the two calls, since bringAskedRecordings is given just
  // the files. The asking therefore has to come first.
  edit->askRecordings(QString::fromStdString(track(0).id.value));
  EXPECT_EQ(asked.size(), 1);
  edit->bringAskedRecordings({QUrl::fromLocalFile(u"/in/part2.wav"_s)});
  ASSERT_TRUE(EpisodeTesting::until([&] { return now().takes.size() == 2 && edit->bringing() == 0; }));
  EXPECT_EQ(now().takes.back().track, track(0).id);
  // An empty id asks for a new person instead of a track, so the file is placed as in a pass
  // without a track: on an empty voice track, from 0, named after the file.
  edit->askRecordings(QString());
  EXPECT_EQ(asked.size(), 2);
  // The second address is not a local file and is passed over without a take, so the count goes
  // from 2 to 3.
  edit->bringAskedRecordings({QUrl::fromLocalFile(u"/in/Guest.wav"_s), QUrl(u"https://example.com/x.wav"_s)});
  ASSERT_TRUE(EpisodeTesting::until([&] { return now().takes.size() == 3 && edit->bringing() == 0; }));
  EXPECT_EQ(now().takes.back().track, track(1).id) << "the empty second voice, a person's own";
  EXPECT_EQ(now().takes.back().start, 0);
  EXPECT_EQ(now().tracks[1].name, "Guest");
}

TEST_F(Bring, WithoutAVoiceTrackARecordingIsIgnored) {
  // The takes have to go together with the voice tracks, or they would point at tracks the episode
  // does not have.
  start.takes.clear();
  std::erase_if(start.tracks, [](const Track& t) { return t.kind == Track::Kind::voice; });
  open();
  CorvaneTesting::finished(edit->bringRecording("/in/interview.m4a"));
  EXPECT_EQ(commits, 0);
  EXPECT_EQ(edit->problem(), std::nullopt);
  // The check comes before the import: with no track to put the recording on, the importer is not
  // asked at all.
  EXPECT_TRUE(imports->requests().empty());
}

// Files made by sox and espeak-ng, through the studio's own import.
TEST_F(Bring, RealFilesComeInThroughTheRealImport) {
  // sox and espeak-ng have to be installed, or the checks on their exit codes end the test. The
  // text file is handed over between the two sounds to show that the pass goes on after it.
  const fs::path tone = dir.path / "tone.wav";
  const fs::path speech = dir.path / "speech.wav";
  const fs::path text = dir.path / "notes.txt";
  ASSERT_EQ(QProcess::execute(u"sox"_s, {u"-n"_s, u"-r"_s, u"44100"_s, u"-c"_s, u"2"_s,
                                         QString::fromStdString(tone.string()), u"synth"_s, u"1.5"_s, u"sine"_s,
                                         u"440"_s}),
            0);
  ASSERT_EQ(QProcess::execute(u"espeak-ng"_s,
                              {u"-w"_s, QString::fromStdString(speech.string()), u"Hello from the edit stage"_s}),
            0);
  std::ofstream(text) << "not audio";
  open();
  edit = std::make_unique<EditData>(episode, nullptr);  // the real import
  bring({tone, text, speech}, 2 * second, Track::Kind::sound);
  EXPECT_EQ(edit->problem(), u"notes.txt"_s + EditTexts::cantRead);
  ASSERT_EQ(now().clips.size(), 2u);
  const Source* first = now().source(now().clips[0].source);
  const Source* second_ = now().source(now().clips[1].source);
  ASSERT_TRUE(first && second_);
  // At 44100 Hz the tone has 66150 frames, so 72000 shows that the import resamples. The margin of
  // 48 frames is 1 ms. How long the spoken sentence runs is up to the synthesizer, so it is just
  // checked to be over half a second.
  EXPECT_NEAR(double(first->frames), 72000, 48) << "1.5 s at 48 kHz";
  EXPECT_GT(second_->frames, 24000);
  for (const Source* brought : {first, second_}) {
    // File and peaks are stored relative to the package, and both must be on disk once the bring
    // has finished.
    EXPECT_TRUE(fs::exists(package.url / brought->file)) << brought->file;
    EXPECT_TRUE(fs::exists(package.url / brought->peaksFile()));
    EXPECT_EQ(edit->content().sources.at(brought->id).peaks, package.url / brought->peaksFile());
  }
  EXPECT_EQ(now().clips[0].track, track(3).id);
}

// A person's recording brought in from the edit stage is heard at once, in the background, unless
// the setting turned that off, when the gate asks as before.
TEST_F(Bring, ARecordingBroughtInIsHeardAtOnceUnlessTurnedOff) {
  const fs::path speech = dir.path / "speech.wav";
  ASSERT_EQ(QProcess::execute(u"sox"_s, {u"-n"_s, u"-r"_s, u"48000"_s, u"-c"_s, u"1"_s,
                                         QString::fromStdString(speech.string()), u"synth"_s, u"1"_s, u"sine"_s,
                                         u"220"_s}),
            0);
  // The settings are kept in the test's own folder, so those of whoever runs the test are neither
  // read nor changed.
  const QString settingsFile = QString::fromStdString((dir.path / "settings.ini").string());
  // Atomic because the hearing runs in the background while the test reads the count.
  std::atomic<int> heard = 0;
  // These replace what would reach outside the test: the settings, the check whether a recording
  // can be heard, and the hearing itself, which counts its calls and answers with one fixed word.
  TranscriptionJob::Seams seams;
  seams.hosted = [] { return false; };
  seams.settings = [settingsFile] { return std::make_unique<QSettings>(settingsFile, QSettings::IniFormat); };
  seams.canHear = [](const std::string&) { return true; };
  seams.hear = [&heard](const TranscriptionJob::Seams::Listen&) {
    ++heard;
    return std::optional(StudioAudio::Dictation::HeardWords{{{"Hello", 100, 20000}}, std::nullopt});
  };
  TranscriptionJobs::studio().useSeams(seams);
  start.takes.clear();
  // Off comes first because heard is not reset between the rounds: 0 after the first and 1 after
  // the second show that the setting made the difference.
  for (const bool on : {false, true}) {
    QSettings(settingsFile, QSettings::IniFormat).setValue(u"transcription/hearOnImport"_s, on);
    open();
    edit = std::make_unique<EditData>(episode, nullptr);  // the real import
    CorvaneTesting::finished(edit->bringRecordings({speech}, std::nullopt));
    ASSERT_EQ(now().takes.size(), 1u);
    const EntityID source = now().takes[0].source;
    if (on) {
      EXPECT_TRUE(EpisodeTesting::until([&] { return episode->transcripts().contains(source); }));
      EXPECT_EQ(heard, 1);
    } else {
      // Nothing signals that a job did not start, so the test gives it 100 ms in which it could
      // start before looking.
      QTest::qWait(100);
      EXPECT_EQ(heard, 0);
      EXPECT_EQ(TranscriptionJobs::studio().of(episode)->state(), TranscriptionJob::State::consent) << "the gate asks";
    }
    // The order matters: the model goes before the episode it works on, then pending writes and
    // pool work are waited for, and the folder is deleted last. Deleted sooner, it could vanish
    // under a writer, or a late write could bring files back.
    edit.reset();
    episode.reset();
    CorvaneTesting::finished(OpenEpisode::allWritten());
    // The voice activity read for the player goes on writing its cache after the episode went.
    QThreadPool::globalInstance()->waitForDone();
    fs::remove_all(package.url);
  }
  // The seams sit on a shared instance, so they are taken off again; later tests in the same
  // process would otherwise get the fixed word.
  TranscriptionJobs::studio().useSeams(std::nullopt);
}

}  // namespace
