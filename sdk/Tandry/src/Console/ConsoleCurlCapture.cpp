#include "Tandry/Console/ConsoleCurlCapture.hpp"

#include "Tandry/Console/Redaction.hpp"
#include "Tandry/HTTP/NetworkSamples.hpp"
#include "Tandry/Text/ASCIICase.hpp"
#include "CurlLibrary.hpp"

#include <openssl/ssl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tandry {

namespace {

class CurlCategory final : public boost::system::error_category {
 public:
  const char* name() const noexcept override { return "curl"; }
  std::string message(int code) const override {
    if (!curlFunctions()) return "curl error " + std::to_string(code);
    return curl().curl_easy_strerror(static_cast<CURLcode>(code));
  }
};

std::optional<std::string> text(CURL* handle, CURLINFO info) {
  char* value = nullptr;
  if (curl().curl_easy_getinfo(handle, info, &value) != CURLE_OK || !value || !*value) return std::nullopt;
  return std::string(value);
}

std::int64_t number(CURL* handle, CURLINFO info) {
  long value = 0;
  if (curl().curl_easy_getinfo(handle, info, &value) != CURLE_OK) return 0;
  return value;
}

std::int64_t offset(CURL* handle, CURLINFO info) {
  curl_off_t value = 0;
  if (curl().curl_easy_getinfo(handle, info, &value) != CURLE_OK) return 0;
  return value;
}

std::string protocolText(long version) {
  switch (version) {
    case CURL_HTTP_VERSION_1_0:
      return "http/1.0";
    case CURL_HTTP_VERSION_1_1:
      return "http/1.1";
    case CURL_HTTP_VERSION_2_0:
      return "h2";
    case CURL_HTTP_VERSION_3:
      return "h3";
    default:
      return {};
  }
}

// Appends the bytes to room already made, past the cache: the answer's copy is read next on another
// thread, so this one need not first bring in the lines it writes. Without the room, as `append`.
// The stores are not fenced here, where each would wait for them all to land, but once, by
// `fenceStreamed`, before the copy goes to the other thread.
void appendStreaming(std::string& data, const char* bytes, std::size_t length) {
#if defined(__SSE2__)
  const auto old = data.size();
  if (length >= 256 && data.capacity() - old >= length) {
    data.resize_and_overwrite(old + length, [&](char* out, std::size_t) {
      char* to = out + old;
      const char* from = bytes;
      std::size_t left = length;
      const std::size_t head = (16 - reinterpret_cast<std::uintptr_t>(to) % 16) % 16;
      std::memcpy(to, from, head);
      to += head;
      from += head;
      left -= head;
      for (; left >= 16; left -= 16, to += 16, from += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
      std::memcpy(to, from, left);
      return old + length;
    });
    return;
  }
#endif
  data.append(bytes, length);
}

void fenceStreamed() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace

const boost::system::error_category& curlCategory() {
  static const CurlCategory category;
  return category;
}

boost::system::error_code curlError(CURLcode code) { return {static_cast<int>(code), curlCategory()}; }

struct ConsoleCurlCapture::Transfer {
  CURL* handle = nullptr;
  Seen seen;
  Callbacks app;
  // Touched only by the handle's callbacks and then by `finished`, which curl and the application
  // put in order (the result comes once the callbacks are done), so it needs no lock of its own.
  std::string data;
  std::size_t size = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> tlsVersion;
  std::optional<std::string> tlsCipher;
  bool tlsRead = false;
  // The process's network sampling, when it wanted this transfer as it started.
  std::optional<NetworkSamples::Started> sample;
  std::shared_ptr<Spare> spare;
};

ConsoleCurlCapture::ConsoleCurlCapture(std::shared_ptr<ConsoleExchangeAdapter> adapter, std::string label,
                                       std::shared_ptr<const Runtime::Clock> clock)
    : adapter_(std::move(adapter)), label_(std::move(label)), clock_(std::move(clock)) {}

ConsoleCurlCapture::~ConsoleCurlCapture() = default;

void ConsoleCurlCapture::attach(CURL* handle, const HTTPRequest& request, Callbacks app, TDNetworkTaskKind kind) {
  // Without the library's functions the handle goes as the application set it, unrecorded.
  if (!curlFunctions()) return;
  auto transfer = std::make_unique<Transfer>();
  transfer->handle = handle;
  transfer->seen = Seen{request, UUID::random(), clock_->wallNow(), kind, adapter_->currentEpoch()};
  transfer->app = app;
  transfer->spare = spare_;
  transfer->sample = NetworkSamples::started(request.method, request.url.absoluteString());
  Transfer* context = transfer.get();
  curl().curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &ConsoleCurlCapture::writeThrough);
  curl().curl_easy_setopt(handle, CURLOPT_WRITEDATA, context);
  curl().curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &ConsoleCurlCapture::headerThrough);
  curl().curl_easy_setopt(handle, CURLOPT_HEADERDATA, context);
  if (app.progress) {
    curl().curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &ConsoleCurlCapture::progressThrough);
    curl().curl_easy_setopt(handle, CURLOPT_XFERINFODATA, context);
  }
  Seen seen = context->seen;
  {
    std::lock_guard guard(lock_);
    transfers_[handle] = std::move(transfer);
  }
  // The records are made (and redacted) where the adapter makes its own, in order.
  adapter_->defer([adapter = adapter_, label = label_, seen = std::move(seen)] {
    adapter->publish(ConsoleEvent::networkStarted(recordOf(*adapter, label, seen)), seen.epoch);
  });
}

