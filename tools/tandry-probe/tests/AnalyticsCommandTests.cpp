#include "ProbeRun.hpp"
#include "support/TestBackend.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

using nlohmann::json;
using Tandry::Testing::TestBackend;

namespace {

namespace fs = std::filesystem;

const std::string granted = R"('{"start":{"analytics":"granted","performance":"granted"}}')";

class AnalyticsProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
    char pattern[] = "/tmp/tandry-probe-analytics-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    document = folder + "/client.json";
    ProbeRun::writeClientDocument(document, backend.base());
  }
  void TearDown() override {
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }
  // The probe's command line with its own data and configuration folders.
  std::string line(const std::string& arguments) {
    return "XDG_DATA_HOME=" + folder + "/data XDG_CONFIG_HOME=" + folder + "/config " + TANDRY_PROBE + " analytics " +
           document + " --ca " + backend.caFile() + " " + arguments;
  }
  std::string run(const std::string& arguments) {
    std::FILE* pipe = popen((line(arguments) + " 2>&1").c_str(), "r");
    std::string printed;
    char buffer[4096];
    while (auto read = std::fread(buffer, 1, sizeof buffer, pipe)) printed.append(buffer, read);
    pclose(pipe);
    return printed;
  }
  // Runs the probe and kills it with SIGKILL after `after`; what it printed by then.
  std::string runKilled(const std::string& arguments, std::chrono::milliseconds after) {
    const std::string out = folder + "/printed.txt";
    pid_t child = fork();
    if (child == 0) {
      execl("/bin/sh", "sh", "-c", ("exec env " + line(arguments) + " > " + out + " 2>&1").c_str(), nullptr);
      _exit(127);
    }
    std::this_thread::sleep_for(after);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream file(out);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  std::vector<json> requestsTo(const std::string& path) {
    std::vector<json> found;
    for (const auto& request : backend.requests())
      if (request["target"] == path) found.push_back(request);
    return found;
  }
  bool queueFileExists() {
    if (!fs::exists(folder + "/data")) return false;
    for (const auto& entry : fs::recursive_directory_iterator(folder + "/data", fs::directory_options::skip_permission_denied))
      if (entry.path().filename() == "queue.json") return true;
    return false;
  }

  TestBackend backend;
  std::string folder;
  std::string document;
};

// Without consent the captures still print, but nothing reaches the backend and nothing is kept.
TEST_F(AnalyticsProbe, NothingWithoutConsent) {
  backend.answer({{{"status", 202}, {"body", ""}, {"sticky", true}}});
  for (const std::string& consent : {std::string(), std::string(R"( --consent '{"start":{"analytics":"denied"}}')")}) {
    SCOPED_TRACE(consent);
    auto printed = run("--capture 3 --flush" + consent);
    EXPECT_EQ(printed, "captured 0\ncaptured 1\ncaptured 2\nflushed\n");
    EXPECT_TRUE(requestsTo("/analytics/batch").empty());
    EXPECT_FALSE(fs::exists(folder + "/data") && queueFileExists());
  }
}

// Killed at a random point while a slow (or failing, then recovering) backend takes its batches,
// then run again to flush: counting each idempotency key once, every printed capture reaches the
// backend exactly once and none twice.
TEST_F(AnalyticsProbe, KilledRunsLoseAndDoubleNothing) {
  std::mt19937 random(std::random_device{}());
  for (const bool failing : {false, true}) {
    for (int round = 0; round < 50; ++round) {
      SCOPED_TRACE((failing ? "503 first, run " : "slow, run ") + std::to_string(round));
      backend.command({{"cmd", "reset"}});
      std::error_code ignored;
      fs::remove_all(folder + "/data", ignored);
      fs::remove_all(folder + "/config", ignored);
      json answers = json::array();
      if (failing)
        for (int i = 0; i < 3; ++i)
          answers.push_back({{"path", "/analytics/batch"}, {"status", 503}, {"delay_ms", 30},
                             {"headers", {{"Content-Type", "application/json"}}},
                             {"body", R"({"error":"unavailable","error_description":"Down."})"}});
      answers.push_back({{"path", "/analytics/batch"}, {"status", 202}, {"delay_ms", 60}, {"sticky", true},
                         {"headers", {{"Content-Type", "application/json"}}}, {"body", R"({"accepted":1,"rejected":[]})"}});
      answers.push_back({{"status", 202}, {"body", ""}, {"sticky", true}});
      backend.answer(answers);

      auto printed = runKilled("--capture 300 --every 1 --consent " + granted,
                               std::chrono::milliseconds(std::uniform_int_distribution<int>(50, 900)(random)));
      // Later launches flush until nothing waits (a batch refused with 503 waits for the next).
      std::string finished;
      for (int launch = 0; launch < 6 && (launch == 0 || queueFileExists()); ++launch) {
        finished = run("--capture 0 --flush --consent " + granted);
        ASSERT_NE(finished.find("flushed"), std::string::npos) << finished;
      }
      EXPECT_FALSE(queueFileExists());

      std::set<long> captured;
      std::istringstream lines(printed);
      for (std::string word; lines >> word;)
        if (word == "captured") {
          long index;
          if (lines >> index) captured.insert(index);
        }
      std::map<long, int> arrived;
      std::set<std::string> keys;
      for (const auto& request : requestsTo("/analytics/batch")) {
        // A request the kill cut off keeps the part of its body that came; the backend never
        // had it whole, and its batch is sent again, whole, under the same key.
        const auto body = json::parse(TestBackend::body(request), nullptr, false);
        if (body.is_discarded()) continue;
        if (!keys.insert(TestBackend::header(request, "Idempotency-Key")).second) continue;
        for (const auto& event : body["events"])
          if (event["event"] == "probe.event") ++arrived[event["properties"]["i"].get<long>()];
      }
      for (long index : captured) EXPECT_EQ(arrived[index], 1) << "capture " << index;
      for (const auto& [index, times] : arrived) EXPECT_EQ(times, 1) << "capture " << index;
      if (HasFailure()) {
        std::string targets;
        for (const auto& request : backend.requests())
          targets += request["target"].get<std::string>() + " " + TestBackend::header(request, "Idempotency-Key") + " " +
                     TestBackend::body(request).substr(0, 300) + "\n";
        ADD_FAILURE() << "printed: " << printed.substr(0, 200) << "\nthen: " << finished << "\nrequests: " << targets;
        return;
      }
    }
  }
}

}  // namespace
