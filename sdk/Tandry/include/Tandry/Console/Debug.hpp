#pragma once

#include "Tandry/Console/ConsoleError.hpp"
#include "Tandry/Console/ConsoleRecorder.hpp"
#include "Tandry/HTTP/HTTPRequest.hpp"
#include "Tandry/HTTP/HTTPResponseHead.hpp"
#include "Tandry/Runtime/Locked.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Tandry {

class TandryClient;
class ConsoleCurlCapture;
class TDDebugSession;

// The debug console's public face, one per client: log entries and errors, exchanges the SDK did
// not run (finished ones, ready records, the app's curl transfers, a recording session), the
// recording switch and clearing. Everything is redacted on the caller's thread and reaches the
// console only while it records. Holds its recorder strongly and its client weakly. Any thread.
class Debug {
 public:
  // `main` is where clearing runs: the application's main executor.
  Debug(std::shared_ptr<ConsoleRecorder> recorder, Runtime::Executor main);

  const std::shared_ptr<ConsoleRecorder>& recorder() const { return recorder_; }
  // The client, while it lives (absent before it is made and after it is gone).
  std::shared_ptr<TandryClient> client();
  void setClient(std::weak_ptr<TandryClient> client);

  bool isRecording() const { return recorder_->isRecording(); }
  void start() { recorder_->setRecording(true); }
  void stop() { recorder_->setRecording(false); }
  // Schedules the clearing on the main executor and returns at once.
  void clear();

  void log(std::string_view message, TDLogLevel level = TDLogLevel::info, std::string label = "app",
           const TextMap& metadata = {}, std::string file = {}, std::string function = {}, std::uint64_t line = 0);
  // Level error; metadata "domain" and "code" (decimal), not redacted; the message its redacted text.
  void error(const ConsoleError& error, std::string label = "app", std::string file = {}, std::string function = {},
             std::uint64_t line = 0);
  // An SDK module's entry, labelled "tandry." and the module's name, without a call site.
  void moduleLog(std::string_view module, std::string_view message, TDLogLevel level = TDLogLevel::info,
                 const TextMap& metadata = {});
  // One finished exchange of the application, recorded completed (kind custom, category app).
  void record(const HTTPRequest& request, const std::optional<HTTPResponseHead>& response,
              const std::optional<std::string>& data, const std::optional<ConsoleError>& error,
              const std::optional<TDNetworkMetrics>& metrics, double duration, std::string label);
  // A ready record, its URL, headers and inline bodies redacted; everything else as it came.
  void record(const TDNetworkRecord& record);
  static TDNetworkRecord redactedRecord(TDNetworkRecord record);

  // Records the application's curl transfers under the label.
  std::shared_ptr<ConsoleCurlCapture> curlCapture(std::string label);
  // A session whose requests are recorded under the label.
  TDDebugSession session(std::string label);

 private:
  std::shared_ptr<ConsoleRecorder> recorder_;
  Runtime::Executor main_;
  Locked<std::weak_ptr<TandryClient>> client_;
};

}  // namespace Tandry
