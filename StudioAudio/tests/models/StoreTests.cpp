// The models folder: what counts as installed, import of a file or a folder, removal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ModelFixtures.hpp"
#include "StudioAudio/dictation/SpeechChoice.hpp"
#include "StudioAudio/models/ModelTexts.hpp"
#include "StudioAudio/models/Store.hpp"

namespace store_tests {
namespace {

namespace fs = std::filesystem;
namespace M = StudioAudio::Models;
using namespace ModelFixtures;

struct Scratch {
  fs::path path;
  Scratch() {
    char name[] = "/tmp/corvane-store-XXXXXX";
    path = ::mkdtemp(name);
  }
  ~Scratch() { fs::remove_all(path); }
};

TEST(ModelStore, LivesUnderTheDataFolder) {
  const char* before = std::getenv("XDG_DATA_HOME");
  const std::string kept = before ? before : "";
  ::setenv("XDG_DATA_HOME", "/somewhere/data", 1);
  EXPECT_EQ(fs::path("/somewhere/data/corvane/models/whisper"), M::Store::user().folder());
  ::setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: the rule's default under HOME
  EXPECT_EQ(fs::path(std::getenv("HOME")) / ".local/share/corvane/models/whisper", M::Store::user().folder());
  if (before) ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(fs::path("/home/x/.local/share/corvane/models/whisper"), M::Store::under("/home/x/.local/share").folder());
}

// Imported from a folder (converted) and from a model file (copied), named by their kind; only
// files that pass the check count, the partial folder never does; the check is kept in the manifest.
TEST(ModelStore, ImportsChecksAndRemoves) {
  Scratch scratch;
  makeFolder(scratch.path / "hf");
  const M::Store store{scratch.path / "models"};
  EXPECT_TRUE(store.installed().empty());

  const auto fromFolder = store.import(scratch.path / "hf");
  ASSERT_TRUE(fromFolder.has_value()) << fromFolder.error().sentence;
  EXPECT_EQ("whisper-tiny.en", fromFolder->id);
  EXPECT_EQ(store.folder() / "whisper-tiny.en.bin", fromFolder->file);
  const auto manifest = nlohmann::json::parse(readAll(store.folder() / "whisper-tiny.en.json"));
  EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(fromFolder->file)), manifest["checkedSize"].get<std::int64_t>());
  EXPECT_EQ("tiny", manifest["info"]["kind"]);

  // A copy of the file imported again replaces it under the same id.
  fs::copy_file(fromFolder->file, scratch.path / "copy.bin");
  const auto fromFile = store.import(scratch.path / "copy.bin");
  ASSERT_TRUE(fromFile.has_value()) << fromFile.error().sentence;
  EXPECT_EQ("whisper-tiny.en", fromFile->id);
  EXPECT_EQ(readAll(scratch.path / "copy.bin"), readAll(fromFile->file));

  // Leftovers that are not models: a half download, a damaged model, a stray file.
  fs::create_directories(store.partialFolder("whisper-base.en"));
  writeAll(store.partialFolder("whisper-base.en") / "model.safetensors", "partial");
  writeAll(store.folder() / "whisper-small.bin", readAll(fromFile->file).substr(0, 5000));
  writeAll(store.folder() / "notes.txt", "hello");
  const auto installed = store.installed();
  ASSERT_EQ(1u, installed.size());
  EXPECT_EQ("whisper-tiny.en", installed[0].id);
  EXPECT_EQ(M::ModelKind::tiny, installed[0].info.kind);
  EXPECT_EQ(store.folder() / "whisper-tiny.en.bin", store.path("whisper-tiny.en"));
  EXPECT_FALSE(store.path("whisper-small").has_value());
  EXPECT_FALSE(store.path("../whisper-tiny.en").has_value());

  // A model changed after its check is checked again, and refused once damaged.
  {
    std::ofstream out(fromFile->file, std::ios::binary | std::ios::app);
    out << "tail";
  }
  EXPECT_FALSE(store.path("whisper-tiny.en").has_value());

  // A file that is not a model is refused with its sentence and nothing lands in the folder.
  writeAll(scratch.path / "model.safetensors", readAll(scratch.path / "hf" / "model.safetensors"));
  const auto refused = store.import(scratch.path / "model.safetensors");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(M::Texts::safetensorsFile, refused.error().sentence);

  ASSERT_TRUE(store.remove("whisper-tiny.en").has_value());
  EXPECT_FALSE(fs::exists(store.folder() / "whisper-tiny.en.bin"));
  EXPECT_FALSE(fs::exists(store.folder() / "whisper-tiny.en.json"));
  ASSERT_TRUE(store.remove("whisper-base.en").has_value());  // its partial download
  EXPECT_FALSE(fs::exists(store.partialFolder("whisper-base.en")));
  const auto again = store.remove("whisper-tiny.en");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ("The speech model whisper-tiny.en is not on this computer.", again.error().sentence);
}

