/*
 * Runs HTTP requests through libcurl and reports those that have a host to a sink, first the start
 * and then the outcome. The awaited calls meet in perform, while dataTask gives a task that waits
 * for resume; both set up a Transfer with prepare and hand its easy handle to the session's
 * Driver. The Driver performs the transfers on one strand and calls back with curl's result code,
 * from which the response or the failure is made. Curl holds raw pointers into a Transfer, so the
 * callback shares its ownership and keeps it alive until curl is done with it.
 */
#include "Tandry/Console/TDDebugSession.hpp"

#include "Tandry/Console/ConsoleCurlCapture.hpp"
#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/Text/ASCIICase.hpp"
#include "CurlLibrary.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace Tandry {

namespace {

// The library's functions, set up once for the process; nullptr when libcurl cannot be loaded.
const CurlFunctions* initialisedCurl() {
  // A static local is initialised once even when several threads arrive together, so
  // curl_global_init is not run twice from here. A null result is kept as well: a failed load is
  // not tried again by this function.
  static const CurlFunctions* const functions = [] {
    const CurlFunctions* found = curlFunctions();
    if (found) found->curl_global_init(CURL_GLOBAL_DEFAULT);
    return found;
  }();
  return functions;
}

double secondsBetween(Runtime::Clock::Monotonic from, Runtime::Clock::Monotonic to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

// One curl multi handle, touched only on its strand; a driving task runs while transfers are under
// way, performing what can be done and waiting at most a few milliseconds between turns.
struct TDDebugSession::Driver : std::enable_shared_from_this<Driver> {
  // Without libcurl the multi handle stays null. That is not reached later, because prepare then
  // fails and its callers return before add.
  explicit Driver(const Runtime::Executor& executor) : strand(boost::asio::make_strand(executor)) {
    if (initialisedCurl()) multi = curl().curl_multi_init();
  }
  ~Driver() {
    if (multi) curl().curl_multi_cleanup(multi);
  }

  // Posts the work to the strand, so the caller may be on another thread. `done` is called on the
  // strand with curl's result, and it has to keep alive whatever the easy handle points to.
  void add(CURL* easy, std::function<void(CURLcode)> done) {
    auto self = shared_from_this();
    boost::asio::post(strand, [self, easy, done = std::move(done)]() mutable {
      curl().curl_multi_add_handle(self->multi, easy);
      self->pending[easy] = std::move(done);
      // One driving task serves all pending transfers; a second add while it runs only leaves its
      // handle in the map for the next turn.
      if (std::exchange(self->running, true)) return;
      Runtime::spawn(self->strand, [self]() -> Runtime::Task<void> { co_await self->drive(); });
    });
  }

  Runtime::Task<void> drive() {
    boost::asio::steady_timer timer(strand);
    while (!pending.empty()) {
      int active = 0;
      curl().curl_multi_perform(multi, &active);
      int left = 0;
      while (CURLMsg* message = curl().curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        // The message belongs to the multi handle and does not survive curl_multi_remove_handle,
        // so the handle and the result are copied out first.
        const CURLcode result = message->data.result;
        curl().curl_multi_remove_handle(multi, easy);
        auto found = pending.find(easy);
        if (found == pending.end()) continue;
        // Taken out of the map before the call, so the entry is gone while `done` runs. The handle
        // has left the multi handle by then too, which lets the last owner of the transfer clean
        // it up.
        auto done = std::move(found->second);
        pending.erase(found);
        done(result);
      }
      if (pending.empty()) break;
      long wait = -1;
      curl().curl_multi_timeout(multi, &wait);
      // Sockets are not watched, so the wait is also the longest delay before arrived data is
      // noticed. Curl's -1 (no timer set) and 200 both become 5, while 0 and 2 stay as they are.
      if (wait < 0 || wait > 5) wait = 5;
      timer.expires_after(std::chrono::milliseconds(wait));
      boost::system::error_code ignored;
      co_await timer.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ignored));
    }
    // Nothing suspends between finding the map empty and this line, so on the strand no add can
    // come between them and be left without a driving task.
    running = false;
  }

  boost::asio::strand<Runtime::Executor> strand;
  CURLM* multi = nullptr;
  // The callbacks of the handles now in the multi handle; an entry also holds the transfer its
  // callback captured.
  std::map<CURL*, std::function<void(CURLcode)>> pending;
  bool running = false;
};

