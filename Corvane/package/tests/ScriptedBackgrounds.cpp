/*
 * Builds a cover backgrounds service over one client for the test backend, or nothing when that
 * client cannot be made.
 */
#include "ScriptedBackgrounds.hpp"

#include "TestClient.hpp"

std::optional<Corvane::CoverBackgrounds> scriptedBackgrounds(const Tandry::Testing::TestBackend& backend,
                                                             std::string* problem) {
  auto client = CorvaneTesting::testClient(backend, problem);
  if (!client) return std::nullopt;
  return Corvane::CoverBackgrounds::over([client] { return client; });
}