// Sets a file's modification time back to what it was, as a copy that keeps times would.
void keepTime(const fs::path& file, const struct stat& before) {
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, file.c_str(), times, 0));
}

// An installed model whose bytes changed is found before the engine reads it, whatever its size
// and time say: dictation says it is damaged and the list shows it so, never a model gone quietly.
TEST(ModelStore, FindsADamagedModelBeforeTheEngineReadsIt) {
  Scratch scratch;
  makeFolder(scratch.path / "hf");
  const M::Store store{scratch.path / "models"};
  const auto model = store.import(scratch.path / "hf");
  ASSERT_TRUE(model.has_value()) << model.error().sentence;
  const fs::path file = model->file;
  const std::string good = readAll(file);
  ASSERT_TRUE(store.verified("whisper-tiny.en").has_value());
  ASSERT_TRUE(StudioAudio::chooseSpeech("en", "whisper-tiny.en", store).has_value());

  // Touched without a change: the same bytes keep it.
  {
    const timespec later[2] = {{0, UTIME_OMIT}, {1'700'000'000, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, file.c_str(), later, 0));
  }
  EXPECT_EQ(std::vector<std::string>{"whisper-tiny.en"},
            [&] { std::vector<std::string> ids; for (const auto& m : store.installed()) ids.push_back(m.id); return ids; }());
  EXPECT_TRUE(store.damaged().empty());

  struct Case {
    std::string what;
    std::function<void()> spoil;
  };
  const std::vector<Case> cases{
      // One byte of a tensor's data flipped, the size and time kept: the listing cannot tell.
      {"a byte changed in place", [&] {
         struct stat before {};
         ASSERT_EQ(0, ::stat(file.c_str(), &before));
         std::string bytes = good;
         bytes[bytes.size() - 7] = static_cast<char>(bytes[bytes.size() - 7] ^ 0x40);
         std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
         out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
         out.close();
         keepTime(file, before);
       }},
      {"cut short", [&] { writeAll(file, good.substr(0, good.size() - 100)); }},
  };
  for (const auto& c : cases) {
    writeAll(file, good);
    ASSERT_TRUE(store.verified("whisper-tiny.en").has_value()) << c.what;
    c.spoil();
    const auto verified = store.verified("whisper-tiny.en");
    ASSERT_FALSE(verified.has_value()) << c.what;
    EXPECT_EQ(M::ModelError::Kind::damaged, verified.error().kind) << c.what;
    EXPECT_EQ("This Whisper model is damaged; download it again.", verified.error().sentence) << c.what;
    const auto chosen = StudioAudio::chooseSpeech("en", "whisper-tiny.en", store);
    ASSERT_FALSE(chosen.has_value()) << c.what;
    EXPECT_EQ(M::Texts::installedDamaged, chosen.error()) << c.what;
    EXPECT_TRUE(store.installed().empty()) << c.what;
    EXPECT_EQ(std::vector<std::string>{"whisper-tiny.en"}, store.damaged()) << c.what;
    EXPECT_FALSE(store.path("whisper-tiny.en").has_value()) << c.what;
  }

  // Imported again, it is mended.
  ASSERT_TRUE(store.import(scratch.path / "hf").has_value());
  EXPECT_TRUE(store.damaged().empty());
  EXPECT_TRUE(store.verified("whisper-tiny.en").has_value());
}

// What is not a file or a folder is refused before it is opened, with a sentence saying what is
// wrong; nothing lands in the models folder. A pipe would otherwise block the import for good.
TEST(ModelStore, RefusesAMissingPathAPipeAndADeviceBeforeOpeningThem) {
  Scratch scratch;
  const M::Store store{scratch.path / "models"};
  const fs::path pipe = scratch.path / "model.bin";
  ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
  const std::pair<fs::path, std::string> cases[] = {
      {scratch.path / "nowhere.bin", "There is no file or folder at " + (scratch.path / "nowhere.bin").string() + "."},
      {pipe, std::string(M::Texts::notModel)},
      {"/dev/zero", std::string(M::Texts::notModel)},
  };
  for (const auto& [path, sentence] : cases) {
    auto imported = std::async(std::launch::async, [&] { return store.import(path); });
    auto checked = std::async(std::launch::async, [&] { return M::WhisperFormat::check(path); });
    if (imported.wait_for(std::chrono::seconds(20)) != std::future_status::ready ||
        checked.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // Let the blocked reader go (a writer that closes at once) before failing.
      for (int i = 0; i < 2; ++i)
        if (const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
      FAIL() << path << " blocked";
    }
    const auto result = imported.get();
    ASSERT_FALSE(result.has_value()) << path;
    EXPECT_EQ(sentence, result.error().sentence) << path;
    const auto check = checked.get();
    ASSERT_FALSE(check.has_value()) << path;
    EXPECT_EQ(sentence, check.error().sentence) << path;
  }
  EXPECT_FALSE(fs::exists(store.folder()));
}

}  // namespace
}  // namespace store_tests
