// cvtool killed at random moments while it makes new packages: whatever the moment, the library
// holds only whole packages once it is opened again.
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "VezuveVor/package/EpisodePackage.hpp"

namespace fs = std::filesystem;

namespace {

struct TempFolder {
  fs::path path;
  TempFolder() {
    char name[] = "/tmp/cvtool-kill-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

pid_t start(const std::vector<std::string>& args) {
  pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

// Whether a staging folder of process `pid` stands in `library`.
bool stagingOf(const fs::path& library, pid_t pid) {
  const std::string prefix = ".corvane-new-" + std::to_string(pid) + "-";
  for (const auto& entry : fs::directory_iterator(library))
    if (entry.path().filename().string().starts_with(prefix)) return true;
  return false;
}

// Runs the command and kills it `delay` after its staging folder appears in `library`; whether
// the kill came while the package was being made (its staging folder still there).
bool killInsideTheWindow(const std::vector<std::string>& args, const fs::path& library,
                         std::chrono::microseconds delay) {
  int watch = inotify_init1(IN_CLOEXEC);
  inotify_add_watch(watch, library.c_str(), IN_CREATE | IN_ONLYDIR);
  pid_t child = start(args);
  const std::string prefix = ".corvane-new-" + std::to_string(child) + "-";
  pollfd waiting{watch, POLLIN, 0};
  bool seen = false;
  for (int tries = 0; tries < 500 && !seen; ++tries) {
    if (poll(&waiting, 1, 10) <= 0) {
      if (waitpid(child, nullptr, WNOHANG) == child) {
        close(watch);
        return false;
      }
      continue;
    }
    alignas(inotify_event) char buffer[4096];
    ssize_t n = read(watch, buffer, sizeof buffer);
    for (char* at = buffer; n > 0 && at < buffer + n;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      if (event->len > 0 && std::string(event->name).starts_with(prefix)) seen = true;
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  if (seen) std::this_thread::sleep_for(delay);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return seen && stagingOf(library, child);
}

}  // namespace

TEST(Kills, NeverLeaveAHalfMadePackageOrStrayFiles) {
  TempFolder work;
  const fs::path library = work.path / "library";
  fs::create_directories(library);
  const fs::path voice = work.path / "voice.wav";
  ASSERT_EQ(
      std::system(
          ("ffmpeg -nostdin -v error -f lavfi -i sine=f=220:d=1:r=48000 -c:a pcm_s16le " + voice.string()).c_str()),
      0);

  // Four runs at a time, each killed at a random moment after its package began.
  std::atomic<int> kills = 0, runs = 0;
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&, w] {
      std::mt19937 random(2024 + w);
      while (kills < 300 && runs < 3000) {
        const int run = ++runs;
        // Mostly the quick "episode new"; every twentieth run the longer "export new" with an import.
        const bool exporting = run % 20 == 0;
        std::vector<std::string> args =
            exporting ? std::vector<std::string>{CVTOOL, "export", "new", "Killed", library.string(), voice.string()}
                      : std::vector<std::string>{CVTOOL, "episode", "new", "Killed", library.string()};
        const int most = exporting ? 300000 : 1500;
        if (killInsideTheWindow(args, library,
                                std::chrono::microseconds(std::uniform_int_distribution<int>(0, most)(random))))
          ++kills;
      }
    });
  for (auto& worker : workers) worker.join();

  // The next open of the library sweeps what the killed runs left.
  pid_t opening = start({CVTOOL, "episode", "new", "After", library.string()});
  int status = 0;
  waitpid(opening, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  int packages = 0, corrupt = 0, leftovers = 0;
  for (const auto& entry : fs::directory_iterator(library)) {
    const std::string name = entry.path().filename().string();
    if (name == "Exports") continue;
    if (!name.ends_with(".corvane") || !entry.is_directory()) {
      ++leftovers;
      ADD_FAILURE() << "left over: " << name;
      continue;
    }
    ++packages;
    VezuveVor::EpisodePackage package{entry.path()};
    auto episode = package.read();
    if (!episode) {
      ++corrupt;
      ADD_FAILURE() << name << ": " << episode.error().description();
      continue;
    }
    std::set<std::string> named;
    for (const auto& source : episode->sources) {
      named.insert(source.file);
      named.insert(source.peaksFile());
    }
    for (const auto& inner : fs::recursive_directory_iterator(package.url)) {
      if (inner.is_directory()) continue;
      const std::string relative = fs::relative(inner.path(), package.url).string();
      if (relative == "episode.json" || named.contains(relative)) continue;
      // An export killed after its package was made may have made the voices' sound: the sound
      // folder is the sound maker's, which keeps what it made and sweeps its own work files.
      if (relative.starts_with("sound/")) continue;
      ++leftovers;
      ADD_FAILURE() << "left over: " << name << "/" << relative;
    }
  }
  std::printf(
      "kills inside the package-making window: %d of %d runs; packages %d, corrupt documents %d, leftovers %d\n",
      kills.load(), runs.load(), packages, corrupt, leftovers);
  EXPECT_GE(kills.load(), 300);
  EXPECT_EQ(corrupt, 0);
  EXPECT_EQ(leftovers, 0);
}
