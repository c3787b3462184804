/*
 * Runs a sign-in page in the user's browser and waits for its redirect on a loopback port. run
 * checks the redirect URI, opens the listener, has the caller build the page address for the port
 * actually bound, and starts the browser. It then waits for a callback carrying the page's own
 * state, until the time limit or a cancellation.
 */
#include "Tandry/SignInSystem/BrowserSignIn.hpp"

#include "Tandry/SignInSystem/LoopbackCallback.hpp"
#include "Tandry/Text/Texts.hpp"

#include "Tandry/Runtime/Deadline.hpp"
#include <boost/url/parse.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace Tandry {

namespace {

constexpr std::string_view op = "SignInWithBrowser";

TandryError browserFailure(std::string_view code, std::string message) {
  TandryError error;
  error.op = std::string(op);
  error.code = std::string(code);
  error.message = std::move(message);
  return error;
}

// Returns the state only if the query has exactly one and it is not empty. A repeated state gives
// nothing, since it would be unclear which one the callback must match. An address with a fragment
// does not parse as an absolute URI and gives nothing either.
std::optional<std::string> pageState(const URL& page) {
  // The parsed view points into the text, which must outlive it.
  const std::string text = page.absoluteString();
  auto parsed = boost::urls::parse_absolute_uri(text);
  if (!parsed) return std::nullopt;
  std::optional<std::string> state;
  for (auto param : parsed->params()) {
    if (param.key != "state") continue;
    if (state || !param.has_value || param.value.empty()) return std::nullopt;
    state = std::string(param.value);
  }
  return state;
}

}  // namespace

// True means that xdg-open was started, not that a page was shown: its exit status is collected
// but not looked at.
BrowserSignIn::Opener BrowserSignIn::xdgOpen() {
  return [](const std::string& address) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2})
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    // argv needs writable char pointers, hence the local copies. No shell is involved, so
    // characters such as "&" in the address reach xdg-open unchanged.
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = -1;
    int started = posix_spawnp(&child, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    // Some browsers keep xdg-open running for as long as they run: reap it whenever it ends.
    std::thread([child] {
      int status = 0;
      // A signal can interrupt the wait before the child has ended; giving up then would leave a
      // zombie process.
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return true;
  };
}

Runtime::Task<std::expected<SignInSystem::BrowserReturn, TandryError>> BrowserSignIn::run(
    const SignInSystem::PageAddress& page, const std::string& redirectURI, const Options& options) {
  auto parsedRedirect = boost::urls::parse_uri_reference(redirectURI);
  if (!parsedRedirect || !parsedRedirect->has_scheme())
    co_return std::unexpected(browserFailure(
        "auth_client_not_configured", "the client's redirect URI " + redirectURI + std::string(Texts::hasNoScheme)));
  if (!LoopbackCallback::accepts(redirectURI))
    co_return std::unexpected(browserFailure(
        "auth_client_not_configured", "the client's redirect URI " + redirectURI + std::string(Texts::cannotComeBack)));
  auto executor = co_await boost::asio::this_coro::executor;
  // The listener comes before the page, because a redirect URI without a port gets its port only
  // on binding, and before the browser, so that a quick redirect finds it listening.
  auto listener = LoopbackCallback::open(redirectURI, executor);
  if (!listener)
    co_return std::unexpected(browserFailure("oauth_browser_failed", std::string(Texts::browserCouldNotStart)));
  const std::string redirect = (*listener)->redirectURI();
  auto address = page(redirect);
  if (!address) co_return std::unexpected(address.error());
  auto state = pageState(*address);
  // The opener stands last in the condition, so no browser starts for an address that is not https
  // or lacks a usable state.
  if (address->scheme != "https" || !state || !options.open || !options.open(address->absoluteString()))
    co_return std::unexpected(browserFailure("oauth_browser_failed", std::string(Texts::browserCouldNotStart)));

  auto clock = options.clock ? options.clock : Runtime::systemClock();
  std::optional<std::string> callback;
  try {
    auto received = (*listener)->receive(*state);
    auto limit = clock->sleep(options.limit);
    callback = co_await Runtime::beforeDeadline(std::move(received), std::move(limit));
  } catch (const Runtime::Cancelled&) {
    co_return std::unexpected(browserFailure("oauth_cancelled", std::string(Texts::signInCancelled)));
  }
  // An empty result means that the limit passed first. Cancellation has its own code, which
  // SocialSignIn::wasCancelled recognises.
  if (!callback)
    co_return std::unexpected(browserFailure(
        "oauth_browser_failed", std::string(Texts::browserCouldNotComplete) + std::string(Texts::noAnswer)));
  // The redirect goes back with the callback because it holds the port bound for this run, which
  // the caller's original URI may lack.
  co_return SignInSystem::BrowserReturn{std::move(*callback), redirect};
}

}  // namespace Tandry
