/*
 * Gives tests a running TestBackend, a TLS session and helpers to build and send calls. SetUp
 * makes `session` from the backend's authority file, and transport() uses it unless the test
 * passes another, so transports are to be made after SetUp. A test hands a transport and a call()
 * to send(), which blocks until the answer is there.
 */
#pragma once

#include "Tandry/HTTP/HTTPTransport.hpp"
#include "support/RunTask.hpp"
#include "support/TestBackend.hpp"

#include <gtest/gtest.h>

namespace Tandry::Testing {

// A test against the scripted backend over TLS, with a session that trusts only its authority.
class BackendFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so `session` stays null and the test body does not run.
    if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
    session = HTTPSession::make({std::chrono::seconds(10), backend.caFile()});
  }

  std::shared_ptr<HTTPTransport> transport(HTTPTransport::Proof proof = nullptr, bool solveProofOfWork = false,
                                           std::shared_ptr<HTTPSession> with = nullptr) {
    return std::make_shared<HTTPTransport>(
        *URL::parse(backend.base()), Credentials::publishable("pk"), solveProofOfWork, std::move(proof),
        [] { return std::map<std::string, std::string>{}; }, nullptr, nullptr, with ? with : session);
  }

  static std::expected<TandryReply, TandryError> send(HTTPTransport& transport, const TandryCall& call) {
    std::expected<TandryReply, TandryError> result = std::unexpected(TandryError{});
    runTask([&]() -> Runtime::Task<void> { result = co_await transport.send(call); });
    return result;
  }

  static TandryCall call(TandryCall::Answers answers, std::string path = "/thing", std::string method = "GET") {
    return TandryCall("GetThing", std::move(method), std::move(path), {{"ApiKeyAuth"}}, std::move(answers), false);
  }

  TestBackend backend;
  std::shared_ptr<HTTPSession> session;
};

}  // namespace Tandry::Testing
