#pragma once

#include "Tandry/Console/ConsoleExchangeAdapter.hpp"
#include "Tandry/HTTP/HTTPRequest.hpp"
#include "Tandry/HTTP/HTTPResponseHead.hpp"
#include "Tandry/HTTP/NetworkFailure.hpp"
#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Runtime/SharedContext.hpp"
#include "Tandry/Runtime/Task.hpp"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Tandry {

// What a recording session's transfer gives: the answer's head and its bytes (or, for a download,
// the path of the temporary file that holds them).
struct TDDebugResponse {
  HTTPResponseHead head;
  std::string data;
};

// A small HTTP session over libcurl whose exchanges the console records under its label, like the
// SDK's own; every answer and every failure reaches the caller unchanged (failures as curl's result
// code in the "curl" category with `curl_easy_strerror`'s text). Transfers run through one curl
// multi handle on the executor given (the SDK's I/O executor). Copies share the handle and the
// console. Only http and https are spoken; redirects are not followed.
class TDDebugSession {
 public:
  struct Options {
    std::shared_ptr<const Runtime::Clock> clock = Runtime::systemClock();
    Runtime::Executor executor = Runtime::sharedExecutor();
    // Trusts only this authority (tests); none: the system's.
    std::optional<std::string> caFile;
    // The longest a transfer may take, in seconds (0: no limit).
    long timeoutSeconds = 0;
  };
  using Result = std::expected<TDDebugResponse, NetworkFailure>;
  // Called once, on the I/O executor, with the delivered bytes, the answer's head and the failure.
  using Completion = std::function<void(std::optional<std::string> data, std::optional<HTTPResponseHead> head,
                                        std::optional<NetworkFailure> failure)>;

  // A task made and not yet started; dropping it unstarted records nothing more.
  class DataTask {
   public:
    void resume();

   private:
    friend class TDDebugSession;
    std::function<void()> start_;
  };

  explicit TDDebugSession(std::shared_ptr<ConsoleExchangeAdapter> sink);
  TDDebugSession(std::shared_ptr<ConsoleExchangeAdapter> sink, Options options);

  const std::shared_ptr<ConsoleExchangeAdapter>& sink() const { return sink_; }

  Runtime::Task<Result> data(HTTPRequest request);
  // A GET of the URL with a 60-second time limit; no request body is recorded.
  Runtime::Task<Result> data(URL url);
  // Sends the bytes as the body; they are what the console records as the request's body.
  Runtime::Task<Result> upload(HTTPRequest request, std::string bytes);
  // Sends the file's bytes; the console records the request's own body only.
  Runtime::Task<Result> uploadFile(HTTPRequest request, std::string path);
  // Writes the answer's bytes to a new temporary file (0600), whose path is the result's `data`;
  // no body is recorded.
  Runtime::Task<Result> download(HTTPRequest request);
  // Its start is recorded when it is made, its end when the completion is called (with no metrics).
  DataTask dataTask(HTTPRequest request, Completion completion);

 private:
  struct Driver;
  enum class Body { none, request, given, file };
  struct Transfer;
  Runtime::Task<Result> perform(HTTPRequest request, TDNetworkTaskKind kind, std::optional<std::string> recorded,
                                std::optional<std::string> sendBytes, std::optional<std::string> file, bool toFile);

  std::shared_ptr<ConsoleExchangeAdapter> sink_;
  Options options_;
  std::shared_ptr<Driver> driver_;
};

}  // namespace Tandry
