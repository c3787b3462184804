#pragma once

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Producer {

// A watcher of the Producer's own curl transfers (the web tools' pages, the local model): told of
// each one before it is performed, with the callbacks the Producer set on its handle, and of curl's
// result after. The application installs one (its debug console); none is installed by default, and
// then nothing but the transfer happens.
class TransferCapture {
 public:
  struct Request {
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;
  };
  struct Callbacks {
    curl_write_callback write = nullptr;
    void* writeData = nullptr;
    curl_write_callback header = nullptr;
    void* headerData = nullptr;
    curl_xferinfo_callback progress = nullptr;
    void* progressData = nullptr;
  };

  virtual ~TransferCapture() = default;
  // May put callbacks of its own in front of the given ones; each call passes on to them.
  virtual void attach(CURL* handle, const Request& request, const Callbacks& callbacks) = 0;
  // Puts the given callbacks back.
  virtual void finished(CURL* handle, CURLcode result) = 0;

  // The process's watcher (none: nothing is watched).
  static void install(std::shared_ptr<TransferCapture> capture);
  static std::shared_ptr<TransferCapture> installed();
};

// Performs the handle, told to the installed watcher before and after.
CURLcode performCaptured(CURL* handle, const TransferCapture::Request& request,
                         const TransferCapture::Callbacks& callbacks);

}  // namespace Producer