std::size_t ConsoleCurlCapture::writeThrough(char* bytes, std::size_t size, std::size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  const std::size_t length = size * count;
  const auto& app = transfer->app;
  const std::size_t taken = app.write ? app.write(bytes, size, count, app.writeData)
                                      : std::fwrite(bytes, size, count,
                                                    app.writeData ? static_cast<FILE*>(app.writeData) : stdout);
  // Only bytes the application took count: paused bytes come again, and a refusal ends the transfer.
  if (taken == length) {
    if (transfer->size == 0) {
      // Room for an answer of known length is made once, not by doubling as it arrives.
      curl_off_t expected = -1;
      if (curl().curl_easy_getinfo(transfer->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected) == CURLE_OK &&
          expected > 0 && static_cast<std::uint64_t>(expected) <= bufferCap) {
        transfer->data = transfer->spare->take(static_cast<std::size_t>(expected));
        transfer->data.reserve(static_cast<std::size_t>(expected));
      }
    }
    transfer->size += length;
    if (transfer->data.size() <= bufferCap) appendStreaming(transfer->data, bytes, length);
  }
  return taken;
}

std::size_t ConsoleCurlCapture::headerThrough(char* bytes, std::size_t size, std::size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  const std::size_t length = size * count;
  std::string_view line(bytes, length);
  if (!transfer->tlsRead) {
    // Read while the connection is the handle's: afterwards curl may have let go of it.
    transfer->tlsRead = true;
    std::tie(transfer->tlsVersion, transfer->tlsCipher) = tlsOf(transfer->handle);
  }
  takeHeaderLine(line, transfer->headers);
  // As curl does: without a header callback, headers go to the write callback (or its default of
  // writing to a stream) only when the application gave header data.
  const auto& app = transfer->app;
  if (app.header) return app.header(bytes, size, count, app.headerData);
  if (!app.headerData) return length;
  if (app.write) return app.write(bytes, size, count, app.headerData);
  return std::fwrite(bytes, size, count, static_cast<FILE*>(app.headerData));
}

