/*
 * Exercises the making, keeping and remaking of the starter sounds on real folders. One library is
 * made for the whole suite, because synthesis and import are the slow part, and tests that alter
 * files work on a copy of it. Comparing the index before and after a second make() tells a kept
 * library from a remade one, since a remake gives the sources new ids. The last tests drive the
 * asynchronous prepare() through QCoro::waitFor, including a library destroyed while its run is
 * under way.
 */
#include "SoundLibrary.hpp"

#include "AudioCore/FileWriter.hpp"
#include "StudioAudio/import/MediaImport.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

using Corvane::SoundLibrary;
using Corvane::StarterSound;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file) {
  // A file that cannot be opened reads as an empty string, which indexOf then fails to parse with
  // an exception.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

nlohmann::json indexOf(const fs::path& support) {
  return nlohmann::json::parse(readAll(support / "Starter" / "sounds.json"));
}

void writeIndex(const fs::path& support, const nlohmann::json& index) {
  std::ofstream(support / "Starter" / "sounds.json", std::ios::binary | std::ios::trunc) << index.dump();
}

// The WAV files right in a folder (a library's own sounds lie in its media folder).
std::vector<std::string> wavesIn(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".wav") found.push_back(entry.path().string());
  return found;
}

// The library is made once for the suite; each test works on its own copy.
class SoundLibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A temporary folder of its own, so that other tests' files never count as left over.
    temporary = new QTemporaryDir;
    // Must come before make(), so that QDir::tempPath() already names this folder while the sounds
    // are made and when a test later looks there for leftovers.
    qputenv("TMPDIR", temporary->path().toUtf8());
    made = new QTemporaryDir;
    first = SoundLibrary::make(made->path());
  }
  static void TearDownTestSuite() {
    delete made;
    delete temporary;
  }

  // The target must not exist yet: without an overwrite option, fs::copy reports files already
  // there as an error. A test that copies more than once removes the last copy first.
  fs::path copy() {
    const fs::path support = fs::path(dir.path().toStdString()) / "support";
    fs::copy(made->path().toStdString(), support, fs::copy_options::recursive);
    return support;
  }

  static inline QTemporaryDir* temporary = nullptr;
  static inline QTemporaryDir* made = nullptr;
  static inline std::optional<QList<SoundLibrary::Sound>> first;
  QTemporaryDir dir;
};

}  // namespace

TEST_F(SoundLibraryTest, FirstRunMakesEveryFileAndLeavesNoTemporaries) {
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), 8);
  const fs::path library = fs::path(made->path().toStdString()) / "Starter";
  const auto index = indexOf(library.parent_path());
  EXPECT_EQ(index.at("version"), 2);
  EXPECT_EQ(index.at("sources").size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const auto& sound = (*first)[i];
    const StarterSound starter = StarterSound::allCases()[std::size_t(i)];
    SCOPED_TRACE(std::string(starter.rawValue()));
    EXPECT_EQ(sound.starter, starter);
    EXPECT_EQ(sound.frames, starter.frames());
    const auto& source = index.at("sources").at(std::string(starter.rawValue()));
    EXPECT_EQ(source.at("kind"), "library");
    EXPECT_EQ(source.at("name"), starter.rawValue());
    EXPECT_EQ(source.at("channels"), 1);
    // The index stores the path relative to the Starter folder, while the sound carries the full
    // path.
    EXPECT_EQ(sound.file.toStdString(), (library / source.at("file").get<std::string>()).string());
    EXPECT_TRUE(fs::exists(sound.file.toStdString()));
    EXPECT_TRUE(fs::exists(library / "peaks" / (source.at("id").get<std::string>() + ".peaks")));
    ASSERT_EQ(sound.bars.size(), 36u);
    // The bars are relative to the sound's own loudest one, so even the very quiet room tone
    // reaches exactly 1.
    EXPECT_DOUBLE_EQ(*std::max_element(sound.bars.begin(), sound.bars.end()), 1.0);
    EXPECT_GE(*std::min_element(sound.bars.begin(), sound.bars.end()), 0.04);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(library / "media"), {}), 8);
  EXPECT_TRUE(wavesIn(QDir::tempPath().toStdString()).empty());
  EXPECT_TRUE(wavesIn(library).empty());
}