// One easy handle with what it sends and what it has received.
struct TDDebugSession::Transfer {
  // The easy handle goes first, as it still refers to the header list, the files and the body,
  // none of which curl has copied.
  ~Transfer() {
    if (easy) curl().curl_easy_cleanup(easy);
    if (headers) curl().curl_slist_free_all(headers);
    if (upload) std::fclose(upload);
    if (output) std::fclose(output);
  }
  static std::size_t onWrite(char* bytes, std::size_t size, std::size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    // Curl takes a returned count other than the one it offered as a write error and ends the
    // transfer, so a short fwrite, as on a full disk, becomes a failure.
    if (transfer->output) return std::fwrite(bytes, size, count, transfer->output);
    transfer->data.append(bytes, size * count);
    return size * count;
  }
  static std::size_t onHeader(char* bytes, std::size_t size, std::size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    std::string_view line(bytes, size * count);
    // Read at the first header line, when the connection is established and still in use; the flag
    // keeps later lines from asking again.
    if (!transfer->tlsRead) {
      transfer->tlsRead = true;
      std::tie(transfer->tlsVersion, transfer->tlsCipher) = ConsoleCurlCapture::tlsOf(transfer->easy);
    }
    ConsoleCurlCapture::takeHeaderLine(line, transfer->fields);
    return size * count;
  }

  // Sets the handle up for the request; the failure when libcurl cannot be loaded or a file cannot
  // be opened.
  std::optional<NetworkFailure> prepare(const HTTPRequest& request, const Options& options,
                                        const std::optional<std::string>& bytes,
                                        const std::optional<std::string>& file, bool toFile) {
    if (!initialisedCurl()) {
      std::string why;
      curlFunctions(&why);
      return NetworkFailure{curlError(CURLE_FAILED_INIT), "libcurl cannot be loaded: " + why};
    }
    easy = curl().curl_easy_init();
    // A URL without a host is passed as an empty string, so curl itself refuses it and the failure
    // comes back the same way as other transfer errors.
    curl().curl_easy_setopt(easy, CURLOPT_URL, request.url.host.empty() ? "" : request.url.absoluteString().c_str());
    curl().curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl().curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
    curl().curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl().curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl().curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    if (options.caFile) curl().curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile->c_str());
    long timeout = options.timeoutSeconds * 1000;
    if (request.deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*request.deadline -
                                                                        std::chrono::steady_clock::now());
      // A deadline replaces the option's timeout. One that passed 200 ms ago gives -200, which is
      // raised to 1, because 0 would mean no time limit to curl and the overdue request could run
      // on.
      timeout = std::max<long>(1, static_cast<long>(left.count()));
    }
    if (timeout > 0) curl().curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout);
    // curl_slist_append copies the line, so a temporary will do, but the list itself is used in
    // place and stays with the transfer.
    for (const auto& [name, value] : request.headers.map())
      headers = curl().curl_slist_append(headers, (name + ": " + value).c_str());
    // curl adds "Expect: 100-continue" to larger bodies; the request goes as it is.
    headers = curl().curl_slist_append(headers, "Expect:");
    curl().curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    const std::string method = request.method.empty() ? "GET" : request.method;
    if (file) {
      upload = std::fopen(file->c_str(), "rb");
      if (!upload)
        return NetworkFailure{boost::system::error_code(errno, boost::system::system_category()),
                              "the file to upload cannot be read: " + *file};
      std::fseek(upload, 0, SEEK_END);
      const long length = std::ftell(upload);
      std::fseek(upload, 0, SEEK_SET);
      curl().curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
      curl().curl_easy_setopt(easy, CURLOPT_READDATA, upload);
      curl().curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(length));
    } else if (bytes) {
      // CURLOPT_POSTFIELDS keeps only the pointer, so the bytes are copied into the transfer and
      // must not change while it runs. The size is given apart, so zero bytes in the body do not
      // end it.
      body = *bytes;
      curl().curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl().curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    }
    // HEAD needs NOBODY, since as a mere method name it would leave curl waiting for a body.
    // Otherwise the name is set over what the body options imply: they would turn a GET with bytes
    // into POST, and a POST from a file into PUT. A plain GET needs nothing.
    if (method == "HEAD") curl().curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (method != "GET" || bytes || file) curl().curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (toFile) {
      std::error_code unknown;
      auto folder = std::filesystem::temp_directory_path(unknown);
      std::string name = ((unknown ? std::filesystem::path("/tmp") : folder) / "tandry-download-XXXXXX").string();
      // mkstemp writes the chosen name over the X's in place, so `name` is the real path only
      // after this call.
      const int descriptor = ::mkstemp(name.data());
      if (descriptor < 0)
        return NetworkFailure{boost::system::error_code(errno, boost::system::system_category()),
                              "no temporary file for the download"};
      output = ::fdopen(descriptor, "wb");
      outputPath = name;
    }
    return std::nullopt;
  }

  HTTPResponseHead head() const {
    HTTPResponseHead made;
    long status = 0;
    curl().curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    made.status = static_cast<int>(status);
    made.fields = fields;
    return made;
  }

  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  FILE* upload = nullptr;
  FILE* output = nullptr;
  std::string outputPath;
  std::string data;
  std::vector<std::pair<std::string, std::string>> fields;
  std::optional<std::string> tlsVersion;
  std::optional<std::string> tlsCipher;
  bool tlsRead = false;
};

