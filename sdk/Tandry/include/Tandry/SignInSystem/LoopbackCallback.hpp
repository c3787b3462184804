#pragma once

#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Text/URL.hpp"

#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <expected>
#include <memory>
#include <string>

namespace Tandry {

// Where the browser comes back to after a provider's page: a listener on 127.0.0.1 that takes
// one request, on the exact path of the redirect URI and carrying this sign-in's state, answers
// it and closes. Requests on other paths or with another state (another local process, a stale
// tab) are refused and the wait goes on.
class LoopbackCallback {
 public:
  // Binds 127.0.0.1 on the redirect URI's port, or on one the system chooses when it names none.
  // The redirect URI must be http on 127.0.0.1; otherwise, or when binding fails, why not.
  static std::expected<std::unique_ptr<LoopbackCallback>, std::string> open(const std::string& redirectURI,
                                                                            const Runtime::Executor& executor);

  // Whether `open` takes the redirect URI.
  static bool accepts(const std::string& redirectURI);

  // The redirect URI with the port bound: "http://127.0.0.1:<port><path>".
  const std::string& redirectURI() const { return redirectURI_; }
  int port() const { return port_; }

  // Waits for the request and answers its full address; throws Cancelled when the task is
  // cancelled. Each connection has `perConnection` to send its request.
  Runtime::Task<std::string> receive(std::string state,
                                     std::chrono::milliseconds perConnection = std::chrono::seconds(5));

 private:
  LoopbackCallback(boost::asio::ip::tcp::acceptor acceptor, std::string path, int port);
  Runtime::Task<std::string> wait(std::string state, std::chrono::milliseconds perConnection);

  boost::asio::ip::tcp::acceptor acceptor_;
  std::string path_;
  int port_;
  std::string redirectURI_;
};

}  // namespace Tandry
