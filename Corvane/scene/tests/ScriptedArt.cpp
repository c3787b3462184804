/*
 * No client gives nullopt; otherwise the service's factory returns a copy of the one captured
 * client.
 */
#include "ScriptedArt.hpp"

#include "TestClient.hpp"

std::optional<Corvane::SceneArt> scriptedArt(const Tandry::Testing::TestBackend& backend, std::string* problem) {
  auto client = CorvaneTesting::testClient(backend, problem);
  if (!client) return std::nullopt;
  return Corvane::SceneArt::over([client] { return client; });
}