void ConsoleCurlCapture::takeHeaderLine(std::string_view line,
                                        std::vector<std::pair<std::string, std::string>>& fields) {
  if (line.starts_with("HTTP/")) {
    fields.clear();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    auto value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
      value.remove_suffix(1);
    fields.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
}

int ConsoleCurlCapture::progressThrough(void* context, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
                                        curl_off_t upNow) {
  auto* transfer = static_cast<Transfer*>(context);
  return transfer->app.progress(transfer->app.progressData, downTotal, downNow, upTotal, upNow);
}

std::pair<std::optional<std::string>, std::optional<std::string>> ConsoleCurlCapture::tlsOf(CURL* handle) {
  curl_tlssessioninfo* session = nullptr;
  if (!curlFunctions() || curl().curl_easy_getinfo(handle, CURLINFO_TLS_SSL_PTR, &session) != CURLE_OK || !session ||
      session->backend != CURLSSLBACKEND_OPENSSL || !session->internals)
    return {};
  auto* ssl = static_cast<SSL*>(session->internals);
  std::optional<std::string> cipherText;
  if (const SSL_CIPHER* cipher = SSL_get_current_cipher(ssl))
    cipherText = tlsCipherSuiteText(SSL_CIPHER_get_protocol_id(cipher));
  return {tlsVersionText(static_cast<std::uint16_t>(SSL_version(ssl))), cipherText};
}

TDNetworkRecord ConsoleCurlCapture::recordOf(ConsoleExchangeAdapter& adapter, const std::string& label,
                                             const Seen& seen) {
  TDNetworkRecord record;
  record.id = seen.id;
  record.createdAt = seen.startedAt;
  record.label = label;
  record.kind = seen.kind;
  record.category = TDNetworkCategory::app;
  record.method = seen.request.method.empty() ? "GET" : seen.request.method;
  record.url = redactedURL(seen.request.url.host.empty() ? std::string() : seen.request.url.absoluteString());
  const auto headers = seen.request.headers.map();
  record.requestHeaders = redactedHeaders(headers);
  record.requestBody = adapter.capture(seen.request.body, headers, true, seen.epoch);
  return record;
}

TDNetworkMetrics ConsoleCurlCapture::metricsOf(CURL* handle, Date start, const std::optional<std::string>& tlsVersion,
                                               const std::optional<std::string>& tlsCipher) {
  TDNetworkMetrics metrics;
  metrics.taskStart = start;
  metrics.taskEnd = start;
  if (!curlFunctions()) return metrics;
  auto at = [&](CURLINFO info) -> std::optional<Date> {
    curl_off_t micro = 0;
    if (curl().curl_easy_getinfo(handle, info, &micro) != CURLE_OK) return std::nullopt;
    return Date{start.secondsSince1970 + static_cast<double>(micro) / 1e6};
  };
  metrics.taskEnd = at(CURLINFO_TOTAL_TIME_T).value_or(start);
  metrics.redirectCount = number(handle, CURLINFO_REDIRECT_COUNT);
  TDTransaction transaction;
  transaction.url = text(handle, CURLINFO_EFFECTIVE_URL);
  transaction.method = text(handle, CURLINFO_EFFECTIVE_METHOD);
  if (auto status = number(handle, CURLINFO_RESPONSE_CODE)) transaction.statusCode = status;
  transaction.fetchKind = TDFetchKind::networkLoad;
  long version = 0;
  curl().curl_easy_getinfo(handle, CURLINFO_HTTP_VERSION, &version);
  if (auto protocol = protocolText(version); !protocol.empty()) transaction.networkProtocol = protocol;
  auto& timing = transaction.timing;
  timing.fetchStart = start;
  timing.domainLookupStart = start;
  timing.domainLookupEnd = at(CURLINFO_NAMELOOKUP_TIME_T);
  timing.connectStart = timing.domainLookupEnd;
  const auto connected = at(CURLINFO_CONNECT_TIME_T);
  const auto secured = at(CURLINFO_APPCONNECT_TIME_T);
  const bool tls = secured && secured->secondsSince1970 > start.secondsSince1970;
  if (tls) {
    timing.secureConnectionStart = connected;
    timing.secureConnectionEnd = secured;
  }
  timing.connectEnd = tls ? secured : connected;
  timing.requestStart = at(CURLINFO_PRETRANSFER_TIME_T);
  timing.requestEnd = timing.requestStart;
  timing.responseStart = at(CURLINFO_STARTTRANSFER_TIME_T);
  timing.responseEnd = metrics.taskEnd;
  auto& sizes = transaction.transferSize;
  sizes.requestHeaderBytesSent = number(handle, CURLINFO_REQUEST_SIZE);
  sizes.requestBodyBytesSent = offset(handle, CURLINFO_SIZE_UPLOAD_T);
  sizes.requestBodyBytesBeforeEncoding = sizes.requestBodyBytesSent;
  sizes.responseHeaderBytesReceived = number(handle, CURLINFO_HEADER_SIZE);
  sizes.responseBodyBytesReceived = offset(handle, CURLINFO_SIZE_DOWNLOAD_T);
  sizes.responseBodyBytesAfterDecoding = sizes.responseBodyBytesReceived;
  transaction.isReusedConnection = number(handle, CURLINFO_NUM_CONNECTS) == 0;
  transaction.localAddress = text(handle, CURLINFO_LOCAL_IP);
  transaction.remoteAddress = text(handle, CURLINFO_PRIMARY_IP);
  if (auto port = number(handle, CURLINFO_LOCAL_PORT)) transaction.localPort = port;
  if (auto port = number(handle, CURLINFO_PRIMARY_PORT)) transaction.remotePort = port;
  transaction.tlsVersion = tlsVersion;
  transaction.tlsCipherSuite = tlsCipher;
  metrics.transactions.push_back(std::move(transaction));
  return metrics;
}

void ConsoleCurlCapture::finished(const CURLMsg& message) {
  if (message.msg == CURLMSG_DONE) finished(message.easy_handle, message.data.result);
}

void ConsoleCurlCapture::finished(CURL* handle, CURLcode result) {
  std::unique_ptr<Transfer> transfer;
  {
    std::lock_guard guard(lock_);
    auto found = transfers_.find(handle);
    if (found == transfers_.end()) return;
    transfer = std::move(found->second);
    transfers_.erase(found);
  }
  fenceStreamed();
  // The application's own callbacks go back, so a handle performed again without the capture
  // never reaches a transfer that is gone.
  const auto& app = transfer->app;
  curl().curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, app.write);
  curl().curl_easy_setopt(handle, CURLOPT_WRITEDATA, app.writeData ? app.writeData : static_cast<void*>(stdout));
  curl().curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, app.header);
  curl().curl_easy_setopt(handle, CURLOPT_HEADERDATA, app.headerData);
  if (app.progress) {
    curl().curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, app.progress);
    curl().curl_easy_setopt(handle, CURLOPT_XFERINFODATA, app.progressData);
  }
  std::optional<std::int64_t> status;
  if (auto answered = number(handle, CURLINFO_RESPONSE_CODE); answered > 0) status = answered;
  if (transfer->sample) {
    // A transfer its application stopped (from a callback) was cancelled: no sample.
    std::optional<std::string> requestId;
    if (status)
      for (const auto& [name, value] : transfer->headers)
        if (equalsIgnoringCase(name, "x-request-id")) requestId = value;
    NetworkSamples::finished(*transfer->sample, status.value_or(0), std::move(requestId),
                             result == CURLE_ABORTED_BY_CALLBACK);
  }
  if (transfer->seen.epoch != adapter_->currentEpoch()) return;
  // What only the handle knows is read now; the record is made where the adapter makes its own.
  auto metrics = metricsOf(handle, transfer->seen.startedAt, transfer->tlsVersion, transfer->tlsCipher);
  std::map<std::string, std::string> headers;
  for (const auto& [name, value] : transfer->headers) headers[lowercased(name)] = value;
  // The answer's redaction and digest are begun by the record work, not here: waking the body
  // pool from the transfer's thread costs that thread more than the copy of the answer does. The
  // first record work to run begins every answer waiting, so answers that end together are still
  // prepared beside each other. The bytes go back to the spare buffers once the redacted copy is made.
  auto body = std::make_shared<ConsoleExchangeAdapter::PendingBody>();
  if (transfer->size <= bufferCap) {
    std::lock_guard guard(unbegun_->lock);
    unbegun_->answers.push_back([adapter = adapter_, body, bytes = std::move(transfer->data), headers,
                                 spare = spare_]() mutable {
      *body = adapter->beginCapture(std::move(bytes), headers, false,
                                    [spare](std::string given) { spare->giveBack(std::move(given)); });
    });
  }
  adapter_->defer([adapter = adapter_, label = label_, seen = std::move(transfer->seen), metrics = std::move(metrics),
                   headers = std::move(headers), status, body = std::move(body), capped = transfer->size > bufferCap,
                   size = transfer->size, result, unbegun = unbegun_]() mutable {
    unbegun->beginAll();
    auto record = recordOf(*adapter, label, seen);
    record.statusCode = status;
    record.responseHeaders = redactedHeaders(headers);
    if (capped)
      record.responseBody = TDBodyRef{std::string(), std::nullopt, static_cast<std::int64_t>(size), true};
    else
      record.responseBody = adapter->finishCapture(std::move(*body), seen.epoch);
    if (result != CURLE_OK) {
      record.errorDomain = "curl";
      record.errorCode = static_cast<std::int64_t>(result);
      record.errorDescription = redactedText(curl().curl_easy_strerror(result));
    }
    record.metrics = redactedMetrics(std::move(metrics));
    record.duration = record.metrics->duration();
    record.state = TDNetworkRecord::stateFor(record.statusCode, result != CURLE_OK);
    adapter->publish(ConsoleEvent::networkCompleted(std::move(record)), seen.epoch);
  });
}

void ConsoleCurlCapture::Unbegun::beginAll() {
  std::vector<std::function<void()>> taken;
  {
    std::lock_guard guard(lock);
    taken.swap(answers);
  }
  for (auto& begin : taken) begin();
}

std::string ConsoleCurlCapture::Spare::take(std::size_t bytes) {
  std::lock_guard guard(lock);
  for (auto& buffer : buffers)
    if (buffer.capacity() >= bytes) {
      std::swap(buffer, buffers.back());
      std::string taken = std::move(buffers.back());
      buffers.pop_back();
      return taken;
    }
  return {};
}

void ConsoleCurlCapture::Spare::giveBack(std::string bytes) {
  if (bytes.capacity() > bufferCap) return;
  bytes.clear();
  std::lock_guard guard(lock);
  if (buffers.size() < kept) buffers.push_back(std::move(bytes));
}

}  // namespace Tandry
