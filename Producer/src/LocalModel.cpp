/*
 * Checks the address of a model server and asks whether the server is up. `availability` first
 * applies `refusal`, then derives the models address and lets `ask` make the blocking request on a
 * thread of its own, while the caller waits on a promise. The HTTP status alone decides the
 * answer; the body is counted and dropped.
 */
#include "Producer/LocalModel.hpp"

#include "Producer/Promise.hpp"
#include "Producer/Texts.hpp"
#include "Producer/TransferCapture.hpp"

#include <QHostAddress>
#include "Curl.hpp"

#include <thread>

namespace Producer {

namespace {

// The models list is small; anything larger is not an answer worth reading.
constexpr qsizetype bodyLimit = 1 << 20;

size_t discard(char*, size_t size, size_t count, void* user) {
  auto* kept = static_cast<qsizetype*>(user);
  *kept += qsizetype(size * count);
  // Returning 0 ends the transfer with CURLE_WRITE_ERROR. `ask` lets that pass, since the status
  // has arrived before any body.
  return *kept > bodyLimit ? 0 : size * count;
}

bool isLoopback(const QString& host) {
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  // Parses literal addresses only and looks no name up: any name other than localhost gives a null
  // address and counts as not loopback.
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

LocalModel::Availability ask(const QUrl& models, std::chrono::milliseconds timeout) {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!ready) return LocalModel::Availability::off;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return LocalModel::Availability::off;
  const QByteArray address = models.toEncoded();
  qsizetype kept = 0;
  curl_easy_setopt(curl, CURLOPT_URL, address.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeout.count()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeout.count()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &kept);
  // Loopback addresses are never sent through a proxy of the environment.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  const CURLcode code = performCaptured(curl, {"GET", address.toStdString(), {}, std::nullopt}, {discard, &kept});
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK && code != CURLE_WRITE_ERROR) return LocalModel::Availability::off;
  // A server that answers 503 is running but not yet able to serve, unlike one that gives no
  // answer.
  if (status == 503) return LocalModel::Availability::preparing;
  if (status >= 200 && status < 300) return LocalModel::Availability::ready;
  return LocalModel::Availability::off;
}

}  // namespace

std::optional<QString> LocalModel::refusal(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  // User info in the address is refused along with malformed input, a missing host or a fragment.
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasFragment())
    return texts::localModelNotAnAddress.toString();
  const QString scheme = url.scheme().toLower();
  if (scheme == QStringLiteral("https")) return std::nullopt;
  if (scheme == QStringLiteral("http") && isLoopback(url.host())) return std::nullopt;
  return texts::localModelRefused.toString();
}

QUrl LocalModel::modelsAddress(const QString& text) {
  QUrl url(text.trimmed(), QUrl::StrictMode);
  // Trailing slashes go first, so "/v1" and "/v1/" both become "/v1/models".
  QString path = url.path();
  while (path.endsWith(u'/')) path.chop(1);
  url.setPath(path + QStringLiteral("/models"));
  url.setQuery(QString());
  return url;
}

QCoro::Task<LocalModel::Availability> LocalModel::availability(Endpoint endpoint, std::chrono::milliseconds timeout) {
  if (endpoint.url.trimmed().isEmpty() || refusal(endpoint.url)) co_return Availability::unavailable;
  Promise<Availability> done;
  // The detached thread works on its own copies and refers to nothing in the coroutine's frame.
  std::thread([done, models = modelsAddress(endpoint.url), timeout] { done.set(ask(models, timeout)); }).detach();
  co_return co_await done.wait();
}

}  // namespace Producer
