// The download from a local stand-in for the hub (fake_hub.py): progress with size and time left,
// resume after a cut and after a stop, refusal of a wrong checksum and of a file of another kind,
// a file served short and a gated model told as what they are, and nothing half-made left as a model. And one real download through cvtool where the hub answers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../../src/models/HubClient.hpp"
#include "FakeHub.hpp"
#include "ModelFixtures.hpp"
#include "StudioAudio/models/Catalog.hpp"
#include "StudioAudio/models/Download.hpp"
#include "StudioAudio/models/ModelTexts.hpp"
#include "StudioAudio/models/WhisperFormat.hpp"

extern char** environ;

namespace download_tests {
namespace {

namespace fs = std::filesystem;
namespace M = StudioAudio::Models;
using namespace ModelFixtures;

struct Scratch {
  fs::path path;
  Scratch() {
    char name[] = "/tmp/corvane-download-XXXXXX";
    path = ::mkdtemp(name);
  }
  ~Scratch() { fs::remove_all(path); }
};

// A clock that moves a tenth of a second at every look, so that rates and times left appear
// whatever the machine's speed.
M::DownloadOptions optionsFor(const FakeHub& hub) {
  M::DownloadOptions options;
  options.endpoint = hub.endpoint();
  options.stall = std::chrono::seconds(20);
  auto now = std::make_shared<std::chrono::steady_clock::time_point>();
  options.clock = [now] { return *now += std::chrono::milliseconds(100); };
  return options;
}

std::vector<std::string> lines(const fs::path& file) {
  std::vector<std::string> out;
  std::istringstream in(readAll(file));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Only finished models and their manifests lie in the models folder, besides the partial folder.
std::vector<std::string> modelsFolder(const M::Store& store) {
  std::vector<std::string> out;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(store.folder(), error)) out.push_back(entry.path().filename().string());
  std::ranges::sort(out);
  return out;
}

struct DownloadTest : ::testing::Test {
  Scratch scratch;
  fs::path served = scratch.path / "served";
  fs::path log = scratch.path / "requests.log";
  M::Store store{scratch.path / "data" / "corvane" / "models" / "whisper"};
  void SetUp() override { makeFolder(served); }
};

struct ResumeTest : DownloadTest, ::testing::WithParamInterface<std::string> {};

// Cut once in the middle of the weights, or stalled there, the download goes on from the bytes
// there (a range request) and installs the model; progress tells sizes and time left, stage by stage.
TEST_P(ResumeTest, ResumesAfterACutAndInstalls) {
  const auto weights = static_cast<std::int64_t>(fs::file_size(served / "model.safetensors"));
  const std::int64_t cut = weights / 2;
  const FakeHub hub{served, log, {GetParam(), std::to_string(cut), "--slow", "2048", "1"}};
  ASSERT_NE(0, hub.port());
  std::vector<M::DownloadProgress> told;
  auto options = optionsFor(hub);
  options.stall = std::chrono::seconds(1);
  const auto file = M::Download(store, options).download("whisper-tiny.en", [&](const auto& p) { told.push_back(p); });
  ASSERT_TRUE(file.has_value()) << file.error().sentence;
  EXPECT_EQ(store.folder() / "whisper-tiny.en.bin", *file);
  EXPECT_TRUE(M::WhisperFormat::check(*file).has_value());

  std::int64_t total = 0;
  for (auto name : {"config.json", "vocab.json", "preprocessor_config.json", "model.safetensors"})
    total += static_cast<std::int64_t>(fs::file_size(served / name));
  ASSERT_FALSE(told.empty());
  for (const auto& p : told) {
    EXPECT_EQ(total, p.total);
    EXPECT_LE(p.done, total) << static_cast<int>(p.stage);
  }
  EXPECT_TRUE(std::ranges::any_of(told, [](const auto& p) {
    return p.stage == M::DownloadProgress::Stage::downloading && p.secondsLeft && *p.secondsLeft > 0;
  }));
  EXPECT_EQ(M::DownloadProgress::Stage::converting, told.back().stage);
  EXPECT_EQ(total, told.back().done);

  const auto requests = lines(log);
  EXPECT_NE(requests.end(), std::ranges::find(requests, "model.safetensors -"));
  EXPECT_NE(requests.end(), std::ranges::find(requests, "model.safetensors bytes=" + std::to_string(cut) + "-"));

  const auto manifest = nlohmann::json::parse(readAll(store.folder() / "whisper-tiny.en.json"));
  EXPECT_EQ("openai/whisper-tiny.en", manifest["repo"]);
  EXPECT_EQ("0123456789abcdef0123456789abcdef01234567", manifest["revision"]);
  EXPECT_EQ(4u, manifest["sources"].size());
  EXPECT_EQ((std::vector<std::string>{"whisper-tiny.en.bin", "whisper-tiny.en.json"}), modelsFolder(store));
  ASSERT_EQ(1u, store.installed().size());
}

INSTANTIATE_TEST_SUITE_P(Breaks, ResumeTest, ::testing::Values("--cut-once", "--stall-once"));

// A stop ends the download soon, keeps what came in the partial folder (which is no model), and
// the next download asks only for the rest.
TEST_F(DownloadTest, AStopKeepsThePartialFilesForTheNextTry) {
  const FakeHub hub{served, log, {"--slow", "1024", "5"}};
  std::stop_source stop;
  std::int64_t stoppedAt = 0;
  // Stopped a quarter into the weights, the last and largest file.
  const auto weights = static_cast<std::int64_t>(fs::file_size(served / "model.safetensors"));
  const auto first = M::Download(store, optionsFor(hub)).download(
      "whisper-tiny.en",
      [&](const M::DownloadProgress& p) {
        if (p.done > p.total - weights + weights / 4) stop.request_stop();
      },
      stop.get_token());
  ASSERT_FALSE(first.has_value());
  EXPECT_EQ(M::ModelError::Kind::cancelled, first.error().kind);
  EXPECT_EQ(M::Texts::cancelled, first.error().sentence);
  const fs::path partial = store.partialFolder("whisper-tiny.en") / "model.safetensors";
  ASSERT_TRUE(fs::exists(partial));
  stoppedAt = static_cast<std::int64_t>(fs::file_size(partial));
  EXPECT_GT(stoppedAt, 0);
  EXPECT_LT(stoppedAt, static_cast<std::int64_t>(fs::file_size(served / "model.safetensors")));
  EXPECT_TRUE(store.installed().empty());
  EXPECT_EQ(std::vector<std::string>{".partial"}, modelsFolder(store));

  const FakeHub quick{served, log};
  const auto second = M::Download(store, optionsFor(quick)).download("whisper-tiny.en", {});
  ASSERT_TRUE(second.has_value()) << second.error().sentence;
  const auto requests = lines(log);
  EXPECT_NE(requests.end(), std::ranges::find(requests, "model.safetensors bytes=" + std::to_string(stoppedAt) + "-"));
  EXPECT_EQ((std::vector<std::string>{"whisper-tiny.en.bin", "whisper-tiny.en.json"}), modelsFolder(store));
}

// What the hub hands out wrongly is refused with its sentence, and nothing becomes a model.
TEST_F(DownloadTest, RefusesAWrongChecksumAndAFileOfAnotherKind) {
  {
    const FakeHub hub{served, log, {"--wrong-sha"}};
    const auto file = M::Download(store, optionsFor(hub)).download("whisper-tiny.en", {});
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(M::ModelError::Kind::mismatch, file.error().kind);
    EXPECT_EQ("The downloaded file model.safetensors is not the one the Hugging Face hub lists (its size or checksum "
              "differs), so it was deleted. Try the download again.",
              file.error().sentence);
    EXPECT_FALSE(fs::exists(store.partialFolder("whisper-tiny.en") / "model.safetensors"));
    EXPECT_TRUE(store.installed().empty());
  }
  {
    // An ONNX model where the weights should be, listed with its own checksum.
    writeAll(served / "model.safetensors", std::string("\x08\x08\x12\x07pytorch\x1a\x05" "2.1.0") + std::string(3000, '\x01'));
    const FakeHub hub{served, log};
    const auto file = M::Download(store, optionsFor(hub)).download("whisper-tiny.en", {});
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(M::Texts::notSafetensors, file.error().sentence);
    EXPECT_TRUE(store.installed().empty());
    EXPECT_TRUE(modelsFolder(store).empty() || modelsFolder(store) == std::vector<std::string>{".partial"});
    EXPECT_FALSE(fs::exists(store.partialFolder("whisper-tiny.en")));
  }
}

// A page of HTML answered with 200 in place of the weights is dropped at once, not kept for a
// range request to build on: the run says the hub did not hand out the model, and the next
// run fetches the whole file and installs.
TEST_F(DownloadTest, AnAnswerThatCannotBeTheFileIsDroppedAtOnce) {
  {
    const FakeHub hub{served, log, {"--html-once"}};
    const auto first = M::Download(store, optionsFor(hub)).download("whisper-tiny.en", {});
    ASSERT_FALSE(first.has_value());
    EXPECT_EQ("The Hugging Face hub did not hand out the model whisper-tiny.en. Try again later.", first.error().sentence);
    EXPECT_FALSE(fs::exists(store.partialFolder("whisper-tiny.en") / "model.safetensors"));
    const auto second = M::Download(store, optionsFor(hub)).download("whisper-tiny.en", {});
    ASSERT_TRUE(second.has_value()) << second.error().sentence;
  }
  EXPECT_EQ(2, std::ranges::count(lines(log), std::string("model.safetensors -")));
}

// What an earlier run kept of a page that is not the file, and a hub that answers a range with
// 416, both start the file over within the same run.
TEST_F(DownloadTest, AKeptPageAndA416StartTheFileOver) {
  const fs::path partial = store.partialFolder("whisper-tiny.en") / "model.safetensors";
  const std::string weights = readAll(served / "model.safetensors");
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"<!DOCTYPE html><html><body>Please wait.</body></html>", {}},
      {weights.substr(0, weights.size() / 2), {"--refuse-range-once"}},
  };
  for (const auto& [kept, options] : cases) {
    fs::remove_all(store.folder());
    fs::remove(log);
    fs::create_directories(partial.parent_path());
    writeAll(partial, kept);
    const FakeHub hub{served, log, options};
    const auto file = M::Download(store, optionsFor(hub)).download("whisper-tiny.en", {});
    ASSERT_TRUE(file.has_value()) << file.error().sentence << " " << options.size();
    const auto requests = lines(log);
    EXPECT_NE(requests.end(), std::ranges::find(requests, "model.safetensors -")) << options.size();
    EXPECT_TRUE(M::WhisperFormat::check(*file).has_value());
  }
}

