/*
 * Checks the compiled-in configuration and the shared client made from it: their contents, that
 * concurrent first readers all get the same object, and that a refused document ends the process.
 * The thread tests collect addresses and compare them after joining.
 */
#include "Corvane/Backend/Environment.hpp"
#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Session/KeychainSessionStore.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace Corvane::Backend {
namespace {

TEST(Environment, TheCompiledInDocumentIsTheConfiguredOne) {
  // Binary mode keeps line endings as they are, so the comparison is byte for byte.
  std::ifstream file(BACKEND_CLIENT_DOCUMENT, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  EXPECT_EQ(clientDocument(), text.str());
}

TEST(Environment, MadeOnceForEveryThreadWithEveryAnalyticsSwitchOn) {
  // Sized up front so the references the threads capture stay valid; each thread writes its own
  // slot, which needs no lock.
  std::vector<const Tandry::TandryConfiguration*> seen(8);
  std::vector<std::thread> readers;
  for (auto& slot : seen) readers.emplace_back([&slot] { slot = &environment(); });
  for (auto& reader : readers) reader.join();
  for (const auto* each : seen) EXPECT_EQ(each, &environment());

  const auto& configuration = environment();
  // A second reading of the same document must give an equal value, although it is another object.
  EXPECT_EQ(configuration, configurationOrStop(clientDocument()));
  EXPECT_EQ(configuration.analytics, Tandry::AnalyticsOptions::allOn());
  EXPECT_FALSE(configuration.consent);
  EXPECT_FALSE(configuration.appGroup);
  ASSERT_TRUE(configuration.environmentInfo);
  EXPECT_EQ(configuration.environmentInfo->slug, "main");
  EXPECT_EQ(configuration.environmentInfo->name, "Production");
  EXPECT_TRUE(configuration.environmentInfo->production);
  EXPECT_EQ(configuration.appBundle, "app.corvane.mac");
  ASSERT_EQ(configuration.backends.size(), 1u);
  EXPECT_EQ(configuration.backends[0].machine, "backend");
}

TEST(Environment, OneClientForEveryReaderWithItsSessionInTheKeychain) {
  std::vector<const Tandry::TandryClient*> seen(4);
  std::vector<std::thread> readers;
  for (auto& slot : seen) readers.emplace_back([&slot] { slot = td().get(); });
  for (auto& reader : readers) reader.join();
  for (const auto* each : seen) EXPECT_EQ(each, td().get());
  EXPECT_EQ(td()->configuration(), environment());
  EXPECT_TRUE(std::dynamic_pointer_cast<Tandry::KeychainSessionStore>(td()->store()));
  EXPECT_TRUE(td()->auth());
}

// The statement runs in a child process, since it aborts; the pattern is matched against what that
// child wrote to stderr.
TEST(EnvironmentDeathTest, ARefusedDocumentStopsWithItsReason) {
  EXPECT_DEATH(configurationOrStop(R"({"schema":1})"),
               "^tandry/environments/main: Tandry configuration: the client document cannot be read: ");
}

}  // namespace
}  // namespace Corvane::Backend
