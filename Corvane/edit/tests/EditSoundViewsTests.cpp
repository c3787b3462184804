// What the sound picker, its cards and the sound tools read: the heading at the playhead, a card's
// line and listening progress, the shelves while the library prepares or failed, the fade label,
// the level in percent and millibels, the ducking and loop chips; and their calls as undo steps.
#include "EditTesting.hpp"

#include "EditTexts.hpp"

#include <QSignalSpy>

namespace {

using namespace EditTesting;
using namespace std::chrono_literals;

// Checks the texts and values that the sound views read from the edit model, first through static
// functions fed from tables and then through the maps of the picker and the tools strip. The
// picker tests swap in a model with a real sound library, so preparing, ready and failed states
// show in the same map. The tools tests place clips in the starting episode, open it, select a
// clip and call the model as the controls would. Undo titles and the commit count then show which
// calls became steps of the history. Clips have to be placed before the episode is opened, since
// opening takes the episode as it stands.
EditData::Offer starter(StarterSound which, std::int64_t frames) {
  return {SoundLibrary::Sound{which, u"/nowhere/"_s + which.identifier() + u".caf"_s, frames, {}}};
}

TEST(SoundViews, TheHeadingNamesThePlayheadAndTheWord) {
  // 4005600 / 48000 = 83.45 s, which is 1:23.45. The expected 1:23.4 means the tenth is cut off,
  // where rounding half up would give 1:23.5.
  const std::int64_t at = 4005600;  // 83.45 s
  const EditData::Tie tie{VezuveVor::SpokenWord{}, u"hello"_s};
  struct Case {
    std::optional<Track::Kind> picking;
    std::optional<EditData::Tie> tie;
    QString heading;
  };
  // With no kind picked the heading speaks of a sound. A tie to a word outranks the kind, so music
  // with a tie also reads "Add a sound".
  const std::vector<Case> cases = {
      {Track::Kind::sound, std::nullopt, u"Add a sound at 1:23.4"_s},
      {std::nullopt, std::nullopt, u"Add a sound at 1:23.4"_s},
      {Track::Kind::music, std::nullopt, u"Add music at 1:23.4"_s},
      {Track::Kind::sound, tie, u"Add a sound at 1:23.4, on \u201Chello\u201D"_s},
      {Track::Kind::music, tie, u"Add a sound at 1:23.4, on \u201Chello\u201D"_s},
  };
  for (const Case& c : cases) EXPECT_EQ(EditData::pickerHeading(at, c.picking, c.tie), c.heading) << c.heading.toStdString();
}

TEST(SoundViews, ACardSaysWhatTheSoundIsAndHowLong) {
  const Source file = source("Interview intro", Source::Kind::imported, 12 * second);
  struct Case {
    EditData::Offer offer;
    QString title, detail;
  };
  // Lengths go to the nearest second: 57600 frames are 1.2 s and read 0:01, 115200 are 2.4 s and
  // read 0:02, and 38400 are 0.8 s and read 0:01 rather than 0:00.
  const std::vector<Case> cases = {
      {starter(StarterSound::softWhoosh, 57600), u"Soft whoosh"_s, u"Transition \u00B7 0:01"_s},
      {starter(StarterSound::riser, 192000), u"Riser"_s, u"Transition \u00B7 0:04"_s},
      {starter(StarterSound::pageTurn, 38400), u"Page turn"_s, u"Effect \u00B7 0:01"_s},
      {starter(StarterSound::softSting, 115200), u"Soft sting"_s, u"Sting \u00B7 0:02"_s},
      {starter(StarterSound::sundayLoop, 384000), u"Sunday loop"_s, u"Music \u00B7 0:08 \u00B7 loops"_s},
      {starter(StarterSound::warmRoomTone, 2880000), u"Warm room tone"_s, u"Bed \u00B7 1:00 \u00B7 loops"_s},
      {{file}, u"Interview intro"_s, u"Your file \u00B7 0:12"_s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditData::offerTitle(c.offer), c.title);
    EXPECT_EQ(EditData::offerDetail(c.offer), c.detail) << c.title.toStdString();
  }
  EXPECT_EQ(EditData::offerBars({file}), std::vector<double>(36, 0.5)) << "a file of the episode has even half bars";
}

// The library needs the folder's path when it is built, so the folder has to be declared before
// it.
struct SoundCards : Stage {
  StudioTest::TempDir support;
  SoundLibrary library{QString::fromStdString(support.path.string())};
  // open() makes a model without a library. This replaces it with one that has the library, over
  // the same episode, so the commit counter connected in open() keeps working.
  void openWithLibrary() {
    open();
    edit = std::make_unique<EditData>(episode, &library, fakeImport(imports), fakeMicrophone(mic));
  }
  // Finds a card by its id in a freshly read picker map. An id that isn't offered gives an empty
  // map, so a comparison on it fails instead of reading a wrong card.
  QVariantMap offerLook(const QString& id) const {
    for (const QVariant& offer : edit->picker()[u"offers"_s].toList())
      if (offer.toMap()[u"id"_s] == id) return offer.toMap();
    return {};
  }
};

TEST_F(SoundCards, ThePickerWaitsForTheLibraryAndListeningMovesOverTheBars) {
  openWithLibrary();
  edit->openPicker(Track::Kind::sound);
  // The spy starts after the picker has opened, so what it counts below comes from the library
  // getting ready and not from the opening.
  QSignalSpy told(edit.get(), &EditData::soundsChanged);
  auto look = edit->picker();
  EXPECT_TRUE(look[u"preparing"_s].toBool());
  EXPECT_TRUE(look[u"offers"_s].toList().isEmpty());
  ASSERT_EQ(look[u"shelves"_s].toList().size(), 1) << "no sounds of their own: only the starter chip";
  EXPECT_EQ(look[u"shelves"_s].toList()[0].toMap()[u"text"_s], u"Starter set"_s);

  CorvaneTesting::finished(library.prepare());
  ASSERT_EQ(library.state(), SoundLibrary::State::ready);
  EXPECT_GE(told.size(), 1) << "the cards replace the spinner by themselves";
  look = edit->picker();
  EXPECT_FALSE(look[u"preparing"_s].toBool());
  // The picker was opened for sounds, so the starter set's music and beds are left out and four
  // cards remain.
  ASSERT_EQ(look[u"offers"_s].toList().size(), 4);
  const QVariantMap whoosh = look[u"offers"_s].toList()[0].toMap();
  EXPECT_EQ(whoosh[u"detail"_s], u"Transition \u00B7 0:01"_s);
  EXPECT_EQ(whoosh[u"bars"_s].toList().size(), 36);
  EXPECT_EQ(whoosh[u"label"_s], u"Soft whoosh, Transition \u00B7 0:01"_s);
  EXPECT_EQ(whoosh[u"listenAction"_s], u"Listen before placing"_s);

  // Tapping the shelf already shown tells no one.
  told.clear();
  QSignalSpy shelf(edit.get(), &EditData::shelfChanged);
  edit->showShelf(u"starter"_s);
  edit->showShelf(u"yours"_s);  // not offered: no sounds of their own
  EXPECT_EQ(shelf.size(), 0);

  const auto offers = edit->offers(EditData::Shelf::starter);
  const EditData::Offer first = offers[0], second = offers[1];
  // Progress takes the time as an argument, which lets the test ask for exact moments without
  // waiting for the clock.
  EXPECT_EQ(edit->auditionProgress(first, std::chrono::system_clock::now()), 1) << "not playing: full";
  edit->listen(first.id());
  ASSERT_TRUE(edit->playing(first));
  EXPECT_EQ(offerLook(first.id())[u"icon"_s], u"sf:pause.fill"_s);
  EXPECT_EQ(offerLook(first.id())[u"listenAction"_s], u"Stop listening"_s);
  const auto start = edit->auditionStart();
  // The first card is the whoosh of 57600 frames, 1.2 s long, so 0.6 s after the start gives 0.6 /
  // 1.2 = 0.5.
  EXPECT_NEAR(edit->auditionProgress(first, start + 600ms), 0.5, 1e-9) << "half of 1.2 s";
  EXPECT_EQ(edit->auditionProgress(first, start + 5s), 1) << "stays full after its end";
  // A time before the start is held at 0 rather than going negative, just as a time after the end
  // is held at 1.
  EXPECT_EQ(edit->auditionProgress(first, start - 1s), 0);

  // Listening to another card: the first shows its play icon again.
  edit->listen(second.id());
  // One sound is auditioned at a time: listening to the second card ends the first without a call
  // to stop it.
  EXPECT_FALSE(edit->playing(first));
  EXPECT_TRUE(edit->playing(second));
  EXPECT_EQ(offerLook(first.id())[u"icon"_s], u"sf:play.fill"_s);
  EXPECT_EQ(edit->progressOf(first.id()), 1);
  edit->listen(second.id());
  EXPECT_FALSE(edit->playing(second)) << "a second press stops it";

  // A sound without length is full and divides by nothing.
  EditData::Offer empty = starter(StarterSound::pageTurn, 0);
  EXPECT_EQ(edit->auditionProgress(empty, std::chrono::system_clock::now()), 1);

  // Cancel closes the picker and stops the listening.
  edit->listen(first.id());
  edit->closePicker();
  EXPECT_FALSE(episode->player()->isAuditioning());
  EXPECT_FALSE(edit->picker()[u"open"_s].toBool());
}

TEST_F(SoundCards, AFailedLibrarySaysSoAndOwnFilesStillCome) {
  // The support folder lies under a file, so nothing can be made there.
  const auto blocker = support.path / "file";
  // The stream is a temporary that closes at the end of this line, so the file exists before the
  // library tries to make a folder beneath it.
  std::ofstream(blocker) << "x";
  SoundLibrary failing(QString::fromStdString((blocker / "support").string()));
  open();
  edit = std::make_unique<EditData>(episode, &failing, fakeImport(imports), fakeMicrophone(mic));
  CorvaneTesting::finished(failing.prepare());
  ASSERT_EQ(failing.state(), SoundLibrary::State::failed);
  edit->openPicker(Track::Kind::sound);
  auto look = edit->picker();
  EXPECT_FALSE(look[u"preparing"_s].toBool());
  EXPECT_TRUE(look[u"offers"_s].toList().isEmpty());
  EXPECT_EQ(look[u"failed"_s], EditTexts::starterFailed);

  // A file chosen in the picker comes in at the playhead and becomes a card of the user's own.
  seek(3 * second);
  // The file need not exist, because the fake import goes by the name. This one holds neither
  // "bad" nor "stop", so it becomes a source of 2 s, the 0:02 on the card below.
  edit->chooseSounds({QUrl::fromLocalFile(u"/somewhere/door knock.wav"_s)});
  // The import answers from a worker thread, so the clip appears some time after the call returns.
  ASSERT_TRUE(EpisodeTesting::until([&] { return now().clips.size() == 1; }));
  EXPECT_EQ(now().clips[0].track, track(3).id);
  EXPECT_EQ(undoName(), u"Undo Add Sound"_s);
  look = edit->picker();
  // The second shelf appears because a clip now uses the imported file.
  ASSERT_EQ(look[u"shelves"_s].toList().size(), 2);
  EXPECT_EQ(look[u"shelves"_s].toList()[1].toMap()[u"text"_s], u"Your sounds"_s);
  edit->showShelf(u"yours"_s);
  look = edit->picker();
  EXPECT_TRUE(look[u"failed"_s].toString().isEmpty()) << "the user's shelf says nothing of the library";
  ASSERT_EQ(look[u"offers"_s].toList().size(), 1);
  EXPECT_EQ(look[u"offers"_s].toList()[0].toMap()[u"detail"_s], u"Your file \u00B7 0:02"_s);

  // Nothing chosen brings nothing.
  edit->chooseSounds({});
  // Still the one request from the door knock, so the empty choice never reached the import.
  EXPECT_EQ(imports->requests().size(), 1u);
}

TEST(SoundViews, TheFadeLabelGivesSecondsWithOneDecimalAtMost) {
  struct Case {
    std::int64_t in, out;
    QString label;
  };
  // 100000 frames are 2.083 s and read 2.1, while a whole second drops its decimal and reads "1
  // s". A fade of length 0 is left out of the label.
  const std::vector<Case> cases = {
      {100000, 0, u"Fade in 2.1 s"_s},
      {100000, 48000, u"Fade in 2.1 s \u00B7 out 1 s"_s},
      {72000, 144000, u"Fade in 1.5 s \u00B7 out 3 s"_s},
      {0, 38400, u"Fade out 0.8 s"_s},
      {0, 0, u"No fades"_s},
  };
  const Source bed = source("bed");
  for (const Case& c : cases) {
    // The label reads only the fade lengths. The track is made up, and some fades are longer than
    // the clip's one second without changing the text.
    Clip made = clip(bed, EntityID::make('t'), Anchor::start(0), second);
    made.fadeIn.length = c.in;
    made.fadeOut.length = c.out;
    EXPECT_EQ(EditData::fadeLabel(made), c.label);
  }
  EXPECT_EQ(EditData::fadeLabel(std::nullopt), u"No fades"_s);
}

// Gives each test a voice from 0 to 60 s and a music source that no clip uses yet. Tests add clips
// through placed() and then call open().
struct Tools : Stage {
  Source voice = source("voice");
  Source bed = source("bed", Source::Kind::imported, 30 * second);
  Take said;
  Tools() {
    // take() adds the voice source along with the take, so the line below adds only the bed.
    said = take(voice, 0, 0);
    add({bed}, {}, {});
  }
  // Puts the bed at 2 s for 10 s on the given track, 2 for music and 3 for sounds. It changes the
  // starting episode, so a clip placed after open() would not reach the opened one. The duck is in
  // hundredths of a decibel: -1200 is the "12 dB" of the chip.
  Clip placed(std::size_t lane, std::int64_t duck = -1200) {
    Clip made = clip(bed, track(lane).id, Anchor::start(2 * second), 10 * second);
    made.duck = duck;
    add({}, {}, {made});
    return made;
  }
  QVariantMap tools() const { return edit->tools(); }
};

TEST_F(Tools, MusicShowsTheLoopChipAndSoundsDoNot) {
  const Clip music = placed(2);
  const Clip sound = placed(3);
  open();
  EXPECT_FALSE(tools()[u"shown"_s].toBool()) << "nothing selected";
  select(music);
  auto look = tools();
  EXPECT_TRUE(look[u"shown"_s].toBool());
  EXPECT_EQ(look[u"name"_s], u"bed"_s);
  EXPECT_EQ(look[u"span"_s], u"at 0:02.0 \u00B7 0:10.0 long"_s);
  EXPECT_TRUE(look[u"loopShown"_s].toBool());
  EXPECT_EQ(look[u"loopLabel"_s], u"Plays once"_s);
  EXPECT_EQ(look[u"duckLabel"_s], u"Lowers 12 dB under voices"_s);
  EXPECT_EQ(look[u"levelText"_s], u"100%"_s);

  edit->toggleLoop();
  EXPECT_EQ(undoName(), u"Undo Loop"_s);
  EXPECT_EQ(tools()[u"loopLabel"_s], u"Loops to fill"_s);
  EXPECT_TRUE(tools()[u"loops"_s].toBool());
  episode->undo();
  EXPECT_EQ(tools()[u"loopLabel"_s], u"Plays once"_s) << "the strip follows undo";

  select(sound);
  EXPECT_FALSE(tools()[u"loopShown"_s].toBool());

  // The picker opening hides the strip; "Done" clears the selection and records nothing.
  edit->openPicker(Track::Kind::sound);
  EXPECT_FALSE(tools()[u"shown"_s].toBool());
  edit->closePicker();
  select(sound);
  // The loop and its undo above have already changed the history, so only the difference from this
  // count says anything.
  const int before = commits;
  edit->clearSelection();
  EXPECT_FALSE(tools()[u"shown"_s].toBool());
  EXPECT_EQ(commits, before);
  // With nothing selected the labels fall back to the texts of a clip without fades or ducking.
  EXPECT_EQ(tools()[u"fadeLabel"_s], u"No fades"_s);
  EXPECT_EQ(tools()[u"duckLabel"_s], u"Stays at full level"_s);
}

TEST_F(Tools, DuckingTogglesBetweenLoweredAndFullLevel) {
  struct Case {
    std::int32_t duck;
    bool on;
    std::int32_t after;
  };
  // A duck above 0 breaks the episode's rules, so no document holds one.
  const std::vector<Case> cases = {{-300, true, 0}, {-1200, true, 0}, {0, false, -1200}};
  for (const Case& c : cases) {
    // The starting episode outlives each round, so the clip of the last case has to go or clips[0]
    // would still be that one. The sources stay, and placed() needs the bed.
    start.clips.clear();
    const Clip made = placed(2, c.duck);
    open();
    select(made);
    EXPECT_EQ(tools()[u"ducked"_s].toBool(), c.on) << c.duck;
    // The count isn't reset when the episode is opened again, so each case measures from its own
    // start.
    const int before = commits;
    edit->toggleDuck();
    EXPECT_EQ(now().clips[0].duck, c.after) << c.duck;
    EXPECT_EQ(undoName(), u"Undo Lower Under Voices"_s);
    EXPECT_EQ(commits, before + 1);
    episode->undo();
    EXPECT_EQ(now().clips[0].duck, c.duck) << "one Undo takes it back";
  }
}

TEST_F(Tools, TheLevelSliderRecordsOneStepInWholePercents) {
  const Clip made = placed(2);
  open();
  select(made);
  // A drag from 100 to 40: every value held, rounded; the release is the one step.
  for (const double value : {99.6, 80.2, 61.0, 39.6}) edit->holdLevelAt(value);
  EXPECT_EQ(tools()[u"levelText"_s], u"40%"_s) << "the held value shows during the drag";
  EXPECT_EQ(commits, 0);
  edit->releaseLevel();
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(undoName(), u"Undo Level"_s);
  // 40 % is a factor of 0.4, and 20 * log10(0.4) = -7.96 dB, stored as -796 hundredths.
  EXPECT_EQ(now().clips[0].level, -796);

  // A drag that ends where the clip already is records nothing.
  edit->holdLevelAt(60);
  // 40.4 rounds to 40, the level the clip already has, so the release finds no change although the
  // drag passed through 60.
  edit->holdLevelAt(40.4);
  edit->releaseLevel();
  EXPECT_EQ(commits, 1);

  // 0 % is silence, and its floor.
  edit->holdLevelAt(-5);
  edit->releaseLevel();
  // -5 is held at 0 %. The logarithm of 0 has no finite value, so silence is stored as the floor
  // of -120 dB.
  EXPECT_EQ(now().clips[0].level, -12000);
  EXPECT_EQ(tools()[u"levelText"_s], u"0%"_s);
  // NaN compares false with every bound, so limiting the range would not catch it and it needs a
  // check of its own.
  edit->holdLevelAt(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(edit->holdingLevel(), std::nullopt) << "a value that is no number is ignored";
}

TEST_F(Tools, FadesFromTheChipAreOneStepEach) {
  const Clip music = placed(2);
  open();
  select(music);
  edit->toggleFades();
  EXPECT_EQ(tools()[u"fadeLabel"_s], u"Fade in 1.5 s \u00B7 out 3 s"_s);
  EXPECT_TRUE(tools()[u"fades"_s].toBool());
  EXPECT_EQ(undoName(), u"Undo Fade"_s);
  edit->toggleFades();
  EXPECT_EQ(tools()[u"fadeLabel"_s], u"No fades"_s);
  // One Undo brings back only the fades that the second press removed, which shows that the two
  // presses are separate steps.
  episode->undo();
  EXPECT_EQ(tools()[u"fadeLabel"_s], u"Fade in 1.5 s \u00B7 out 3 s"_s);
}

}  // namespace
