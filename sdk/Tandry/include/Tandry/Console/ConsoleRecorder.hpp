#pragma once

#include "Tandry/Console/ConsoleFolder.hpp"
#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/HTTP/NetworkExchangeSink.hpp"

#include <memory>
#include <optional>
#include <string>

namespace Tandry {

// The in-app debug console's recorder as the client wires it: its folder, the recording's owner
// (the SHA-256 of the signed-in user id, never the id itself) and the exchange sink every HTTP
// transport of the client reports to. Recording starts switched off, and while it is off nothing
// is kept: exchanges and log entries are dropped.
class ConsoleRecorder {
 public:
  ConsoleRecorder(std::string root, std::string host);

  const std::string& root() const { return root_; }
  const std::string& host() const { return host_; }
  bool isRecording() const { return false; }
  // The owner becomes the SHA-256 (hexadecimal) of the user id, or nobody.
  void setOwner(const std::optional<std::string>& userId);
  std::optional<std::string> owner();
  std::shared_ptr<NetworkExchangeSink> exchanges() const { return exchanges_; }
  // A log entry under the label; kept only while recording.
  void log(const std::string& label, const std::string& message);

 private:
  std::string root_;
  std::string host_;
  Locked<std::optional<std::string>> owner_;
  std::shared_ptr<NetworkExchangeSink> exchanges_;
};

}  // namespace Tandry