TEST_F(SoundLibraryTest, IntactLibraryIsKept) {
  const fs::path support = copy();
  const auto before = indexOf(support);
  const auto again = SoundLibrary::make(QString::fromStdString(support.string()));
  ASSERT_TRUE(again);
  // Equal indexes include equal source ids, so this shows that nothing was imported again.
  EXPECT_EQ(indexOf(support), before);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ((*again)[i].frames, (*first)[i].frames);
    EXPECT_EQ((*again)[i].bars, (*first)[i].bars);
  }
}

TEST_F(SoundLibraryTest, DamageLeadsToAWholeRemake) {
  // Each entry spoils a fresh copy in one way. Even when a single sound is affected, all eight are
  // expected to be made again.
  const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> damages = {
      {"version 3",
       [](const fs::path& s) {
         auto i = indexOf(s);
         i["version"] = 3;
         writeIndex(s, i);
       }},
      {"member missing",
       [](const fs::path& s) {
         auto i = indexOf(s);
         i["sources"].erase("riser");
         writeIndex(s, i);
       }},
      {"not JSON", [](const fs::path& s) { std::ofstream(s / "Starter" / "sounds.json") << "{"; }},
      // A make stopped halfway: a sound's temporary file, and no index yet.
      {"make cut short",
       [](const fs::path& s) {
         fs::remove(s / "Starter" / "sounds.json");
         // The stray file matches what wavesIn() looks for, so the check after the remake proves
         // that leftovers of an earlier run are cleared away too.
         std::ofstream(s / "Starter" / "making-warm-room-tone-0B5E5C1D.wav") << "RIFF";
       }},
      {"media deleted",
       [](const fs::path& s) {
         const auto i = indexOf(s);
         fs::remove(s / "Starter" / i.at("sources").at("page-turn").at("file").get<std::string>());
       }},
  };
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    const fs::path support = copy();
    // Read before the damage, because some entries delete the index or make it unreadable.
    const auto before = indexOf(support).at("sources");
    damage(support);
    const auto remade = SoundLibrary::make(QString::fromStdString(support.string()));
    ASSERT_TRUE(remade);
    EXPECT_EQ(remade->size(), 8);
    const auto after = indexOf(support);
    EXPECT_EQ(after.at("version"), 2);
    EXPECT_TRUE(wavesIn(support / "Starter").empty());
    for (StarterSound starter : StarterSound::allCases()) {
      const std::string id(starter.rawValue());
      // A new id for each sound, not just the damaged one, is what shows that the remake was
      // whole.
      EXPECT_NE(after.at("sources").at(id).at("id"), before.at(id).at("id")) << id;
    }
    fs::remove_all(support);
  }
}

// Peaks only feed the bars, so their loss must not cost a remake: the index stays the same and
// only the sound concerned loses its bars.
TEST_F(SoundLibraryTest, MissingPeaksOnlyEmptiesBars) {
  const fs::path support = copy();
  const auto index = indexOf(support);
  const std::string id = index.at("sources").at("soft-sting").at("id");
  fs::remove(support / "Starter" / "peaks" / (id + ".peaks"));
  const auto again = SoundLibrary::make(QString::fromStdString(support.string()));
  ASSERT_TRUE(again);
  EXPECT_EQ(indexOf(support), index);
  // Sounds come in starter order: 3 is the soft sting, whose peaks were removed, and 2 is the page
  // turn, left untouched.
  EXPECT_TRUE((*again)[3].bars.empty());
  EXPECT_EQ((*again)[2].bars.size(), 36u);
}

TEST_F(SoundLibraryTest, TwoFreshFoldersHoldTheSameAudio) {
  QTemporaryDir other;
  const auto second = SoundLibrary::make(other.path());
  ASSERT_TRUE(second && first);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // Compares whole files byte for byte. Ids and paths are left out, as they belong to each
    // library.
    EXPECT_EQ(readAll((*second)[i].file.toStdString()), readAll((*first)[i].file.toStdString()));
    EXPECT_EQ((*second)[i].bars, (*first)[i].bars);
  }
}

