#include "Tandry/Runtime/ScaledClock.hpp"
#include "Tandry/SignInSystem/BrowserSignIn.hpp"
#include "Tandry/SignInSystem/LoopbackCallback.hpp"
#include "support/RunTask.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/url/parse.hpp>

#include <thread>

namespace Tandry {
namespace {

using Return = std::expected<SignInSystem::BrowserReturn, TandryError>;

// The status line a plain HTTP GET of the target on 127.0.0.1 gets, or "refused" when nothing
// accepts the connection.
std::string plainGet(int port, const std::string& target) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return "refused";
  }
  // Connection: close asks the listener to hang up after its answer. The read loop below ends on
  // that hang-up, so a connection kept open would leave it waiting.
  std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  (void)!::write(fd, request.data(), request.size());
  std::string answer;
  char buffer[1024];
  while (auto got = ::read(fd, buffer, sizeof buffer)) {
    if (got < 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  // Without a line break find gives npos and the whole text is returned, so a connection closed
  // with no answer gives an empty string, which is distinct from "refused".
  return answer.substr(0, answer.find("\r\n"));
}

// The address must be absolute and parse, since the result is used unchecked. An address without a
// port gives 0.
int portOf(const std::string& address) { return boost::urls::parse_absolute_uri(address)->port_number(); }

// The page's address names the redirect URI it was made with and a state.
SignInSystem::PageAddress pageWith(std::string state, std::string* redirect = nullptr) {
  return [state, redirect](const std::string& uri) -> std::expected<URL, TandryError> {
    if (redirect) *redirect = uri;
    return *URL::parse("https://accounts.example/auth?state=" + state + "&redirect_uri=" + uri);
  };
}

class BrowserSignInTest : public testing::Test {
 protected:
  // Destroying a thread that is still joinable ends the process, so a test that returns early on a
  // failed ASSERT relies on this join. Tests that joined already leave nothing to do here.
  ~BrowserSignInTest() override {
    if (browser.joinable()) browser.join();
  }
  // The fake browser: given the page's address, runs `visit` on a thread of its own with the
  // callback port.
  BrowserSignIn::Options options(std::function<void(int port)> visit) {
    BrowserSignIn::Options made;
    made.open = [this, visit](const std::string& address) {
      opened.push_back(address);
      auto parsed = boost::urls::parse_absolute_uri(address);
      std::string redirect;
      for (auto param : parsed->params())
        if (param.key == "redirect_uri") redirect = param.value;
      // The visit blocks on its sockets while the sign-in has to go on running to answer them,
      // hence a second thread. The port is worked out before the thread starts because redirect is
      // a local. Assigning over a thread not yet joined would end the process, so a test may open
      // one page at most before joining.
      browser = std::thread([visit, port = portOf(redirect)] { visit(port); });
      return true;
    };
    made.clock = clock;
    return made;
  }
  Return run(const SignInSystem::PageAddress& page, const std::string& redirect, const BrowserSignIn::Options& with) {
    // Starts as a failure, so a task that never assigned its result could not pass for a sign-in.
    Return result = std::unexpected(TandryError{});
    Testing::runTask([&]() -> Runtime::Task<void> { result = co_await BrowserSignIn::run(page, redirect, with); });
    return result;
  }
  std::shared_ptr<Runtime::ScaledClock> clock = std::make_shared<Runtime::ScaledClock>(1000.0);
  std::vector<std::string> opened;
  std::thread browser;
};

// The first four requests each break one rule (a trailing slash, another path, a foreign state, a
// state given twice) and get 400 without ending the sign-in. The fifth fits and completes it, and
// the sixth, though identical, finds the listener closed.
TEST_F(BrowserSignInTest, TakesOneRequestOnTheExactPathWithTheState) {
  std::vector<std::string> statuses;
  std::string redirect;
  auto result = run(pageWith("s1", &redirect), "http://127.0.0.1/callback", options([&](int port) {
                      statuses.push_back(plainGet(port, "/callback/?state=s1"));
                      statuses.push_back(plainGet(port, "/other?state=s1"));
                      statuses.push_back(plainGet(port, "/callback?state=someone-else"));
                      statuses.push_back(plainGet(port, "/callback?state=s1&state=s1"));
                      statuses.push_back(plainGet(port, "/callback?code=c&state=s1"));
                      statuses.push_back(plainGet(port, "/callback?code=c&state=s1"));
                    }));
  // The sign-in can return after the fifth request while the thread is still making the sixth, so
  // statuses is complete only after this join.
  browser.join();
  ASSERT_TRUE(result) << result.error().message;
  const int port = portOf(redirect);
  EXPECT_NE(port, 0);
  EXPECT_EQ(redirect, "http://127.0.0.1:" + std::to_string(port) + "/callback");
  EXPECT_EQ(result->redirectURI, redirect);
  EXPECT_EQ(result->callback, redirect + "?code=c&state=s1");
  EXPECT_EQ(statuses, (std::vector<std::string>{"HTTP/1.1 400 Bad Request", "HTTP/1.1 400 Bad Request",
                                                "HTTP/1.1 400 Bad Request", "HTTP/1.1 400 Bad Request",
                                                "HTTP/1.1 200 OK", "refused"}));
  EXPECT_EQ(opened.size(), 1u);
}

// The first four cases fail on the redirect URI and blame the client's configuration. The last two
// have a good redirect but a page that is not https or carries no state, and fail as a browser
// error.
TEST_F(BrowserSignInTest, RefusesBeforeOpeningAnything) {
  struct Case {
    std::string redirect;
    SignInSystem::PageAddress page;
    std::string code;
    std::string message;
  };
  auto plain = [](const std::string&) -> std::expected<URL, TandryError> {
    return *URL::parse("http://accounts.example/auth?state=s");
  };
  auto stateless = [](const std::string&) -> std::expected<URL, TandryError> {
    return *URL::parse("https://accounts.example/auth");
  };
  const std::vector<Case> cases = {
      {"callback", pageWith("s"), "auth_client_not_configured", "the client's redirect URI callback has no scheme"},
      {"com.example.app:/callback", pageWith("s"), "auth_client_not_configured",
       "the client's redirect URI com.example.app:/callback cannot bring the browser back to this app: it must be an "
       "http address on 127.0.0.1"},
      {"https://127.0.0.1/callback", pageWith("s"), "auth_client_not_configured",
       "the client's redirect URI https://127.0.0.1/callback cannot bring the browser back to this app: it must be "
       "an http address on 127.0.0.1"},
      {"http://localhost/callback", pageWith("s"), "auth_client_not_configured",
       "the client's redirect URI http://localhost/callback cannot bring the browser back to this app: it must be "
       "an http address on 127.0.0.1"},
      {"http://127.0.0.1/callback", plain, "oauth_browser_failed", "the system browser could not start the sign-in"},
      {"http://127.0.0.1/callback", stateless, "oauth_browser_failed",
       "the system browser could not start the sign-in"},
  };
  for (const Case& c : cases) {
    // The visit does nothing; these options matter because their open callback would add to
    // opened, which has to stay empty through all the cases.
    auto result = run(c.page, c.redirect, options([](int) {}));
    ASSERT_FALSE(result) << c.redirect;
    EXPECT_EQ(result.error().op, "SignInWithBrowser");
    EXPECT_EQ(result.error().code, c.code) << c.redirect;
    EXPECT_EQ(result.error().message, c.message) << c.redirect;
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(BrowserSignInTest, ABrowserThatCannotStartFails) {
  BrowserSignIn::Options with;
  with.open = [](const std::string&) { return false; };
  auto result = run(pageWith("s"), "http://127.0.0.1/cb", with);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "the system browser could not start the sign-in");
}

TEST_F(BrowserSignInTest, APageLeftOpenEndsWithNoAnswer) {
  auto with = options([](int) {});
  // Nobody calls back, so this limit is the only thing that can end the sign-in.
  with.limit = std::chrono::seconds(30);
  auto result = run(pageWith("s"), "http://127.0.0.1/cb", with);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "oauth_browser_failed");
  EXPECT_EQ(result.error().message, "the system browser could not complete the sign-in: no answer");
}

TEST_F(BrowserSignInTest, CancellingTheTaskGivesOauthCancelledAndClosesTheListener) {
  // The test needs the task's handle to cancel it, so it spawns on a context of its own instead of
  // using the fixture's run.
  boost::asio::io_context context;
  Return result = std::unexpected(TandryError{});
  std::string redirect;
  Runtime::TaskHandle task;
  std::string late;
  auto with = options([&](int port) {
    plainGet(port, "/cb?state=wrong");  // the listener is up
    task.cancel();
    // Cancelling only asks; the context's thread needs a moment to close the listener before the
    // late request is tried.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    late = plainGet(port, "/cb?state=s");
  });
  task = Runtime::spawn(context.get_executor(), [&]() -> Runtime::Task<void> {
    result = co_await BrowserSignIn::run(pageWith("s", &redirect), "http://127.0.0.1/cb", with);
  });
  // Nothing runs on the context before this call, so task is already assigned when the browser
  // thread cancels it.
  context.run();
  browser.join();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "oauth_cancelled");
  EXPECT_EQ(result.error().message, "Sign-in was cancelled.");
  EXPECT_EQ(late, "refused");
}

TEST(LoopbackCallback, KeepsAGivenPort) {
  boost::asio::io_context context;
  auto first = LoopbackCallback::open("http://127.0.0.1/", context.get_executor());
  ASSERT_TRUE(first);
  // The port has to be read before the reset below, which frees it for the second open.
  auto port = std::to_string((*first)->port());
  (*first).reset();
  auto again = LoopbackCallback::open("http://127.0.0.1:" + port, context.get_executor());
  ASSERT_TRUE(again) << again.error();
  // The second address had no path, and the redirect URI gains a single slash.
  EXPECT_EQ((*again)->redirectURI(), "http://127.0.0.1:" + port + "/");
  EXPECT_FALSE(LoopbackCallback::open("http://127.0.0.1:" + port, context.get_executor())) << "the port is taken";
}

}  // namespace
}  // namespace Tandry
