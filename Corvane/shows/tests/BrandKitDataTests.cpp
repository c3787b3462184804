#include "BrandKitData.hpp"
#include "ShowsTexts.hpp"
#include "SoundLibrary.hpp"
#include "StudioSetup.hpp"

#include "AudioCore/FileWriter.hpp"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

using Corvane::Brand;
using Corvane::BrandKitData;
using Corvane::BrandListener;
using Corvane::StarterSound;
using Corvane::StudioSetup;
using Change = StudioSetup::BrandChange;
using VezuveVor::Respelling;
using namespace Qt::StringLiterals;
namespace Texts = Corvane::ShowsTexts;

namespace {

// A listener that plays nothing: it remembers the file and says whether it still "plays".
class FakeListener : public BrandListener {
 public:
  std::expected<void, Error> audition(const QString& file) override {
    if (failing) return std::unexpected(*failing);
    heard.push_back(file);
    setPlaying(true);
    return {};
  }
  void stopAudition() override { setPlaying(false); }
  bool isAuditioning() const override { return playing; }
  void setPlaying(bool now) {
    if (now == playing) return;
    playing = now;
    Q_EMIT auditioningChanged();
  }
  std::optional<Error> failing;
  QStringList heard;
  bool playing = false;
};

class BrandKitDataTest : public ::testing::Test {
 protected:
  BrandKitDataTest()
      : settings(QDir(dir.path()).filePath(u"settings.ini"_s), QSettings::IniFormat),
        setup(dir.path(), &settings),
        sounds(QDir(dir.path()).filePath(u"support"_s)),
        data(&setup, &sounds, [this] {
          ++made;
          auto listener = std::make_unique<FakeListener>();
          listener->failing = failing;
          latest = listener.get();
          return listener;
        }) {
    setup.add(u"One"_s, StudioSetup::People::solo);
    one = setup.show()->id;
  }

  QString wav(const QString& name) const {
    const QString path = QDir(dir.path()).filePath(name);
    std::vector<float> samples(4800, 0.1f);
    auto writer = AudioCore::FileWriter::open(path.toStdString(), AudioCore::FileWriter::Kind::Wav(), 1);
    EXPECT_TRUE(writer && writer->write(samples.data(), 4800) && writer->close());
    return path;
  }
  QString file(const QString& name, const QByteArray& bytes) const {
    const QString path = QDir(dir.path()).filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
  }
  void keep(const QString& path, Brand::Slot slot) {
    QCoro::waitFor(data.use(QUrl::fromLocalFile(path), slot));
  }
  // A starter sound's file that plays: the library holds it once prepared.
  void prepare() { QCoro::waitFor(sounds.prepare()); }
  Brand brand() const { return setup.show()->brand; }

  QTemporaryDir dir;
  QSettings settings;
  StudioSetup setup;
  Corvane::SoundLibrary sounds;
  std::optional<BrandListener::Error> failing;
  FakeListener* latest = nullptr;
  int made = 0;
  BrandKitData data;
  QString one;
};

}  // namespace