namespace {

NetworkFailure curlFailure(CURLcode code) { return NetworkFailure{curlError(code), curl().curl_easy_strerror(code)}; }

}  // namespace

void TDDebugSession::DataTask::resume() {
  // The start function is taken out before it is called, so a second resume does nothing.
  if (auto start = std::exchange(start_, nullptr)) start();
}

TDDebugSession::TDDebugSession(std::shared_ptr<ConsoleExchangeAdapter> sink) : TDDebugSession(std::move(sink), Options{}) {}

TDDebugSession::TDDebugSession(std::shared_ptr<ConsoleExchangeAdapter> sink, Options options)
    : sink_(std::move(sink)), options_(std::move(options)), driver_(std::make_shared<Driver>(options_.executor)) {}

Runtime::Task<TDDebugSession::Result> TDDebugSession::data(HTTPRequest request) {
  auto recorded = request.body;
  co_return co_await perform(std::move(request), TDNetworkTaskKind::data, std::move(recorded), std::nullopt,
                             std::nullopt, false);
}

Runtime::Task<TDDebugSession::Result> TDDebugSession::data(URL url) {
  HTTPRequest request;
  request.url = std::move(url);
  // A bare URL gets a limit of its own, 60 seconds from the call, which prepare uses in place of
  // the option's timeout.
  request.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  co_return co_await data(std::move(request));
}

Runtime::Task<TDDebugSession::Result> TDDebugSession::upload(HTTPRequest request, std::string bytes) {
  std::optional<std::string> recorded = bytes;
  std::optional<std::string> sent = std::move(bytes);
  co_return co_await perform(std::move(request), TDNetworkTaskKind::upload, std::move(recorded), std::move(sent),
                             std::nullopt, false);
}

Runtime::Task<TDDebugSession::Result> TDDebugSession::uploadFile(HTTPRequest request, std::string path) {
  // The sink is told of the request's own body, not of the file's contents, which are streamed
  // from disk.
  auto recorded = request.body;
  std::optional<std::string> file = std::move(path);
  co_return co_await perform(std::move(request), TDNetworkTaskKind::upload, std::move(recorded), std::nullopt,
                             std::move(file), false);
}

Runtime::Task<TDDebugSession::Result> TDDebugSession::download(HTTPRequest request) {
  request.body.reset();
  co_return co_await perform(std::move(request), TDNetworkTaskKind::download, std::nullopt, std::nullopt,
                             std::nullopt, true);
}

