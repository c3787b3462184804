#pragma once
// The fake rebuild service (fake_rebuild.py) on 127.0.0.1 and the routes spoken to it as plain
// JSON over HTTP, in place of the backend client; its switches and call counts.
#include "RebuildService.hpp"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QUrl>
#include <memory>

namespace MixTesting {

class RebuildFake : public Corvane::RebuildService {
 public:
  // Starts the service with the rebuilt audio and its transcript; `port` 0 when it did not start.
  RebuildFake(const QString& script, const QString& audio, const QString& transcript) {
    process_.start(QStringLiteral("python3"), {script, QStringLiteral("--audio"), audio,
                                               QStringLiteral("--transcript"), transcript});
    if (process_.waitForReadyRead(30000)) port = process_.readLine().trimmed().toInt();
  }
  ~RebuildFake() override {
    process_.kill();
    process_.waitForFinished();
  }
  // A service that answers nothing: every call fails as unreachable.
  static std::shared_ptr<RebuildFake> unreachable() { return std::shared_ptr<RebuildFake>(new RebuildFake()); }

  int port = 0;

  QUrl at(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)); }

  // The failure switches for the jobs that follow, and the calls so far.
  void control(const QJsonObject& switches) { (void)blocking(QStringLiteral("POST"), QStringLiteral("/control"), switches); }
  void reset() { (void)blocking(QStringLiteral("POST"), QStringLiteral("/reset"), {}); }
  QJsonObject calls() { return blocking(QStringLiteral("GET"), QStringLiteral("/calls"), {}).value(u"calls").toObject(); }
  int called(const char* route) { return calls().value(QLatin1String(route)).toInt(); }

  QCoro::Task<Result<Asked>> ask(std::optional<QString> language, std::int64_t seconds) override {
    QJsonObject body{{u"seconds"_qs, qint64(seconds)}};
    if (language) body.insert(u"language"_qs, *language);
    auto answer = co_await call(QStringLiteral("POST"), QStringLiteral("/rebuild"), body);
    if (!answer) co_return std::unexpected(answer.error());
    Asked asked;
    asked.ok = answer->value(u"ok").toBool();
    if (answer->contains(u"id")) asked.id = answer->value(u"id").toString();
    if (answer->contains(u"uploadUrl")) asked.uploadUrl = answer->value(u"uploadUrl").toString();
    if (answer->value(u"refusal").isString()) asked.refusal = answer->value(u"refusal").toString();
    co_return asked;
  }
  QCoro::Task<Result<Job>> start(QString id) override { return job(QStringLiteral("POST"), u"/rebuild/"_qs + id + u"/start"_qs); }
  QCoro::Task<Result<Job>> get(QString id) override { return job(QStringLiteral("GET"), u"/rebuild/"_qs + id); }
  QCoro::Task<Result<Job>> cancel(QString id) override { return job(QStringLiteral("POST"), u"/rebuild/"_qs + id + u"/cancel"_qs); }

 private:
  RebuildFake() = default;

  QCoro::Task<Result<QJsonObject>> call(QString verb, QString path, QJsonObject body) {
    if (!port) co_return std::unexpected(Failure{QStringLiteral("unreachable")});
    QNetworkRequest request(at(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray bytes = verb == u"GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    std::unique_ptr<QNetworkReply> reply(network_.sendCustomRequest(request, verb.toLatin1(), bytes));
    co_await qCoro(reply.get()).waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) co_return std::unexpected(Failure{QStringLiteral("status %1").arg(status)});
    co_return QJsonDocument::fromJson(reply->readAll()).object();
  }
  QCoro::Task<Result<Job>> job(QString verb, QString path) {
    auto answer = co_await call(verb, path, {});
    if (!answer) co_return std::unexpected(answer.error());
    Job job{answer->value(u"state").toString(), {}, {}, {}};
    if (answer->contains(u"audioUrl")) job.audioUrl = answer->value(u"audioUrl").toString();
    if (answer->contains(u"transcriptUrl")) job.transcriptUrl = answer->value(u"transcriptUrl").toString();
    if (answer->contains(u"failure")) job.failure = answer->value(u"failure").toString();
    co_return job;
  }
  QJsonObject blocking(const QString& verb, const QString& path, const QJsonObject& body) {
    auto answer = QCoro::waitFor(call(verb, path, body));
    return answer ? *answer : QJsonObject{};
  }

  QProcess process_;
  QNetworkAccessManager network_;
};

}  // namespace MixTesting
