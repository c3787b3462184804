/*
 * Receives a browser's redirect on a one-time HTTP listener bound to the loopback interface. open
 * validates the URI and binds the port, redirectURI tells which address to give the provider, and
 * receive answers connections one by one until a GET with the right path and state arrives. That
 * request closes the listener, so an instance can deliver only one callback.
 */
#include "Tandry/SignInSystem/LoopbackCallback.hpp"

#include "Tandry/Text/Texts.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/url/parse.hpp>

namespace Tandry {

namespace {

namespace http = boost::beast::http;
using boost::asio::ip::tcp;

// The decoded value of the one "state" item of a query; absent when there is none or several.
std::optional<std::string> stateOf(const boost::urls::url_view& target) {
  std::optional<std::string> state;
  for (auto param : target.params()) {
    if (param.key != "state") continue;
    if (state || !param.has_value) return std::nullopt;
    state = std::string(param.value);
  }
  return state;
}

// Demands plain http and the literal host, so "localhost" is refused, as are a query, a fragment
// and port 0. The returned view points into redirectURI, which must outlive it.
std::optional<boost::urls::url_view> loopbackAddress(const std::string& redirectURI) {
  auto parsed = boost::urls::parse_absolute_uri(redirectURI);
  if (!parsed || parsed->scheme() != "http" || parsed->encoded_host() != "127.0.0.1" || parsed->has_userinfo() ||
      parsed->has_query() || parsed->has_fragment() || (parsed->has_port() && parsed->port_number() == 0))
    return std::nullopt;
  return *parsed;
}

}  // namespace

bool LoopbackCallback::accepts(const std::string& redirectURI) { return loopbackAddress(redirectURI).has_value(); }

// The URI is built from path_ because the parameter has been moved from by then.
LoopbackCallback::LoopbackCallback(tcp::acceptor acceptor, std::string path, int port)
    : acceptor_(std::move(acceptor)),
      path_(std::move(path)),
      port_(port),
      redirectURI_("http://127.0.0.1:" + std::to_string(port) + path_) {}

std::expected<std::unique_ptr<LoopbackCallback>, std::string> LoopbackCallback::open(
    const std::string& redirectURI, const Runtime::Executor& executor) {
  auto parsed = loopbackAddress(redirectURI);
  if (!parsed) return std::unexpected(std::string(Texts::notLoopback));
  std::string path(parsed->encoded_path());
  if (path.empty()) path = "/";
  // Port 0 asks the system for a free port. A URI without a port thus gets, say, 49152 rather than
  // the http default of 80, and local_endpoint reports it below.
  unsigned short port = parsed->has_port() ? parsed->port_number() : 0;
  boost::system::error_code error;
  tcp::acceptor acceptor(executor);
  tcp::endpoint endpoint(boost::asio::ip::address_v4::loopback(), port);
  // Each step runs only if the one before succeeded, so error keeps the first failure, such as a
  // port already in use.
  acceptor.open(endpoint.protocol(), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(8, error);
  if (error) return std::unexpected(error.message());
  int bound = acceptor.local_endpoint().port();
  return std::unique_ptr<LoopbackCallback>(new LoopbackCallback(std::move(acceptor), std::move(path), bound));
}

// Passes the wait through asCancelled, so that callers such as BrowserSignIn::run can catch
// Runtime::Cancelled.
Runtime::Task<std::string> LoopbackCallback::receive(std::string state, std::chrono::milliseconds perConnection) {
  return Runtime::asCancelled(wait(std::move(state), perConnection));
}

Runtime::Task<std::string> LoopbackCallback::wait(std::string state, std::chrono::milliseconds perConnection) {
  for (;;) {
    tcp::socket socket = co_await acceptor_.async_accept(boost::asio::use_awaitable);
    boost::beast::tcp_stream stream(std::move(socket));
    // Connections are served one at a time, so a client that connects and stays silent would
    // otherwise block the real callback for good.
    stream.expires_after(perConnection);
    boost::beast::flat_buffer buffer(16 * 1024);
    http::request_parser<http::empty_body> parser;
    parser.header_limit(16 * 1024);
    auto [readError, read] =
        co_await http::async_read(stream, buffer, parser, boost::asio::as_tuple(boost::asio::use_awaitable));
    // A timeout, an oversized header or a request with a body ends only this connection; the next
    // one is accepted.
    if (readError) continue;
    const auto& request = parser.get();
    auto target = boost::urls::parse_origin_form(std::string_view(request.target().data(), request.target().size()));
    // The path is compared as encoded and the state as decoded. A missing or repeated state never
    // matches, so a request for an icon, for example, gets a 400 and the wait goes on.
    const bool taken =
        request.method() == http::verb::get && target && target->encoded_path() == path_ && stateOf(*target) == state;
    http::response<http::string_body> answer(taken ? http::status::ok : http::status::bad_request, request.version());
    answer.set(http::field::content_type, "text/plain; charset=utf-8");
    answer.set(http::field::cache_control, "no-store");
    answer.body() = std::string(taken ? Texts::callbackTaken : Texts::callbackRefused);
    answer.keep_alive(false);
    answer.prepare_payload();
    boost::system::error_code ignored;
    // Closed before answering, so that nothing reaches the listener once the browser is told.
    if (taken) acceptor_.close(ignored);
    // The write's outcome is not checked: the callback is already in hand and counts even if the
    // browser has closed the connection.
    co_await http::async_write(stream, answer, boost::asio::as_tuple(boost::asio::use_awaitable));
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    if (!taken) continue;
    // Joins the address with the request target as received, so the query reaches the caller still
    // encoded.
    co_return "http://127.0.0.1:" + std::to_string(port_) +
        std::string(request.target().data(), request.target().size());
  }
}

}  // namespace Tandry