// A hub slower than the floor for the whole window ends the download as too slow, keeping what
// came, and the next try goes on from there.
TEST_F(DownloadTest, AHubBelowTheFloorRateStopsAndKeepsWhatCame) {
  const FakeHub slow{served, log, {"--slow", "1024", "20"}};  // about 50 KB a second
  auto options = optionsFor(slow);
  options.slowest = 1 << 20;
  options.slowFor = std::chrono::milliseconds(300);
  const auto first = M::Download(store, options).download("whisper-tiny.en", {});
  ASSERT_FALSE(first.has_value());
  EXPECT_EQ(M::ModelError::Kind::slow, first.error().kind);
  EXPECT_EQ(M::Texts::tooSlow, first.error().sentence);
  std::optional<std::pair<std::string, std::int64_t>> kept;
  for (const auto& entry : fs::directory_iterator(store.partialFolder("whisper-tiny.en"))) {
    const auto size = static_cast<std::int64_t>(entry.file_size());
    if (size > 0 && size < static_cast<std::int64_t>(fs::file_size(served / entry.path().filename())))
      kept = {entry.path().filename().string(), size};
  }
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(store.installed().empty());

  const FakeHub quick{served, log};
  const auto second = M::Download(store, optionsFor(quick)).download("whisper-tiny.en", {});
  ASSERT_TRUE(second.has_value()) << second.error().sentence;
  const auto requests = lines(log);
  EXPECT_NE(requests.end(), std::ranges::find(requests, kept->first + " bytes=" + std::to_string(kept->second) + "-"));
}

