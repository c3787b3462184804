#pragma once
// The Producer's own HTTP transfers (the web tools' pages, the local model) recorded in the backend
// client's debug console beside the SDK's, under the label "producer".
#include "Producer/TransferCapture.hpp"

#include <functional>
#include <memory>
#include <mutex>

namespace Tandry {
class ConsoleCurlCapture;
class Debug;
}  // namespace Tandry

namespace Corvane {

class ConsoleTransfers final : public Producer::TransferCapture {
 public:
  static constexpr const char* label = "producer";

  // `debug` gives the console; it is asked once, at the first transfer (the client may be made
  // then). A transfer whose address cannot be read is performed and not recorded.
  explicit ConsoleTransfers(std::function<std::shared_ptr<Tandry::Debug>()> debug);
  ~ConsoleTransfers() override;

  void attach(CURL* handle, const Request& request, const Callbacks& callbacks) override;
  void finished(CURL* handle, CURLcode result) override;

 private:
  std::shared_ptr<Tandry::ConsoleCurlCapture> capture();

  std::function<std::shared_ptr<Tandry::Debug>()> debug_;
  std::once_flag made_;
  std::shared_ptr<Tandry::ConsoleCurlCapture> capture_;
};

}  // namespace Corvane