Runtime::Task<TDDebugSession::Result> TDDebugSession::perform(HTTPRequest request, TDNetworkTaskKind kind,
                                                              std::optional<std::string> recorded,
                                                              std::optional<std::string> sendBytes,
                                                              std::optional<std::string> file, bool toFile) {
  // Explicit bytes or a file win over the request's body, which is sent only when neither was
  // given.
  if (!sendBytes && !file && request.body) sendBytes = request.body;
  std::optional<std::string> id;
  const Date startedAt = options_.clock->wallNow();
  // Without a host there is no id, and no id means that neither the start nor the end is reported;
  // the request still runs and gives its failure.
  if (!request.url.host.empty()) {
    id = UUID::random().text();
    sink_->started(NetworkExchangeStart{*id, request.method.empty() ? "GET" : request.method, request.url,
                                        request.headers.map(), recorded, kind, startedAt, std::nullopt});
  }
  const auto began = options_.clock->now();
  auto transfer = std::make_shared<Transfer>();
  std::optional<NetworkFailure> failure = transfer->prepare(request, options_, sendBytes, file, toFile);
  CURLcode result = CURLE_OK;
  if (!failure) {
    auto [stream, continuation] = Runtime::AsyncStream<int>::make();
    // The transfer lives until the multi handle has let go of it, even when this task is dropped.
    driver_->add(transfer->easy,
                 [continuation, transfer](CURLcode code) { continuation.yield(static_cast<int>(code)); });
    auto code = co_await stream.next();
    // A stream that ends without a code counts as aborted; it must not pass for CURLE_OK, which is
    // 0.
    result = static_cast<CURLcode>(code.value_or(CURLE_ABORTED_BY_CALLBACK));
    if (result != CURLE_OK) failure = curlFailure(result);
  }
  // Closed before the path is given out, so that buffered bytes reach the file. The pointer is
  // cleared because the transfer's destructor would close it again.
  if (transfer->output) {
    std::fclose(transfer->output);
    transfer->output = nullptr;
  }
  const double duration = secondsBetween(began, options_.clock->now());
  std::optional<TDNetworkMetrics> metrics;
  if (transfer->easy)
    metrics = ConsoleCurlCapture::metricsOf(transfer->easy, startedAt, transfer->tlsVersion, transfer->tlsCipher);
  if (failure) {
    // A failed download leaves no partial file behind, as the caller gets no path to remove it by.
    if (!transfer->outputPath.empty()) std::remove(transfer->outputPath.c_str());
    if (id) sink_->ended(NetworkExchangeEnd{*id, std::nullopt, {}, std::nullopt, failure, duration, std::nullopt, metrics});
    co_return std::unexpected(*failure);
  }
  // Only transport errors end above: a 404 arrives here as a response with status 404, for the
  // caller to judge.
  auto head = transfer->head();
  const auto headers = headerFields(head);
  std::optional<std::string> body;
  // For a download the sink gets no body, and the response carries the file's path in place of the
  // data.
  if (!toFile) body = transfer->data;
  if (id)
    sink_->ended(NetworkExchangeEnd{*id, head.status > 0 ? std::optional<int>(head.status) : std::nullopt, headers,
                                    body, std::nullopt, duration, requestIdOf(headers), metrics});
  co_return TDDebugResponse{std::move(head), toFile ? transfer->outputPath : std::move(transfer->data)};
}

TDDebugSession::DataTask TDDebugSession::dataTask(HTTPRequest request, Completion completion) {
  std::optional<std::string> id;
  const Date startedAt = options_.clock->wallNow();
  if (!request.url.host.empty()) {
    id = UUID::random().text();
    sink_->started(NetworkExchangeStart{*id, request.method.empty() ? "GET" : request.method, request.url,
                                        request.headers.map(), request.body, TDNetworkTaskKind::data, startedAt,
                                        std::nullopt});
  }
  // The start is reported and the clock read when the task is made, so the duration includes the
  // time before resume.
  const auto began = options_.clock->now();
  DataTask task;
  // Captures copies of the sink, options and driver rather than the session, so the task can be
  // resumed after the session is gone.
  task.start_ = [sink = sink_, options = options_, driver = driver_, request = std::move(request), id, began,
                 completion = std::move(completion)]() mutable {
    auto transfer = std::make_shared<Transfer>();
    // The single way out for refusal, transfer error and response. The sink is told before the
    // completion runs, and holding `transfer` here keeps the handle and its buffers alive until
    // curl has finished.
    auto finish = [sink, options, id, began, completion, transfer](std::optional<NetworkFailure> failure) {
      const double duration = secondsBetween(began, options.clock->now());
      if (failure) {
        if (id)
          sink->ended(NetworkExchangeEnd{*id, std::nullopt, {}, std::nullopt, failure, duration, std::nullopt,
                                         std::nullopt});
        if (completion) completion(std::nullopt, std::nullopt, failure);
        return;
      }
      auto head = transfer->head();
      const auto headers = headerFields(head);
      if (id)
        sink->ended(NetworkExchangeEnd{*id, head.status > 0 ? std::optional<int>(head.status) : std::nullopt,
                                       headers, transfer->data, std::nullopt, duration, requestIdOf(headers),
                                       std::nullopt});
      if (completion) completion(transfer->data, head, std::nullopt);
    };
    // A refusal calls the completion at once, inside resume; otherwise it is called later, on the
    // driver's strand.
    if (auto refused = transfer->prepare(request, options, request.body, std::nullopt, false)) {
      finish(refused);
      return;
    }
    driver->add(transfer->easy, [finish](CURLcode code) mutable {
      finish(code == CURLE_OK ? std::nullopt : std::optional(curlFailure(code)));
    });
  };
  return task;
}

}  // namespace Tandry