// A hub that serves a file whole yet shorter than its own listing, for the weights or the
// vocabulary, and a model kept for accounts allowed to have it (401): each says what happened,
// neither blames the network, and nothing becomes a model.
TEST_F(DownloadTest, AShortFileAndAGatedModelSayWhatHappened) {
  struct Case {
    std::vector<std::string> options;
    std::string sentence;
  };
  const Case cases[] = {
      {{"--short", "vocab.json"},
       "The Hugging Face hub sent the file vocab.json shorter than its own listing says, so the model was not kept. "
       "The network is not at fault: try again later."},
      {{"--short", "model.safetensors"},
       "The Hugging Face hub sent the file model.safetensors shorter than its own listing says, so the model was not "
       "kept. The network is not at fault: try again later."},
      {{"--gated"},
       "The Hugging Face hub hands out the model whisper-tiny.en only to accounts allowed to have it, so Corvane "
       "can't download it. Choose another model."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.front());
    fs::remove_all(store.folder());
    const FakeHub hub{served, log, c.options};
    const auto file = M::Download(store, optionsFor(hub)).download("whisper-tiny.en", {});
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(c.sentence, file.error().sentence);
    EXPECT_NE(M::ModelError::Kind::unreachable, file.error().kind);
    EXPECT_TRUE(store.installed().empty());
  }
}