// Every kind of edit is one step of its kind, undone and redone by the store; an edit that
// changes nothing is no step.
TEST_F(BrandKitDataTest, EachEditIsOneBrandStep) {
  EXPECT_EQ(data.palette(), u"midnight"_s);
  EXPECT_EQ(data.fontName(), u"Inter"_s);
  EXPECT_EQ(data.showName(), u"One"_s);
  QSignalSpy redrawn(&data, &BrandKitData::brandChanged);

  data.usePalette(u"midnight"_s);
  data.useFont(u"Inter"_s);
  data.usePalette(u"teal"_s);  // no such palette
  data.useFont(u"Inter Variable"_s);  // a family is chosen by its stored name only
  EXPECT_TRUE(setup.brandDone().isEmpty());

  struct Case {
    const char* what;
    std::function<void()> edit;
    Change kind;
    std::function<bool(const Brand&)> made;
  };
  const std::vector<Case> cases{
      {"palette", [&] { data.usePalette(u"oxblood"_s); }, Change::colours,
       [](const Brand& b) { return b.palette == u"oxblood"_s; }},
      {"font", [&] { data.useFont(u"Fraunces"_s); }, Change::type,
       [](const Brand& b) { return b.font == Brand::Font::fraunces; }},
      {"music", [&] { data.change(u"sting"_s); data.pick(u"soft-sting"_s); }, Change::music,
       [](const Brand& b) { return b.sting == Brand::Music::starter(StarterSound::softSting); }},
      {"no music", [&] { data.change(u"sting"_s); data.pick(QString()); }, Change::music,
       [](const Brand& b) { return !b.sting; }},
      {"name", [&] { data.setHeard(u"corvan"_s); data.setWritten(u"Corvane"_s); data.addName(); }, Change::names,
       [](const Brand& b) { return b.names == std::vector<Respelling>{{"corvan", "Corvane"}}; }},
      {"name removed", [&] { data.remove(u"corvan"_s, u"Corvane"_s); }, Change::names,
       [](const Brand& b) { return b.names.empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Brand before = brand();
    const auto steps = setup.brandDone().size();
    c.edit();
    ASSERT_EQ(setup.brandDone().size(), steps + 1);
    EXPECT_EQ(setup.undoBrandChange(), c.kind);
    EXPECT_TRUE(c.made(brand()));
    setup.undoBrand();
    EXPECT_EQ(brand(), before);
    setup.redoBrand();
    EXPECT_TRUE(c.made(brand()));
  }
  EXPECT_EQ(data.palette(), u"oxblood"_s);
  EXPECT_EQ(data.fontName(), u"Fraunces"_s);
  EXPECT_GE(redrawn.size(), 6 * 3);

  // A palette name that names no palette shows as midnight; choosing midnight then is a step.
  setup.change(Change::colours, [](Brand& b) { b.palette = u"sepia"_s; });
  EXPECT_EQ(data.palette(), u"midnight"_s);
  data.usePalette(u"midnight"_s);
  EXPECT_EQ(brand().palette, u"midnight"_s);
  EXPECT_EQ(setup.undoBrandChange(), Change::colours);
}

TEST_F(BrandKitDataTest, TheSlotPickerOpensMovesAndCloses) {
  QSignalSpy moved(&data, &BrandKitData::choosingChanged);
  data.pick(u"soft-sting"_s);  // no slot open
  EXPECT_TRUE(setup.brandDone().isEmpty());
  data.change(Brand::Slot::intro);
  EXPECT_EQ(data.choosing(), Brand::Slot::intro);
  data.change(Brand::Slot::intro);
  EXPECT_FALSE(data.choosing());
  data.change(Brand::Slot::intro);
  data.change(Brand::Slot::outro);
  EXPECT_EQ(data.choosing(), Brand::Slot::outro);
  data.cancel();
  data.cancel();
  EXPECT_FALSE(data.choosing());
  EXPECT_EQ(moved.size(), 5);  // the second cancel changed nothing
  data.change(u"outro"_s);
  data.pick(u"late-kitchen"_s);
  EXPECT_FALSE(data.choosing());
  EXPECT_EQ(brand().outro, Brand::Music::starter(StarterSound::lateKitchen));
  EXPECT_EQ(data.music()[2].toMap()[u"starter"_s], u"late-kitchen"_s);
}

// Own music: a good file becomes the slot's music and clears the problem; bad files and a
// failing disk give their texts and leave the brand and the open picker as they were.
TEST_F(BrandKitDataTest, OwnMusicIsKeptOrSaysWhyNot) {
  data.change(Brand::Slot::intro);
  keep(file(u"notes.txt"_s, "not audio"), Brand::Slot::intro);
  EXPECT_EQ(data.problem(), QString::fromUtf8(Texts::musicUnreadable));
  EXPECT_FALSE(data.keeping());
  EXPECT_EQ(data.choosing(), Brand::Slot::intro);
  EXPECT_EQ(brand(), Brand::standard());

  // The file's header says WAV, its body is cut off.
  QByteArray cut;
  {
    QFile whole(wav(u"whole.wav"_s));
    whole.open(QIODevice::ReadOnly);
    cut = whole.read(20);
  }
  keep(file(u"cut.wav"_s, cut), Brand::Slot::intro);
  EXPECT_EQ(data.problem(), QString::fromUtf8(Texts::musicUnreadable));

  QSignalSpy keeping(&data, &BrandKitData::keepingChanged);
  keep(wav(u"theme song.wav"_s), Brand::Slot::intro);
  EXPECT_EQ(keeping.size(), 2);
  EXPECT_FALSE(data.keeping());
  EXPECT_TRUE(data.problem().isEmpty());
  EXPECT_FALSE(data.choosing());
  ASSERT_TRUE(brand().intro && brand().intro->ownFile());
  EXPECT_EQ(brand().intro->ownFile()->name, u"theme song.wav"_s);
  EXPECT_EQ(setup.undoBrandChange(), Change::music);
  EXPECT_EQ(data.music()[0].toMap()[u"own"_s], u"theme song.wav"_s);

  // A show folder whose "Show music" is a file: nothing can be kept there.
  QTemporaryDir blocked;
  QFile(QDir(blocked.path()).filePath(u"Show music"_s)).open(QIODevice::WriteOnly);
  StudioSetup full(blocked.path(), nullptr);
  full.add(u"Full"_s, StudioSetup::People::solo);
  BrandKitData onFull(&full, &sounds, {});
  onFull.change(Brand::Slot::outro);
  QCoro::waitFor(onFull.use(QUrl::fromLocalFile(wav(u"b.wav"_s)), Brand::Slot::outro));
  EXPECT_EQ(onFull.problem(), QString::fromUtf8(Texts::musicNotKept));
  EXPECT_FALSE(full.show()->brand.outro);
  EXPECT_EQ(onFull.choosing(), Brand::Slot::outro);
}

// The file asked for while the intro's picker was open goes to the intro of the show current
// then, even when the picker and the current show have moved on by the time it is kept.
TEST_F(BrandKitDataTest, AnImportFinishesOnTheShowItStartedOn) {
  QSignalSpy asked(&data, &BrandKitData::fileAsked);
  data.chooseFile();  // no slot open: no panel
  EXPECT_EQ(asked.size(), 0);
  data.change(Brand::Slot::intro);
  data.chooseFile();
  ASSERT_EQ(asked.size(), 1);
  data.chosen({});  // the panel cancelled
  EXPECT_FALSE(data.keeping());

  data.chooseFile();
  data.chosen({QUrl::fromLocalFile(wav(u"intro.wav"_s))});
  EXPECT_TRUE(data.keeping());
  data.change(Brand::Slot::outro);
  setup.add(u"Two"_s, StudioSetup::People::solo);
  const QString two = setup.show()->id;
  ASSERT_NE(two, one);
  QSignalSpy kept(&data, &BrandKitData::keepingChanged);
  ASSERT_TRUE(kept.wait(10000));
  EXPECT_FALSE(data.keeping());
  const auto& shows = setup.shows();
  const auto first = std::ranges::find(shows, one, &StudioSetup::Show::id);
  ASSERT_TRUE(first->brand.intro && first->brand.intro->ownFile());
  EXPECT_EQ(first->brand.intro->ownFile()->name, u"intro.wav"_s);
  EXPECT_EQ(setup.show()->brand, Brand::standard());
  EXPECT_EQ(setup.brandDone().last().show, one);

  // A page gone before its file is kept touches nothing when it ends.
  auto* gone = new BrandKitData(&setup, &sounds, {});
  gone->change(Brand::Slot::sting);
  gone->chooseFile();
  gone->chosen({QUrl::fromLocalFile(wav(u"sting.wav"_s))});
  const auto steps = setup.brandDone().size();
  delete gone;
  QTest::qWait(300);
  EXPECT_EQ(setup.brandDone().size(), steps);
}

TEST_F(BrandKitDataTest, ListeningPlaysOneSlotAtATime) {
  // Nothing to hear: no music in the slot, and no show at all.
  data.listen(Brand::Slot::intro);
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(data.problem().isEmpty());
  StudioSetup empty(QDir(dir.path()).filePath(u"none"_s), nullptr);
  BrandKitData showless(&empty, &sounds, {});
  showless.listen(Brand::Slot::intro);
  showless.usePalette(u"forest"_s);
  showless.setHeard(u"a"_s);
  showless.setWritten(u"b"_s);
  showless.addName();
  EXPECT_TRUE(showless.heard().isEmpty() && showless.written().isEmpty());
  EXPECT_TRUE(showless.names().isEmpty());
  EXPECT_EQ(showless.palette(), u"midnight"_s);
  EXPECT_TRUE(empty.brandDone().isEmpty());

  setup.change(Change::music, [](Brand& b) {
    b.intro = Brand::Music::starter(StarterSound::sundayLoop);
    b.sting = Brand::Music::starter(StarterSound::softSting);
  });
  data.listen(Brand::Slot::intro);
  EXPECT_EQ(data.problem(), QString::fromUtf8(Texts::soundsBeingMade));
  EXPECT_EQ(made, 0);

  prepare();
  data.listen(Brand::Slot::intro);
  ASSERT_EQ(made, 1);
  EXPECT_TRUE(data.isPlaying(Brand::Slot::intro));
  EXPECT_EQ(latest->heard, QStringList{sounds.sound(StarterSound::sundayLoop)->file});
  // A listen that works leaves the problem in place.
  EXPECT_EQ(data.problem(), QString::fromUtf8(Texts::soundsBeingMade));
  EXPECT_TRUE(data.music()[0].toMap()[u"playing"_s].toBool());

  data.listen(Brand::Slot::sting);
  EXPECT_FALSE(data.isPlaying(Brand::Slot::intro));
  EXPECT_TRUE(data.isPlaying(Brand::Slot::sting));
  EXPECT_EQ(made, 1);  // one player for the page
  data.listen(Brand::Slot::sting);
  EXPECT_FALSE(data.audition());
  EXPECT_FALSE(latest->playing);

  // A sound that ends by itself keeps the slot but no longer plays.
  data.listen(Brand::Slot::intro);
  latest->setPlaying(false);
  EXPECT_EQ(data.audition(), Brand::Slot::intro);
  EXPECT_FALSE(data.isPlaying(Brand::Slot::intro));

  // Picking music for the slot being heard stops it first.
  data.listen(Brand::Slot::intro);
  ASSERT_TRUE(data.isPlaying(Brand::Slot::intro));
  data.change(Brand::Slot::intro);
  data.pick(u"paper-planes"_s);
  EXPECT_FALSE(latest->playing);
  EXPECT_FALSE(data.audition());
  EXPECT_FALSE(data.choosing());

  // The player's failures, with the audition left as it was.
  struct Case {
    BrandListener::Error error;
    const char* text;
  };
  for (const Case c : {Case{BrandListener::Error::unreadable, Texts::soundUnreadable},
                       Case{BrandListener::Error::noOutput, Texts::noOutput}}) {
    latest->failing = c.error;
    data.listen(Brand::Slot::sting);
    EXPECT_EQ(data.problem(), QString::fromUtf8(c.text));
    EXPECT_FALSE(data.audition());
  }
  latest->failing.reset();

  // Only a kept own file clears the problem.
  data.change(Brand::Slot::outro);
  data.pick(u"soft-sting"_s);
  EXPECT_FALSE(data.problem().isEmpty());
  keep(wav(u"outro.wav"_s), Brand::Slot::outro);
  EXPECT_TRUE(data.problem().isEmpty());

  // Leaving the page stops the music and lets the player go; a later listen makes a new one.
  data.listen(Brand::Slot::sting);
  ASSERT_TRUE(data.isPlaying(Brand::Slot::sting));
  data.release();
  EXPECT_FALSE(data.player());
  EXPECT_FALSE(data.audition());
  data.listen(Brand::Slot::sting);
  EXPECT_EQ(made, 2);
}

TEST_F(BrandKitDataTest, NamesAreAddedTrimmedAndReplacedByTheirHeardWords) {
  struct Typed {
    const char* heard;
    const char* written;
    bool adds;
  };
  for (const Typed t : {Typed{"", "", false}, Typed{"Corvan", "", false}, Typed{"Corvan", " \t ", false},
                        Typed{"?!. …", "Corvane", false}, Typed{"  Corvan ", "\tCorvane  ", true},
                        Typed{"Corvan", "\nx", true}}) {
    SCOPED_TRACE(std::string(t.heard) + " / " + t.written);
    data.setHeard(QString::fromUtf8(t.heard));
    data.setWritten(QString::fromUtf8(t.written));
    EXPECT_EQ(data.canAdd(), t.adds);
  }
  QSignalSpy canAdd(&data, &BrandKitData::canAddChanged);
  data.setWritten(QString());
  EXPECT_EQ(canAdd.size(), 1);
  data.addName();  // "Add" off and Return alike: nothing
  EXPECT_TRUE(setup.brandDone().isEmpty());
  EXPECT_EQ(data.heard(), u"Corvan"_s);

  data.setHeard(u"  Ana Lou.  "_s);
  data.setWritten(u"\tAnalou  "_s);
  data.addName();
  EXPECT_TRUE(data.heard().isEmpty() && data.written().isEmpty());
  EXPECT_EQ(brand().names, (std::vector<Respelling>{{"Ana Lou.", "Analou"}}));

  data.setHeard(u"Kemal"_s);
  data.setWritten(u"Kemâl"_s);
  data.addName();
  // The same heard words in other letter case and without the full stop replace the older entry.
  data.setHeard(u"ana lou"_s);
  data.setWritten(u"Ana-Lou"_s);
  data.addName();
  EXPECT_EQ(brand().names, (std::vector<Respelling>{{"Kemal", "Kemâl"}, {"ana lou", "Ana-Lou"}}));

  // Removing takes every entry with exactly those texts and no other.
  setup.change(Change::names, [](Brand& b) {
    b.names.push_back({"Kemal", "Kemâl"});
    b.names.push_back({"Kemal", "Kemal"});
  });
  data.remove(u"Kemal"_s, u"Kemâl"_s);
  EXPECT_EQ(brand().names, (std::vector<Respelling>{{"ana lou", "Ana-Lou"}, {"Kemal", "Kemal"}}));
  data.remove(u"nobody"_s, u"x"_s);
  EXPECT_EQ(setup.undoBrandChange(), Change::names);
  const QVariantList names = data.names();
  ASSERT_EQ(names.size(), 2);
  EXPECT_EQ(names[0].toMap()[u"written"_s], u"Ana-Lou"_s);
}
