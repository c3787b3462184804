#include "Command.hpp"

#include "Tandry/Auth/Auth.hpp"
#include "ProbeClient.hpp"
#include "Tandry/Runtime/Task.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <cstdio>
#include <iostream>

namespace {

struct SignInArguments {
  std::string document;
  std::string email;
  std::string password;
  bool signUp = false;
  std::optional<std::string> caFile;
};

std::optional<SignInArguments> readSignInArguments(const Arguments& arguments) {
  SignInArguments read;
  std::vector<std::string> plain;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--ca" && i + 1 < arguments.size())
      read.caFile = arguments[++i];
    else if (arguments[i] == "--sign-up")
      read.signUp = true;
    else
      plain.push_back(arguments[i]);
  }
  if (plain.size() != 2) return std::nullopt;
  read.document = plain[0];
  read.email = plain[1];
  return read;
}

// The sign-in state as the application sees it.
void printState(const Tandry::AuthState& state) {
  if (!state.isSignedIn()) {
    std::printf("state: signed out\n");
    return;
  }
  auto user = state.user();
  std::printf("state: signed in as %s%s\n", state.userId().value_or("").c_str(),
              user && user->email ? (" (" + *user->email + ")").c_str() : "");
}

// Lets the main executor apply what the session manager reported.
Tandry::Runtime::Task<void> settle() {
  for (int i = 0; i < 3; ++i) co_await Tandry::Runtime::yield();
}

}  // namespace

// Makes a client from a client document whose sign-in state lives on this command's own loop,
// optionally signs up, signs in with the e-mail address and password, shows the state, signs out
// and shows it again. The password is read from standard input (a command line is visible to every
// process) and never printed.
int signInCommand(const Arguments& arguments) {
  using namespace Tandry;
  auto parsed = readSignInArguments(arguments);
  if (!parsed) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  if (!std::getline(std::cin, parsed->password) || parsed->password.empty()) {
    std::fprintf(stderr, "tandry-probe: signin reads the password from standard input\n");
    return 2;
  }
  boost::asio::io_context context;
  auto client = probeClient(parsed->document, parsed->caFile, context.get_executor());
  if (!client) return client.error();
  auto auth = (*client)->auth();

  int status = 0;
  boost::asio::co_spawn(
      context,
      [&]() -> Runtime::Task<void> {
        co_await settle();
        printState(*auth->state());
        if (parsed->signUp) {
          const std::optional<std::string> locale;
          auto made = co_await auth->signUp(parsed->email, parsed->password, locale);
          if (!made) {
            std::printf("sign-up: %s\n", made.error().description().c_str());
            status = 1;
            co_return;
          }
          std::printf("signed up %s%s\n", made->user.id.c_str(),
                      made->accessToken ? "" : " (no session until the address is confirmed)");
        }
        auto signedIn = co_await auth->signIn(parsed->email, parsed->password);
        if (!signedIn) {
          std::printf("sign-in: %s\n", signedIn.error().description().c_str());
          status = 1;
          co_return;
        }
        if (auto mfa = signedIn->mfa()) {
          std::string factors;
          for (const auto& factor : mfa->factors) factors += (factors.empty() ? "" : ", ") + factor.rawValue;
          std::printf("a second factor is needed: %s\n", factors.c_str());
          co_return;
        }
        std::printf("signed in as %s\n", signedIn->user()->id.c_str());
        co_await settle();
        printState(*auth->state());
        auto out = co_await auth->signOut();
        if (out.serverTold())
          std::printf("signed out\n");
        else
          std::printf("signed out here; the service was not told: %s\n",
                      out.serverFailure ? out.serverFailure->description().c_str() : "no session");
        co_await settle();
        printState(*auth->state());
      },
      [&](std::exception_ptr failure) {
        if (failure) status = 1;
      });
  // The state's own work (a profile read) may go on after the command: the loop stops when it is
  // done.
  context.run_for(std::chrono::seconds(60));
  return status;
}