TEST_F(DownloadTest, SaysSoWhenTheHubCannotBeReached) {
  M::DownloadOptions options;
  options.endpoint = "http://127.0.0.1:1";  // nothing listens there
  const auto file = M::Download(store, options).download("whisper-tiny.en", {});
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(M::ModelError::Kind::unreachable, file.error().kind);
  EXPECT_EQ("Corvane couldn't reach the Hugging Face hub to download the model. Check the network and try again.",
            file.error().sentence);
  const auto unknown = M::Download(store, options).download("whisper-huge", {});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ("Corvane does not know a speech model called whisper-huge.", unknown.error().sentence);
}

// Addresses the download follows, the hub's own and its redirects': https, and http only to this computer.
TEST(HubClient, FollowsOnlyHttpsOrThisComputer) {
  const std::pair<std::string, bool> cases[] = {
      {"https://huggingface.co/api/models/openai/whisper-tiny/tree/main", true},
      {"https://cdn-lfs.hf.co/repos/ab/cd/file?x=1", true},
      {"http://127.0.0.1:8080/store/model.safetensors", true},
      {"http://localhost/x", true},
      {"http://[::1]:9/x", true},
      {"http://huggingface.co/openai/whisper-tiny", false},
      {"http://127.0.0.1.example.com/x", false},
      {"file:///etc/passwd", false},
      {"ftp://127.0.0.1/x", false},
      {"gopher://127.0.0.1/x", false},
      {"not an address", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(allowed, M::HubClient::allowed(url)) << url;
}

#ifdef CVTOOL
// The smallest model from the real hub, as a person would fetch it, into the build folder (kept
// there, so the engine's tests can load it): skipped where the hub does not answer.
TEST(HubDownload, FetchesTheSmallestModelThroughCvtool) {
  const fs::path home = MODELS_HUB_HOME;
  const std::string command = "XDG_DATA_HOME='" + home.string() + "' '" CVTOOL "' models download " +
                              std::string(M::Catalog::all().front().id) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = ::pclose(pipe);
  if (output.find(M::Texts::unreachable) != std::string::npos) GTEST_SKIP() << "the hub cannot be reached";
  ASSERT_EQ(0, status) << output;
  const fs::path file = home / "corvane/models/whisper/whisper-tiny.en.bin";
  const auto info = M::WhisperFormat::check(file);
  ASSERT_TRUE(info.has_value()) << info.error().sentence;
  EXPECT_EQ(M::ModelKind::tiny, info->kind);
  EXPECT_FALSE(info->multilingual);
  EXPECT_EQ(51864, info->vocabulary);
}
#endif

}  // namespace
}  // namespace download_tests