TEST_F(SoundLibraryTest, BarsOfASoundShorterThanTheBars) {
  // Ten blocks, the fifth twice as loud: one block per bar, the bars past the end at the floor.
  const fs::path package = fs::path(dir.path().toStdString()) / "short";
  fs::create_directories(package / "media");
  fs::create_directories(package / "peaks");
  const fs::path wav = package / "short.wav";
  // 2560 samples at 0.25, with samples 1024 to 1279 raised to 0.5. That block is the loudest, so
  // bar 4 becomes 1 and the others 0.25 / 0.5 = 0.5.
  std::vector<float> samples(10 * 256, 0.25f);
  std::fill(samples.begin() + 4 * 256, samples.begin() + 5 * 256, 0.5f);
  {
    // The inner scope ends the writer's life, after an explicit close, before the import reads the
    // file.
    auto writer = AudioCore::FileWriter::open(wav, AudioCore::FileWriter::Kind::Wav(), 1);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->write(samples.data(), std::int64_t(samples.size())));
    ASSERT_TRUE(writer->close());
  }
  const auto source = StudioAudio::importAudio(wav, {package}, VezuveVor::Source::Kind::imported, "short", 1.0, false);
  ASSERT_TRUE(source);
  const auto bars = SoundLibrary::bars(QString::fromStdString((package / source->peaksFile()).string()));
  ASSERT_EQ(bars.size(), 36u);
  EXPECT_DOUBLE_EQ(bars[4], 1.0);
  for (int i : {0, 1, 2, 3, 5, 9}) EXPECT_NEAR(bars[std::size_t(i)], 0.5, 0.01) << i;
  // Only ten of the 36 bars have audio behind them; the rest rest on the 0.04 floor instead of
  // being dropped.
  for (std::size_t i = 10; i < 36; ++i) EXPECT_DOUBLE_EQ(bars[i], 0.04) << i;
  // A missing peaks file gives no bars at all, which differs from the zeros of a silent sound.
  EXPECT_TRUE(SoundLibrary::bars(QString::fromStdString((package / "none.peaks").string())).empty());
}

TEST_F(SoundLibraryTest, PrepareRunsOnceAndAFailureStays) {
  const fs::path support = copy();
  SoundLibrary library(QString::fromStdString(support.string()));
  EXPECT_EQ(library.state(), SoundLibrary::State::preparing);
  int told = 0;
  QObject::connect(&library, &SoundLibrary::stateChanged, [&] { ++told; });
  // Both calls are made before either is waited for, so the second finds the run already started.
  // One signal in total shows that they shared it.
  auto one = library.prepare();
  auto two = library.prepare();
  QCoro::waitFor(one);
  QCoro::waitFor(two);
  EXPECT_EQ(library.state(), SoundLibrary::State::ready);
  EXPECT_EQ(library.sounds().size(), 8);
  EXPECT_EQ(told, 1);

  // A support folder that is a file cannot hold the library.
  const fs::path blocked = fs::path(dir.path().toStdString()) / "blocked";
  // With a plain file at this path, no Starter folder can be created beneath it, so the run must
  // fail.
  std::ofstream(blocked) << "x";
  SoundLibrary failing(QString::fromStdString(blocked.string()));
  QCoro::waitFor(failing.prepare());
  EXPECT_EQ(failing.state(), SoundLibrary::State::failed);
  EXPECT_TRUE(failing.sounds().isEmpty());
  // The second call still has to finish rather than wait for ever, and it leaves the failed state
  // in place.
  QCoro::waitFor(failing.prepare());
  EXPECT_EQ(failing.state(), SoundLibrary::State::failed);
}

TEST_F(SoundLibraryTest, ALibraryGoneBeforeItsSoundsAreMadeIsLeftAlone) {
  const fs::path support = fs::path(dir.path().toStdString()) / "fresh";
  // The library lies in storage of the test's own, scribbled over once it is destroyed: nothing may
  // touch it after that.
  alignas(SoundLibrary) std::array<std::byte, sizeof(SoundLibrary)> storage;
  // Built in place in the local array, so the destructor is called by hand and there must be no
  // delete.
  auto* library = new (storage.data()) SoundLibrary(QString::fromStdString(support.string()));
  auto preparing = library->prepare();
  // Destroyed before waitFor gets to run the event loop, so the run can only finish after its
  // library is gone.
  library->~SoundLibrary();
  storage.fill(std::byte{0xab});
  QCoro::waitFor(preparing);
  // A late write to the state or the sounds would change at least one byte of the pattern.
  EXPECT_TRUE(std::ranges::all_of(storage, [](std::byte b) { return b == std::byte{0xab}; }))
      << "the made sounds were published into the destroyed library";
  EXPECT_TRUE(fs::exists(support / "Starter" / "sounds.json")) << "the sounds are still made";
}
