#pragma once

#include "Tandry/Console/ConsoleExchangeAdapter.hpp"
#include "Tandry/HTTP/HTTPRequest.hpp"
#include "Tandry/Runtime/Clock.hpp"

#include <boost/system/error_code.hpp>
#include <curl/curl.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Tandry {

// The category of libcurl's result codes: name "curl", messages from `curl_easy_strerror`.
const boost::system::error_category& curlCategory();
boost::system::error_code curlError(CURLcode code);

// Records the application's own curl transfers in the console. The application hands a handle to
// `attach` before it performs it, with the callbacks it set (curl cannot be asked for them); the
// capture puts its own write, header and progress callbacks in front, and passes every call on with
// the same bytes and the application's user pointer, so the transfer is unchanged (without an
// application write callback, curl's default of writing to the handle's stream still happens). The
// start is recorded at `attach`, the completion at `finished` with curl's result, which also puts
// the application's callbacks back. At most 5,242,880 bytes of an answer are held for the console;
// past that it is recorded by its size alone. A handle whose start was not seen is not recorded.
// Each transfer's start and end also go to the process's network samples (`NetworkSamples`),
// whether or not the console records it; one the application stops from a callback is cancelled.
class ConsoleCurlCapture {
 public:
  static constexpr std::size_t bufferCap = 5242880;

  // What the application set on the handle; empty members are curl's defaults.
  struct Callbacks {
    curl_write_callback write = nullptr;
    void* writeData = nullptr;
    curl_write_callback header = nullptr;
    void* headerData = nullptr;
    curl_xferinfo_callback progress = nullptr;
    void* progressData = nullptr;
  };

  ConsoleCurlCapture(std::shared_ptr<ConsoleExchangeAdapter> adapter, std::string label,
                     std::shared_ptr<const Runtime::Clock> clock = Runtime::systemClock());
  ~ConsoleCurlCapture();
  ConsoleCurlCapture(const ConsoleCurlCapture&) = delete;
  ConsoleCurlCapture& operator=(const ConsoleCurlCapture&) = delete;

  const std::string& label() const { return label_; }
  // The request as the handle will send it (method, URL, headers, body).
  void attach(CURL* handle, const HTTPRequest& request, Callbacks app,
              TDNetworkTaskKind kind = TDNetworkTaskKind::data);
  void attach(CURL* handle, const HTTPRequest& request) { attach(handle, request, Callbacks{}); }
  void finished(CURL* handle, CURLcode result);
  // A handle performed by a multi handle ends with its done message; other messages are ignored.
  void finished(const CURLMsg& message);

  // One header line curl handed over, taken into an answer's fields: a status line begins a new
  // answer (after a redirect or "100 Continue"), a field line adds its name and trimmed value.
  static void takeHeaderLine(std::string_view line, std::vector<std::pair<std::string, std::string>>& fields);
  // The TLS version and cipher suite of the handle's connection, while the handle holds it.
  static std::pair<std::optional<std::string>, std::optional<std::string>> tlsOf(CURL* handle);
  // The metrics of a finished handle; `start` is when the transfer began.
  static TDNetworkMetrics metricsOf(CURL* handle, Date start, const std::optional<std::string>& tlsVersion,
                                    const std::optional<std::string>& tlsCipher);

 private:
  struct Transfer;
  // What both records of a transfer are made from.
  struct Seen {
    HTTPRequest request;
    UUID id;
    Date startedAt;
    TDNetworkTaskKind kind = TDNetworkTaskKind::data;
    long long epoch = 0;
  };
  static std::size_t writeThrough(char* bytes, std::size_t size, std::size_t count, void* context);
  static std::size_t headerThrough(char* bytes, std::size_t size, std::size_t count, void* context);
  static int progressThrough(void* context, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
                             curl_off_t upNow);
  static TDNetworkRecord recordOf(ConsoleExchangeAdapter& adapter, const std::string& label, const Seen& seen);

  std::shared_ptr<ConsoleExchangeAdapter> adapter_;
  std::string label_;
  std::shared_ptr<const Runtime::Clock> clock_;
  std::mutex lock_;
  std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
  // Buffers of answers whose redacted copies are made, given back (emptied) for the next answers
  // of known length to be copied into: their pages are already the process's, so the transfer's
  // thread does not fault them in again. A few are kept, as several answers may be prepared at
  // once. Shared with the record work, which may outlive the capture.
  struct Spare {
    static constexpr std::size_t kept = 4;
    std::mutex lock;
    std::vector<std::string> buffers;
    // One that holds `bytes` without growing, else an empty one.
    std::string take(std::size_t bytes);
    void giveBack(std::string bytes);
  };
  std::shared_ptr<Spare> spare_ = std::make_shared<Spare>();
  // Finished answers whose redaction and digest are still to be begun, by the next record work to
  // run (on the adapter's record thread), all at once. Shared with that work.
  struct Unbegun {
    std::mutex lock;
    std::vector<std::function<void()>> answers;
    void beginAll();
  };
  std::shared_ptr<Unbegun> unbegun_ = std::make_shared<Unbegun>();
};

}  // namespace Tandry
