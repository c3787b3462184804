/*
 * Sends a file with PUT or reads an answer with GET, each as a coroutine that suspends until its
 * reply finishes. Both check the address, start the request and share one `Running` with the
 * signal handlers and the stop callback. Whoever cuts a request short sets a flag there and aborts
 * the reply, which wakes the coroutine. `ending` then reads the flags together with the reply to
 * tell a stop, a refused redirect or a broken cap from a lost network.
 */
#include "Transfer.hpp"

#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <atomic>
#include <optional>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// One switch for the whole process, read by each `Transfer` whenever it checks an address.
std::atomic<bool> loopbackHttp{false};

bool loopbackHost(const QString& host) {
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

bool networkError(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:  // the idle timeout
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
      return true;
    default:
      return false;
  }
}

// The reply's end as a result: its status and body, or why there is none.
Transfer::Result ending(QNetworkReply* reply, bool stopped, bool tooLarge, bool refused, QByteArray body) {
  using Kind = Transfer::Failure::Kind;
  // Qt itself stops at a redirect to another scheme.
  if (refused || reply->error() == QNetworkReply::InsecureRedirectError ||
      reply->error() == QNetworkReply::TooManyRedirectsError)
    return std::unexpected(Transfer::Failure{Kind::refused, u"redirect"_s});
  // The flags come before the reply's own error, because an abort by the stop and the idle timeout
  // both end as `OperationCanceledError`.
  if (stopped) return std::unexpected(Transfer::Failure{Kind::stopped, {}});
  if (tooLarge) return std::unexpected(Transfer::Failure{Kind::tooLarge, {}});
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // A redirect still standing at the end is one that was not followed.
  if (status.isValid() && status.toInt() / 100 == 3 && reply->hasRawHeader("Location"))
    return std::unexpected(Transfer::Failure{Kind::refused, u"redirect"_s});
  // An answer of the server, whatever its status, is an answer; a failure below it is not.
  if (status.isValid() && reply->error() != QNetworkReply::OperationCanceledError)
    return Transfer::Answer{status.toInt(), std::move(body)};
  // Reached without a status, or when the idle timeout cut an answer short: a 200 whose body
  // stalls ends here as `network`, not as an answer with half a body.
  const Kind kind = networkError(reply->error()) ? Kind::network : Kind::other;
  return std::unexpected(Transfer::Failure{kind, reply->errorString()});
}

}  // namespace

Transfer::Transfer() : network_(std::make_unique<QNetworkAccessManager>()) {}

Transfer::~Transfer() = default;

void Transfer::allowLoopbackHttp(bool allowed) { loopbackHttp = allowed; }

// Asked for the first address and again for each redirect. An address that carries a user name or
// password is turned down even over https.
bool Transfer::usable(const QUrl& url) const {
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
  if (url.scheme() == u"https"_s) return true;
  return url.scheme() == u"http"_s && loopbackHttp && loopbackHost(url.host());
}

// Holds a reply while it runs: a redirect is followed only to a usable address, the stop aborts
// it, and a download's body is gathered up to the cap.
struct Transfer::Running {
  // Turns null once the reply is deleted, so the stop callbacks and the body handler test it
  // before use.
  QPointer<QNetworkReply> reply;
  bool stopped = false;
  bool tooLarge = false;
  bool refused = false;  // a redirect to an address this transfer does not use
  QByteArray body;
};

namespace {

// Under this policy Qt holds each redirect until `redirectAllowed` is emitted, which gives
// `follow` its say. The timeout is in milliseconds: 60 seconds become 60000.
QNetworkRequest request(const QUrl& url, int idleSeconds) {
  QNetworkRequest made(url);
  made.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  made.setTransferTimeout(idleSeconds * 1000);
  return made;
}

}  // namespace

void Transfer::follow(QNetworkReply* reply, const std::shared_ptr<Running>& running) const {
  QObject::connect(reply, &QNetworkReply::redirected, reply, [this, reply, running](const QUrl& to) {
    if (usable(to)) {
      Q_EMIT reply->redirectAllowed();
      return;
    }
    // Set before the abort, which can emit `finished` at once and so lead straight to `ending`.
    running->refused = true;
    reply->abort();
  });
}

QCoro::Task<Transfer::Result> Transfer::upload(QString file, QUrl url, QString contentType, Progress progress,
                                               std::stop_token stop) {
  if (!usable(url)) co_return std::unexpected(Failure{Failure::Kind::refused, url.scheme()});
  auto body = std::make_unique<QFile>(file);
  if (!body->open(QIODevice::ReadOnly)) co_return std::unexpected(Failure{Failure::Kind::other, body->errorString()});
  QNetworkRequest asked = request(url, idleSeconds_);
  asked.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
  asked.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
  auto running = std::make_shared<Running>();
  QNetworkReply* reply = network_->put(asked, body.get());
  // The file is read while the request runs, so it has to live as long as the reply. As the
  // reply's child it is deleted along with it.
  body.release()->setParent(reply);
  running->reply = reply;
  follow(reply, running);
  QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [progress](qint64 sent, qint64 total) {
    // The total is -1 when unknown and may be 0, neither of which gives a fraction; 512 of 2048
    // bytes reports 0.25.
    if (progress && total > 0) progress(double(sent) / double(total));
  });
  // Runs on the thread that requests the stop, so that has to be the main thread. If the stop was
  // requested earlier, it runs right here.
  std::stop_callback onStop(stop, [running] {
    running->stopped = true;
    if (running->reply) running->reply->abort();
  });
  // A reply already aborted by the callback has emitted `finished`, and waiting for that signal
  // again would never end.
  if (!reply->isFinished()) co_await qCoro(reply, &QNetworkReply::finished);
  Result result = ending(reply, running->stopped, false, running->refused, {});
  // Not deleted directly, since the coroutine may have been resumed from within this reply's own
  // signal.
  reply->deleteLater();
  co_return result;
}

QCoro::Task<Transfer::Result> Transfer::download(QUrl url, qint64 cap, std::stop_token stop) {
  if (!usable(url)) co_return std::unexpected(Failure{Failure::Kind::refused, url.scheme()});
  auto running = std::make_shared<Running>();
  QNetworkReply* reply = network_->get(request(url, idleSeconds_));
  running->reply = reply;
  follow(reply, running);
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [running, cap] {
    QNetworkReply* r = running->reply;
    if (!r || running->tooLarge) return;
    const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
    // A declared length over the cap ends the download at the first bytes; without one, the
    // gathered and waiting bytes are counted. Exactly `cap` bytes still pass.
    if ((length.isValid() && length.toLongLong() > cap) || running->body.size() + r->bytesAvailable() > cap) {
      running->tooLarge = true;
      running->body.clear();
      r->abort();
      return;
    }
    running->body.append(r->readAll());
  });
  std::stop_callback onStop(stop, [running] {
    running->stopped = true;
    if (running->reply) running->reply->abort();
  });
  if (!reply->isFinished()) co_await qCoro(reply, &QNetworkReply::finished);
  // Takes what no `readyRead` has read yet, under the same cap.
  if (!running->tooLarge && !running->stopped && reply->isOpen()) {
    if (running->body.size() + reply->bytesAvailable() > cap) running->tooLarge = true;
    else running->body.append(reply->readAll());
  }
  Result result = ending(reply, running->stopped, running->tooLarge, running->refused, std::move(running->body));
  reply->deleteLater();
  co_return result;
}

}  // namespace Corvane
