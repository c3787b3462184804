/*
 * Fetches one address as a loop of single requests, one pass for each hop. A pass resolves the
 * host, checks its addresses, pins the first, sends the request and confirms which address was
 * reached; a redirect replaces `url` and starts the next pass. One deadline spans all passes, so
 * redirects do not extend the time. Failures come back inside the result, filled in by `fail`.
 */
#include "HttpsFetch.hpp"

#include "Producer/Texts.hpp"
#include "Producer/TransferCapture.hpp"

#include "Curl.hpp"

#include <chrono>
#include <memory>

namespace Producer {

namespace {

constexpr int maxRedirects = 10;
constexpr char userAgent[] = "Mozilla/5.0 (X11; Linux x86_64) Corvane/1.0";

struct Sink {
  QByteArray* body;
  qsizetype limit;
};

// Appends what still fits and returns 0 once the limit is reached, which makes libcurl stop with
// CURLE_WRITE_ERROR. With a limit of 100 and 90 bytes kept, a chunk of 30 adds 10 and ends the
// transfer; `get` then accepts that error because the body is full.
size_t keep(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t bytes = size * count;
  qsizetype room = sink->limit - sink->body->size();
  if (room > 0) sink->body->append(data, std::min<qsizetype>(room, qsizetype(bytes)));
  // Past the limit the rest is not wanted; ending the transfer there is not a failure.
  return sink->body->size() >= sink->limit ? 0 : bytes;
}

// A new handle for each hop, so no connection of an earlier hop is reused. libcurl does not copy
// the pin list, so it is owned here until the transfer is over.
struct Curl {
  CURL* handle = curl_easy_init();
  curl_slist* pins = nullptr;
  ~Curl() {
    if (pins) curl_slist_free_all(pins);
    if (handle) curl_easy_cleanup(handle);
  }
};

}  // namespace

HttpsFetch HttpsFetch::get(const QUrl& start, const WebTools::Settings& settings, qsizetype bodyLimit) {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  HttpsFetch result;
  auto fail = [&](QString problem) {
    result.transportFailed = true;
    result.problem = std::move(problem);
    return result;
  };
  if (!ready) return fail(texts::webNoTransport.toString());
  auto deadline = std::chrono::steady_clock::now() + settings.timeout;
  QUrl url = start;
  // Hop 0 is the start address, so up to 10 redirects are followed with at most 11 requests.
  for (int hop = 0; hop <= maxRedirects; ++hop) {
    if (hop > 0 && !WebTools::isAllowedPublicURL(url)) return fail(texts::webRedirectRefused.toString() + url.host());
    QString host = url.host();
    auto resolve = settings.resolve ? settings.resolve : WebTools::systemResolve;
    auto reachable = settings.reachable ? settings.reachable : WebTools::isPublicAddress;
    std::vector<QHostAddress> addresses = resolve(host);
    if (addresses.empty()) return fail(texts::webNoAddress.toString() + host + u'.');
    // Every address the name has must be allowed: a name that also points inward is refused.
    for (const QHostAddress& address : addresses)
      if (!reachable(address)) return fail(texts::webAddressRefused.toString() + host + u'.');
    QHostAddress pinned = addresses.front();

    Curl curl;
    if (!curl.handle) return fail(texts::webNoTransport.toString());
    QString literal =
        pinned.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + pinned.toString() + u']' : pinned.toString();
    // The form is host:port:address, with an IPv6 address in brackets. It keeps libcurl from
    // looking the name up again and getting another answer than the one checked above.
    QByteArray pin = (host + u':' + QString::number(url.port(443)) + u':' + literal).toUtf8();
    curl.pins = curl_slist_append(nullptr, pin.constData());
    QByteArray address = url.toEncoded();
    result.body.clear();
    Sink sink{&result.body, bodyLimit};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Must come before the option is set: a timeout of 0 means no timeout to libcurl.
    if (left.count() <= 0) return fail(QString::fromUtf8(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)));
    curl_easy_setopt(curl.handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl.handle, CURLOPT_RESOLVE, curl.pins);
    curl_easy_setopt(curl.handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl.handle, CURLOPT_FOLLOWLOCATION, 0L);
    // A proxy from the environment would make the connection itself and bypass the pin.
    curl_easy_setopt(curl.handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl.handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.handle, CURLOPT_TIMEOUT_MS, long(left.count()));
    curl_easy_setopt(curl.handle, CURLOPT_USERAGENT, userAgent);
    curl_easy_setopt(curl.handle, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(curl.handle, CURLOPT_WRITEDATA, &sink);
    QByteArray trust = settings.trustFile.toLocal8Bit();
    if (!trust.isEmpty()) curl_easy_setopt(curl.handle, CURLOPT_CAINFO, trust.constData());
    TransferCapture::Request seen{"GET", address.toStdString(), {{"User-Agent", userAgent}}, std::nullopt};
    CURLcode code = performCaptured(curl.handle, seen, {keep, &sink});
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && result.body.size() >= bodyLimit))
      return fail(QString::fromUtf8(curl_easy_strerror(code)));
    char* connected = nullptr;
    curl_easy_getinfo(curl.handle, CURLINFO_PRIMARY_IP, &connected);
    if (!connected || QHostAddress(QString::fromLatin1(connected)) != pinned)
      return fail(texts::webAddressRefused.toString() + host + u'.');
    curl_easy_getinfo(curl.handle, CURLINFO_RESPONSE_CODE, &result.status);
    char* location = nullptr;
    curl_easy_getinfo(curl.handle, CURLINFO_REDIRECT_URL, &location);
    // The redirect address is already absolute, even when the server sent a relative one. A 3xx
    // answer without one is returned as the result.
    if (result.status >= 300 && result.status < 400 && location) {
      url = QUrl::fromEncoded(QByteArray(location));
      continue;
    }
    return result;
  }
  return fail(texts::webTooManyRedirects.toString());
}

}  // namespace Producer
