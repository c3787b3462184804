// A small HTTPS server on 127.0.0.1 for paired timings of HTTP clients (see compare.sh), so that
// neither client waits on the server: keep-alive calls and generated bodies as the test backend
// writes them, on several threads.
//   tandry-loopback-server CERT KEY THREADS ROUTE...   prints "READY <port>", serves until its
//                                                      standard input closes
// ROUTE: PATH=body:TEXT           200 with a Content-Length and Content-Type application/json
//        PATH=chunked:TOTAL:LINE  200, chunked: LINE repeated in blocks of about 64 KiB up to TOTAL
//                                 bytes, as the test backend's "generate" writes it
//        PATH=sized:TOTAL:LINE    200 with a Content-Length and Content-Type application/octet-stream:
//                                 LINE repeated up to TOTAL bytes, as "generate" with "length" writes it
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

struct Route {
  // A whole answer, head and body, written at once.
  std::string whole;
  // Or a chunked body: its head, then blocks of the line up to the total.
  std::string line;
  std::size_t total = 0;
};

std::map<std::string, Route> routes;

std::string chunk(std::string_view data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + std::string(data) + "\r\n";
}

constexpr std::string_view chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
constexpr std::string_view missing = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";

asio::awaitable<void> serve(asio::ssl::stream<tcp::socket> stream) {
  auto [handshake] = co_await stream.async_handshake(asio::ssl::stream_base::server, asio::as_tuple(asio::use_awaitable));
  if (handshake) co_return;
  std::string buffer;
  char read[16384];
  for (;;) {
    std::size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
      auto [error, n] = co_await stream.async_read_some(asio::buffer(read), asio::as_tuple(asio::use_awaitable));
      if (error) co_return;
      buffer.append(read, n);
    }
    const std::string head = buffer.substr(0, end);
    buffer.erase(0, end + 4);
    const std::size_t space = head.find(' ');
    const std::size_t stop = head.find_first_of(" ?", space + 1);
    const std::string path = space == std::string::npos ? "" : head.substr(space + 1, stop - space - 1);
    auto found = routes.find(path);
    if (found == routes.end()) {
      auto [error, n] = co_await asio::async_write(stream, asio::buffer(missing), asio::as_tuple(asio::use_awaitable));
      if (error) co_return;
      continue;
    }
    const Route& route = found->second;
    if (!route.whole.empty()) {
      auto [error, n] = co_await asio::async_write(stream, asio::buffer(route.whole), asio::as_tuple(asio::use_awaitable));
      if (error) co_return;
      continue;
    }
    std::string block;
    const std::size_t copies = std::max<std::size_t>(1, 65536 / std::max<std::size_t>(1, route.line.size()));
    for (std::size_t i = 0; i < copies; ++i) block += route.line;
    const std::string framed = chunk(block);
    std::string out(chunkedHead);
    std::size_t sent = 0;
    while (sent < route.total) {
      const std::size_t piece = std::min(block.size(), route.total - sent);
      out += piece == block.size() ? framed : chunk(std::string_view(block).substr(0, piece));
      sent += piece;
      if (sent >= route.total) out += "0\r\n\r\n";
      auto [error, n] = co_await asio::async_write(stream, asio::buffer(out), asio::as_tuple(asio::use_awaitable));
      if (error) co_return;
      out.clear();
    }
  }
}

asio::awaitable<void> accept(tcp::acceptor& acceptor, asio::ssl::context& tls) {
  for (;;) {
    auto [error, socket] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
    if (error) continue;
    socket.set_option(tcp::no_delay(true));
    auto executor = socket.get_executor();
    asio::co_spawn(executor, serve(asio::ssl::stream<tcp::socket>(std::move(socket), tls)), asio::detached);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: tandry-loopback-server CERT KEY THREADS PATH=body:TEXT|PATH=chunked:TOTAL:LINE|"
               "PATH=sized:TOTAL:LINE...\n",
               stderr);
    return 2;
  }
  for (int i = 4; i < argc; ++i) {
    std::string arg = argv[i];
    const std::size_t equals = arg.find('=');
    if (equals == std::string::npos) return 2;
    const std::string path = arg.substr(0, equals), what = arg.substr(equals + 1);
    Route route;
    if (what.starts_with("body:")) {
      const std::string body = what.substr(5);
      route.whole = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body;
    } else if (what.starts_with("chunked:") || what.starts_with("sized:")) {
      const std::size_t from = what.find(':') + 1;
      const std::size_t colon = what.find(':', from);
      if (colon == std::string::npos) return 2;
      route.total = std::stoull(what.substr(from, colon - from));
      route.line = what.substr(colon + 1);
      // "\n" in the line is a line feed.
      for (std::size_t at; (at = route.line.find("\\n")) != std::string::npos;) route.line.replace(at, 2, "\n");
      if (what.starts_with("sized:")) {
        if (route.line.empty()) return 2;
        std::string body;
        while (body.size() < route.total) body += route.line;
        body.resize(route.total);
        route.whole = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                      std::to_string(route.total) + "\r\n\r\n" + body;
      }
    } else {
      return 2;
    }
    routes[path] = route;
  }
  asio::ssl::context tls(asio::ssl::context::tls_server);
  tls.use_certificate_chain_file(argv[1]);
  tls.use_private_key_file(argv[2], asio::ssl::context::pem);
  const int threads = std::max(1, std::atoi(argv[3]));
  // One context a thread, each with an acceptor on the same port: connections spread over them.
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::vector<std::unique_ptr<tcp::acceptor>> acceptors;
  unsigned short port = 0;
  for (int i = 0; i < threads; ++i) {
    contexts.push_back(std::make_unique<asio::io_context>(1));
    auto acceptor = std::make_unique<tcp::acceptor>(*contexts.back());
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    acceptor->open(endpoint.protocol());
    acceptor->set_option(asio::socket_base::reuse_address(true));
    int one = 1;
    ::setsockopt(acceptor->native_handle(), SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    acceptor->bind(endpoint);
    acceptor->listen(128);
    port = acceptor->local_endpoint().port();
    asio::co_spawn(*contexts.back(), accept(*acceptor, tls), asio::detached);
    acceptors.push_back(std::move(acceptor));
  }
  std::printf("READY %u\n", port);
  std::fflush(stdout);
  std::vector<std::thread> running;
  for (auto& context : contexts) running.emplace_back([&context] { context->run(); });
  for (std::string line; std::getline(std::cin, line);) {
  }
  std::_Exit(0);
}
