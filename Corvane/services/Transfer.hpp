#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <expected>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <stop_token>

class QNetworkAccessManager;
class QNetworkReply;

namespace Corvane {

// Moves audio and answers to and from the addresses a hosted job hands out, outside the backend
// client: a PUT streamed from a file with its progress, and a GET whose answer is held in memory
// up to a cap. Only https addresses are used (plain http only to this computer, and only where a
// test allows it); a redirect is followed only to another address of the same kind. Main thread.
class Transfer {
 public:
  struct Failure {
    enum class Kind {
      refused,   // the address is not one this computer sends to or reads from
      network,   // the network is unreachable or the connection was lost
      tooLarge,  // the answer is longer than the cap
      stopped,   // the caller's stop was requested
      other,
    };
    Kind kind = Kind::other;
    QString detail;
  };
  struct Answer {
    int status = 0;
    QByteArray body;  // empty for an upload
  };
  using Result = std::expected<Answer, Failure>;
  using Progress = std::function<void(double)>;

  Transfer();
  virtual ~Transfer();

  // True for addresses this transfer uses.
  bool usable(const QUrl& url) const;

  // Sends the file's bytes with PUT and the given content type; `progress` hears the fraction
  // sent. The answer's status is given, whatever it is.
  virtual QCoro::Task<Result> upload(QString file, QUrl url, QString contentType, Progress progress,
                                     std::stop_token stop = {});
  // GET of the address; an answer longer than `cap` bytes is a `tooLarge` failure, read no further.
  virtual QCoro::Task<Result> download(QUrl url, qint64 cap, std::stop_token stop = {});

  // Lets plain http to 127.0.0.1 and ::1 through: for tests against a local fake service.
  static void allowLoopbackHttp(bool allowed);

  // The seconds after which a request that makes no progress is dropped as a network failure.
  void setIdleTimeout(int seconds) { idleSeconds_ = seconds; }

 private:
  struct Running;
  void follow(QNetworkReply* reply, const std::shared_ptr<Running>& running) const;

  std::unique_ptr<QNetworkAccessManager> network_;
  int idleSeconds_ = 60;
};

}  // namespace Corvane
