#include "Command.hpp"

#include "ProbeClient.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <cstdio>

namespace {

struct CallArguments {
  std::string document;
  std::string method;
  std::string path;
  std::optional<std::string> caFile;
  std::optional<std::pair<std::string, std::string>> tokens;
};

std::optional<CallArguments> readCallArguments(const Arguments& arguments) {
  CallArguments read;
  std::vector<std::string> plain;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--ca" && i + 1 < arguments.size()) {
      read.caFile = arguments[++i];
    } else if (arguments[i] == "--session" && i + 2 < arguments.size()) {
      read.tokens = std::pair{arguments[i + 1], arguments[i + 2]};
      i += 2;
    } else {
      plain.push_back(arguments[i]);
    }
  }
  if (plain.size() != 3) return std::nullopt;
  read.document = plain[0];
  read.method = plain[1];
  read.path = plain[2];
  return read;
}

}  // namespace

// Makes a client from a client document, signs in with the given tokens (as an app that holds
// them sets its session), sends one call that takes the user's token and prints the answer.
int callCommand(const Arguments& arguments) {
  using namespace Tandry;
  auto parsed = readCallArguments(arguments);
  if (!parsed) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  // The probe shows no sign-in state: its loop never runs, so the state reads no user of its own
  // and the one call is the only request.
  boost::asio::io_context unshown;
  auto client = probeClient(parsed->document, parsed->caFile, unshown.get_executor());
  if (!client) return client.error();

  int status = 0;
  boost::asio::io_context context;
  boost::asio::co_spawn(
      context,
      [&]() -> Runtime::Task<void> {
        if (parsed->tokens) {
          TokenPair tokens{parsed->tokens->first, parsed->tokens->second, 3600, std::nullopt};
          std::optional<JSONValue> user;
          auto started = co_await (*client)->session()->start(tokens, user, AuthEvent::signedIn);
          if (!started) {
            std::printf("sign-in: %s\n", started.error().description().c_str());
            status = 1;
            co_return;
          }
          std::printf("signed in as %s\n", started->userId().c_str());
        }
        TandryCall call("ProbeCall", parsed->method, parsed->path, {{"ApiKeyAuth", "userJWT"}},
                        {{200, TandryAnswerKind::raw}, {201, TandryAnswerKind::raw}, {204, TandryAnswerKind::empty}},
                        false);
        auto answer = co_await (*client)->transport()->send(call);
        if (!answer) {
          std::printf("%s\n", answer.error().description().c_str());
          status = 1;
          co_return;
        }
        std::printf("%d\n%s\n", answer->status, answer->data.c_str());
      },
      [&](std::exception_ptr failure) {
        if (failure) status = 1;
      });
  context.run();
  return status;
}
