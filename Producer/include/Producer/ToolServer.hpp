#pragma once
// The loopback MCP tool server for agents the application runs itself: HTTP/1.1 on 127.0.0.1 at a
// port the system chooses, one request per connection, every request checked against a bearer
// token; one path per conversation turn, each serving one ProducerTools.
//
// The server and its connections belong to the thread it lives on; `open` and `close` may be
// called from any thread.
#include "Producer/ProducerTools.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <expected>
#include <map>
#include <mutex>
#include <optional>

class QTcpSocket;

namespace Producer {

class ToolServer : public QObject {
 public:
  static constexpr qsizetype maxRequest = 1048576;  // head and body held at once
  static constexpr qsizetype maxRead = 65536;       // bytes taken per read
  static constexpr int maxConnections = 32;         // served at once; more are closed at once

  explicit ToolServer(QObject* parent = nullptr);
  ~ToolServer() override;

  // Listens; the port, or the system's reason why not.
  std::expected<quint16, QString> start();
  void stop();

  // A new path "/mcp/" + 16 hexadecimal characters serving `tools` until closed.
  QString open(ProducerTools tools);
  void close(const QString& path);

  // The bearer token: 64 lower-case hexadecimal characters, kept only in memory.
  const QString& token() const { return token_; }
  quint16 port() const { return server_.serverPort(); }

  // How long a connection may take to deliver its whole request (10 s).
  void setArrivalLimit(std::chrono::milliseconds limit) { arrivalLimit_ = limit; }

 private:
  struct Connection;
  void accept();
  void receive(QTcpSocket* socket, Connection* connection);
  QCoro::Task<> handle(QPointer<QTcpSocket> socket, QByteArray method, QByteArray path, QByteArray authorization,
                       QByteArray body);
  void respond(QTcpSocket* socket, int status, const QByteArray& body = {});
  std::optional<ProducerTools> served(const QString& path) const;

  QString token_;
  QTcpServer server_;
  std::chrono::milliseconds arrivalLimit_{10000};
  mutable std::mutex lock_;
  std::map<QString, ProducerTools> conversations_;
  int connections_ = 0;
};

}  // namespace Producer
