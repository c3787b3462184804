// The sound picker's shelves, auditioning, placing starter and episode sounds on the right track,
// and a sound tied to a spoken word.
#include "EditTesting.hpp"

#include "EditTexts.hpp"
#include "EpisodeTexts.hpp"

#include <QDir>

namespace {

using namespace EditTesting;

// Follows a sound from the picker's shelves to a clip in the episode. The model filters the
// library's sounds by the picker's kind, auditions them through the episode's player, and imports
// a starter sound the first time it is placed. Placing then chooses a track by the kind of sound
// and sets the anchor, the end and the fades. The fake import stands for the file reading and
// keeps its requests, so the tests can tell a new import from a reused source.
QStringList ids(const std::vector<EditData::Offer>& offers) {
  QStringList found;
  for (const auto& offer : offers) found.push_back(offer.id());
  return found;
}

// A starter sound as the ready library lists it; the fake import never reads the file.
EditData::Offer starter(StarterSound which) {
  return {SoundLibrary::Sound{which, u"/nowhere/"_s + which.identifier() + u".caf"_s, 3 * second, {}}};
}

// Each test starts with a voice take from 0 to 60 s on the first track. Music placed before its
// end runs up to it, and placing at its end is a case of its own.
struct Sounds : Stage {
  Source voice = source("voice");
  Take said;
  Sounds() { said = take(voice, 0, 0); }  // the voice ends at 60 s
  // Waits until the placing has ended, so the clip or the problem can be read on the next line.
  void placeNow(const EditData::Offer& offer) { CorvaneTesting::finished(edit->place(offer)); }
};

TEST_F(Sounds, TheStarterShelfOffersTheLibrarysSoundsOfThePickersKind) {
  StudioTest::TempDir support;
  SoundLibrary library(QString::fromStdString(support.path.string()));
  open();
  edit = std::make_unique<EditData>(episode, &library, fakeImport(imports));
  EXPECT_TRUE(edit->offers(EditData::Shelf::starter).empty()) << "preparing";
  CorvaneTesting::finished(library.prepare());
  ASSERT_EQ(library.state(), SoundLibrary::State::ready);

  // The order matters: the first four are offered to the sound picker and the last four to the
  // music picker, which is why the checks below cut the list at 4.
  const QStringList all = {u"starter-soft-whoosh"_s, u"starter-riser"_s,        u"starter-page-turn"_s,
                           u"starter-soft-sting"_s,  u"starter-sunday-loop"_s,  u"starter-late-kitchen"_s,
                           u"starter-paper-planes"_s, u"starter-warm-room-tone"_s};
  // No picker is open yet, so no kind filters the list.
  EXPECT_EQ(ids(edit->offers(EditData::Shelf::starter)), all);
  edit->openPicker(Track::Kind::music);
  EXPECT_EQ(ids(edit->offers(EditData::Shelf::starter)), all.mid(4));
  edit->openPicker(Track::Kind::sound);
  EXPECT_EQ(ids(edit->offers(EditData::Shelf::starter)), all.mid(0, 4));
  edit->openPicker(Track::Kind::voice);
  EXPECT_TRUE(edit->offers(EditData::Shelf::starter).empty());

  // Auditioning plays the sound alone; a second press stops it.
  edit->closePicker();
  // Index 3 is the soft sting only because the closed picker leaves the list whole and in order.
  const EditData::Offer sting = edit->offers(EditData::Shelf::starter)[3];
  edit->audition(sting);
  EXPECT_EQ(edit->auditioning(), u"starter-soft-sting"_s);
  EXPECT_TRUE(episode->player()->isAuditioning());
  edit->audition(sting);
  EXPECT_EQ(edit->auditioning(), std::nullopt);
  EXPECT_FALSE(episode->player()->isAuditioning());
  edit->audition(sting);
  edit->closePicker();
  EXPECT_EQ(edit->auditioning(), std::nullopt) << "closing the picker stops it";
  EXPECT_FALSE(episode->player()->isAuditioning());
}

TEST_F(Sounds, AuditionFailuresAreSaidAndKeepWhatWasAuditioned) {
  // The source is listed in the episode, but its media file is never written to the package, so
  // auditioning it fails on reading.
  const Source missing = source("missing", Source::Kind::imported, second);
  add({missing}, {}, {});
  open();
  edit->audition({missing});
  EXPECT_EQ(edit->problem(), EpisodeTexts::unreadable);
  EXPECT_EQ(edit->auditioning(), std::nullopt);

  // Opening again makes a new model, so the problem read below can't be the one left from the
  // missing file.
  open(EpisodeTesting::noOutput());
  edit->audition(starter(StarterSound::riser));
  EXPECT_EQ(edit->problem(), EpisodeTexts::noOutput);
}

TEST_F(Sounds, YourShelfHoldsImportedSoundsThatAClipUses) {
  const Source unused = source("unused", Source::Kind::imported, second);
  const Source used = source("used", Source::Kind::imported, second);
  const Source sting = source("riser", Source::Kind::library, second);
  // Neither of two sources may show on the user's shelf: the imported one that no clip uses, and
  // the library one although a clip uses it.
  add({unused, used, sting}, {}, {clip(sting, track(3).id, Anchor::start(0), second)});
  open();
  EXPECT_TRUE(edit->yourSounds().empty());
  EXPECT_EQ(edit->shelves(), std::vector<EditData::Shelf>{EditData::Shelf::starter});
  // The shelf is set while it is still empty, and opening the picker has to fall back to the
  // starter set.
  edit->setShelf(EditData::Shelf::yours);
  edit->openPicker(Track::Kind::sound);
  EXPECT_EQ(edit->shelf(), EditData::Shelf::starter) << "an empty shelf is not left open";

  // Using the imported source in a clip is all it takes to fill the shelf; the source was there
  // before.
  ASSERT_TRUE(edit->commit(Edit::insert({}, {}, {clip(used, track(3).id, Anchor::start(0), second)}), Change::addSound));
  EXPECT_EQ(ids(edit->offers(EditData::Shelf::yours)), QStringList{u"source-"_s + QString::fromStdString(used.id.value)});
  EXPECT_EQ(edit->shelves(), (std::vector<EditData::Shelf>{EditData::Shelf::starter, EditData::Shelf::yours}));
}

TEST_F(Sounds, AStarterSoundIsImportedOnceAndPlacedAtThePlayhead) {
  open();
  seek(5 * second);
  edit->openPicker(Track::Kind::sound);
  const EditData::Offer sting = starter(StarterSound::softSting);
  // Pressed twice before the first placing ends: the second press does nothing.
  auto first = edit->place(sting);
  // Both calls are made before either is waited for, so the second meets a placing still under
  // way. If the first were finished here, the second would rightly add another clip.
  auto again = edit->place(sting);
  CorvaneTesting::finished(std::move(first));
  CorvaneTesting::finished(std::move(again));
  ASSERT_EQ(now().clips.size(), 1u);
  // The earlier placing has ended, so this press counts. It adds a second clip but no second
  // source.
  placeNow(sting);
  ASSERT_EQ(now().clips.size(), 2u);

  const auto asked = imports->requests();
  ASSERT_EQ(asked.size(), 1u) << "the second placing reuses the library source";
  EXPECT_EQ(asked[0].kind, Source::Kind::library);
  EXPECT_EQ(asked[0].name, "soft-sting");
  EXPECT_EQ(asked[0].file, "/nowhere/soft-sting.caf");
  // The voice and the sting: two clips share one source.
  EXPECT_EQ(now().sources.size(), 2u);

  const Clip& placed = now().clips[0];
  const Source& made = now().sources.back();
  EXPECT_EQ(made.kind, Source::Kind::library);
  EXPECT_EQ(made.name, "soft-sting");
  // The clip covers the whole source from its frame 0 and starts at the playhead, 5 s. It has no
  // fades, as it lies on a sound track, and ducks by 12 dB.
  const Clip expected{placed.id, made.id,      track(3).id, 0,          made.frames, Anchor::raw(5 * second, 0),
                      std::nullopt, false,     std::nullopt, std::nullopt, 0,        {},
                      Fade::none,   Fade::none, -1200};
  EXPECT_EQ(placed, expected);
  EXPECT_EQ(now().clips[1].source, made.id);
  EXPECT_EQ(undoName(), u"Undo Add Sound"_s);
  EXPECT_EQ(edit->chosenClip(), now().clips[1].id);
  EXPECT_EQ(edit->picking(), std::nullopt);
  // The count of sounds being brought in has to come back to 0 after the ignored press as well.
  EXPECT_EQ(edit->bringing(), 0);
}

TEST_F(Sounds, MusicGoesOnAMusicTrackLoopingToTheVoiceEndWhateverThePickersKind) {
  // Sets the length of the imported source, from which the fades below are worked out.
  imports->seconds = 3;
  open();
  seek(10 * second);
  edit->openPicker(Track::Kind::sound);
  placeNow(starter(StarterSound::sundayLoop));
  ASSERT_EQ(now().clips.size(), 1u);
  const Clip& bed = now().clips[0];
  EXPECT_EQ(bed.track, track(2).id);
  EXPECT_TRUE(bed.loop);
  // The loop ends with the voice and not after a fixed time, so the clip has an end anchor and no
  // length.
  EXPECT_EQ(bed.end, Anchor::end(0));
  EXPECT_EQ(bed.length, std::nullopt);
  EXPECT_EQ(bed.fadeIn, (Fade{second, VezuveVor::Curve::linear, 0, 0})) << "a third of the source";
  // Half of the 3 s source, 1.5 s or 72000 frames.
  EXPECT_EQ(bed.fadeOut, (Fade{3 * second / 2, VezuveVor::Curve::linear, 0, 0}));

  // Placed at the voice's end it plays one pass.
  seek(60 * second);
  // At 60 s nothing is left to fill up to the voice's end, so the clip gets the source's 3 s as
  // its length and no end anchor.
  placeNow(starter(StarterSound::sundayLoop));
  EXPECT_EQ(now().clips.back().end, std::nullopt);
  EXPECT_EQ(now().clips.back().length, 3 * second);
}

TEST_F(Sounds, TheTrackIsTheFirstOfTheKindElseAnyButAVoice) {
  const Source mine = source("mine", Source::Kind::imported, 3 * second);
  add({mine}, {}, {});
  struct Case {
    std::vector<Track::Kind> tracks;
    std::optional<std::size_t> lane;
  };
  // An imported file goes to the first sound track. Without one it takes the music track, and with
  // voices alone it isn't placed and the model reports a problem.
  const std::vector<Case> cases = {{{Track::Kind::voice, Track::Kind::voice}, std::nullopt},
                                   {{Track::Kind::voice, Track::Kind::music}, 1},
                                   {{Track::Kind::voice, Track::Kind::music, Track::Kind::sound}, 2}};
  for (const Case& c : cases) {
    // The voice track is kept because the take lies on it. It has to be a copy, since a reference
    // would dangle once the list is cleared.
    const Track voiceTrack = start.tracks[0];
    start.tracks.clear();
    start.tracks.push_back(voiceTrack);
    for (std::size_t i = 1; i < c.tracks.size(); ++i)
      start.tracks.push_back(Track{EntityID::make('t'), c.tracks[i], "", 0, 0, false, false});
    open();
    placeNow({mine});
    if (!c.lane) {
      EXPECT_EQ(edit->problem(), EditTexts::noSoundTrack);
      EXPECT_TRUE(now().clips.empty());
      continue;
    }
    ASSERT_EQ(now().clips.size(), 1u);
    EXPECT_EQ(now().clips[0].track, start.tracks[*c.lane].id);
    const bool music = c.tracks[*c.lane] == Track::Kind::music;
    EXPECT_EQ(now().clips[0].fadeOut.length, music ? 3 * second / 2 : 0) << "music fades on a music track";
    EXPECT_EQ(now().sources.size(), 2u) << "a source of the episode is not added again";
  }
}

TEST_F(Sounds, ASoundAddedBeforeAWordIsPinnedToThatWord) {
  // The cut removes 2 s before the word, so its raw start at 10 s becomes 8 s in edited time.
  start.cuts = {{second, 3 * second}};
  open();
  FakeCanvas canvas;
  edit->timeline().setCanvas(&canvas);
  const VezuveVor::SpokenWord word{said.id, said.track, "Welcome", {}, 0, 10 * second, 11 * second, 10 * second};
  edit->hooks().addSound(word, u"Welcome back"_s);
  EXPECT_EQ(episode->player()->position(), 8 * second) << "the word's start in edited time";
  EXPECT_EQ(canvas.revealed, std::vector<std::int64_t>{8 * second});
  EXPECT_EQ(edit->picking(), Track::Kind::sound);
  ASSERT_TRUE(edit->tie().has_value());
  EXPECT_EQ(edit->tie()->quote, u"Welcome back"_s);

  // Moving the playhead away shows that the tie decides the place: the clip is anchored to the
  // word at 10 s of the take, not to 30 s.
  seek(30 * second);
  placeNow(starter(StarterSound::pageTurn));
  ASSERT_EQ(now().clips.size(), 1u);
  EXPECT_EQ(now().clips[0].anchor, Anchor::voice(said.id, 10 * second, "Welcome", 0));
  EXPECT_EQ(edit->tie(), std::nullopt);
  EXPECT_EQ(edit->picking(), std::nullopt);

  // Opening the picker again forgets the word.
  edit->hooks().addSound(word, u"Welcome back"_s);
  // Opening the picker by itself drops the tie, so the next sound isn't pinned to a word chosen
  // earlier.
  edit->openPicker(Track::Kind::sound);
  EXPECT_EQ(edit->tie(), std::nullopt);
}

}  // namespace
