/*
 * Tries out TestBackend, the scripted HTTPS server, with a small blocking client. A test
 * constructs the backend, skips itself if a problem is reported, sets the answers and then makes
 * requests, which the backend records in order.
 */
#include "support/TestBackend.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <gtest/gtest.h>

namespace asio = boost::asio;
namespace http = boost::beast::http;
using Tandry::Testing::TestBackend;

namespace {

// One GET over TLS that trusts only the backend's own authority.
http::response<http::string_body> get(TestBackend& backend, const std::string& target, bool trust = true) {
  asio::io_context context;
  asio::ssl::context tls(asio::ssl::context::tls_client);
  // Without this no authority is loaded, so verification has nothing to accept the certificate by
  // and the handshake throws.
  if (trust) tls.load_verify_file(backend.caFile());
  tls.set_verify_mode(asio::ssl::verify_peer);
  asio::ssl::stream<asio::ip::tcp::socket> stream(context, tls);
  SSL_set_tlsext_host_name(stream.native_handle(), "localhost");
  stream.set_verify_callback(asio::ssl::host_name_verification("localhost"));
  asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(backend.port()));
  stream.next_layer().connect(endpoint);
  stream.handshake(asio::ssl::stream_base::client);
  // The number 11 stands for HTTP/1.1.
  http::request<http::string_body> request(http::verb::get, target, 11);
  request.set(http::field::host, "localhost");
  http::write(stream, request);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response);
  return response;
}

}  // namespace

TEST(TestBackend, AnswersFromItsScriptOverTlsAndRecordsRequests) {
  TestBackend backend;
  if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
  // The path is matched without the query: the request for /hello?x=1 gets this answer.
  backend.answer({{{"path", "/hello"}, {"status", 201}, {"headers", {{"X-Request-Id", "r1"}}}, {"body", "hi"}}});
  auto response = get(backend, "/hello?x=1");
  EXPECT_EQ(response.result_int(), 201);
  EXPECT_EQ(response.body(), "hi");
  EXPECT_EQ(response["X-Request-Id"], "r1");
  auto unscripted = get(backend, "/other");
  EXPECT_EQ(unscripted.result_int(), 404);
  auto requests = backend.requests();
  // The request without a scripted answer got 404 and is recorded all the same, with targets kept
  // in full, query included.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["target"], "/hello?x=1");
  EXPECT_EQ(TestBackend::header(requests[0], "host"), "localhost");
}

TEST(TestBackend, AClientWithoutItsAuthorityIsRefused) {
  TestBackend backend;
  if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
  // The calls in get take no error code, so a refused handshake surfaces as this exception.
  EXPECT_THROW(get(backend, "/hello", false), boost::system::system_error);
}
