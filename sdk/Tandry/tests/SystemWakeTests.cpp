// The wake watch on a private bus standing in for the system bus, with python3-dbus stand-ins of
// logind and NetworkManager.

#include "Tandry/Client/SystemWake.hpp"

#include "support/ScriptProcess.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <mutex>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace Tandry {
namespace {

// Blocks until a full line or the end of the stream, and answers an empty string at the end.
// getline allocates the buffer, so it is freed even when nothing was read.
std::string lineOf(std::FILE* from) {
  char* line = nullptr;
  size_t size = 0;
  std::string text;
  if (getline(&line, &size, from) > 0) text = line;
  std::free(line);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The child's input is closed first, then the child is terminated and waited for, so it does not
// linger as a zombie. The null and pid checks let this run on a process that was only partly set
// up.
void stop(Testing::ScriptProcess& process) {
  if (process.to) std::fclose(process.to);
  if (process.child > 0) {
    kill(process.child, SIGTERM);
    int status = 0;
    waitpid(process.child, &status, 0);
  }
  if (process.from) std::fclose(process.from);
}

TEST(SystemWake, SleepWakeAndTheNetworkReturnReachTheHandlersUntilTheWatchIsReleased) {
  Testing::ScriptProcess bus;
  // startScript answers an empty string on success, so any text means the daemon could not be
  // started.
  if (!Testing::startScript({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, bus).empty())
    GTEST_SKIP() << "no dbus-daemon";
  std::string address = lineOf(bus.from);
  ASSERT_FALSE(address.empty());
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
  Testing::ScriptProcess services;
  ASSERT_TRUE(Testing::startScript({"/usr/bin/python3", TANDRY_WAKE_SERVICES}, services).empty());
  if (lineOf(services.from) != "READY") {
    stop(services);
    stop(bus);
    GTEST_SKIP() << "the stand-ins did not start (python3-dbus is needed)";
  }
  // The handlers may run on a thread other than the test's, so the list is read and written under
  // this lock.
  std::mutex mutex;
  std::vector<std::string> heard;
  auto note = [&](std::string what) {
    std::lock_guard lock(mutex);
    heard.push_back(std::move(what));
  };
  auto send = [&](const std::string& command) {
    std::fputs((command + "\n").c_str(), services.to);
    std::fflush(services.to);
    EXPECT_EQ(lineOf(services.from), "sent");
  };
  // Gives up quietly after 20 seconds. The comparison after it then fails and shows what was
  // heard.
  auto waitFor = [&](std::size_t count) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard lock(mutex);
        if (heard.size() >= count) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  auto watch = SystemWake::start({[&](bool awake) { note(awake ? "awake" : "asleep"); }, [&] { note("network"); }});
  // Consent's own watch: a wake, and the network connected from a known other state.
  std::atomic<int> consentWoken = 0;
  auto stopConsent = SystemWake::watchForConsent([&] { ++consentWoken; });
  // Must leave no entry: the expected list below begins with the real sleep.
  send("impostor");
  send("sleep");
  send("wake");
  send("network 20");
  send("network 70");
  // Repeating state 70 is not a return of the network, so the two sends give one "network" entry.
  // State 20 gives none.
  send("network 70");
  waitFor(3);
  // Leaves time for a surplus event to arrive, which waitFor(3) alone would miss.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(heard, (std::vector<std::string>{"asleep", "awake", "network"}));
  }
  // One for the wake and one for the network. The sleep does not count.
  EXPECT_EQ(consentWoken, 2);
  watch.reset();
  stopConsent();
  // Stopping twice must be harmless.
  stopConsent();
  send("sleep");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(heard.size(), 3u);
  }
  stop(services);
  stop(bus);
}

TEST(SystemWake, WithoutASystemBusTheWatchIsSilent) {
  // An address nobody listens on: the watch starts, hears nothing and ends cleanly.
  auto watch = SystemWake::start({[](bool) { ADD_FAILURE(); }, [] { ADD_FAILURE(); }});
  watch.reset();
  EXPECT_FALSE(SystemWake::isApplication());
}

}  // namespace
}  // namespace Tandry
