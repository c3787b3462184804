/*
 * Serves tools over HTTP on the loopback interface, one conversation per random path. accept()
 * limits and times the connections, receive() gathers a request until it is whole, and handle()
 * checks the bearer token, finds the tools by path and lets MCP::reply() answer. Each connection
 * carries one request and is closed after the response. The table of conversations is guarded by
 * lock_.
 */
#include "Producer/ToolServer.hpp"

#include "Producer/HTTPRequestHead.hpp"
#include "Producer/MCP.hpp"
#include "Producer/Resumer.hpp"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

namespace Producer {

namespace {

// 2n lower-case hexadecimal characters from the system's cryptographic source.
QString randomHex(int bytes) {
  // Filled in units of four bytes, so the count must be a multiple of 4: 32 bytes are 8 units and
  // give 64 characters.
  QByteArray raw(bytes, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
  return QString::fromLatin1(raw.toHex());
}

// Goes through all bytes instead of stopping at the first difference, so the time taken does not
// tell how much of the token matched.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 202:
      return "Accepted";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    default:
      return "Error";
  }
}

}  // namespace

// What one connection has received, and whether its request is whole (then the arrival timer no
// longer drops it).
struct ToolServer::Connection : QObject {
  // Made a child of its socket, so buffer and timer go away together with it.
  explicit Connection(QObject* parent) : QObject(parent) {}
  QByteArray buffer;
  bool arrived = false;
  QTimer timer;
};

ToolServer::ToolServer(QObject* parent) : QObject(parent), token_(randomHex(32)), server_(this) {
  server_.setMaxPendingConnections(maxConnections);
  connect(&server_, &QTcpServer::newConnection, this, &ToolServer::accept);
}

ToolServer::~ToolServer() { server_.close(); }

// Calling it again while listening returns the same port. Port 0 lets the system choose a free
// one.
std::expected<quint16, QString> ToolServer::start() {
  if (server_.isListening()) return server_.serverPort();
  if (!server_.listen(QHostAddress(QHostAddress::LocalHost), 0)) return std::unexpected(server_.errorString());
  return server_.serverPort();
}

// Ends listening only: connections already accepted run on, and the open paths stay in the table
// for a later start().
void ToolServer::stop() { server_.close(); }

QString ToolServer::open(ProducerTools tools) {
  // Cut to 16 hexadecimal characters, which is 64 random bits.
  QString path = QStringLiteral("/mcp/") + randomHex(32).left(16);
  std::lock_guard hold(lock_);
  conversations_.insert_or_assign(path, std::move(tools));
  return path;
}

void ToolServer::close(const QString& path) {
  std::lock_guard hold(lock_);
  conversations_.erase(path);
}

// Returns a copy made under the lock, so close() may remove the path while a reply still uses the
// tools.
std::optional<ProducerTools> ToolServer::served(const QString& path) const {
  std::lock_guard hold(lock_);
  auto it = conversations_.find(path);
  if (it == conversations_.end()) return std::nullopt;
  return it->second;
}

void ToolServer::accept() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    if (connections_ >= maxConnections || !socket->peerAddress().isLoopback()) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    ++connections_;
    // Tied to the socket's destruction, so the count falls once however the connection ends.
    connect(socket, &QObject::destroyed, this, [this] { --connections_; });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    socket->setReadBufferSize(maxRead);
    auto* connection = new Connection(socket);
    connection->timer.setSingleShot(true);
    connect(&connection->timer, &QTimer::timeout, socket, [socket, connection] {
      if (connection->arrived) return;
      // Set before abort(), whose signals may call receive() again; it then returns at once.
      connection->arrived = true;
      socket->abort();
    });
    connection->timer.start(arrivalLimit_);
    connect(socket, &QIODevice::readyRead, connection, [this, socket, connection] { receive(socket, connection); });
    // Lets receive() notice a peer that stops sending, when no more data would trigger it.
    connect(socket, &QIODevice::readChannelFinished, connection,
            [this, socket, connection] { receive(socket, connection); });
    // Data may have come before the handlers were connected, and no signal would announce it
    // again.
    receive(socket, connection);
  }
}

// Called for each arrival until the request is whole. Setting arrived before every outcome makes
// sure that a connection is handled or refused only once.
void ToolServer::receive(QTcpSocket* socket, Connection* connection) {
  if (connection->arrived) return;
  while (socket->bytesAvailable() > 0) {
    connection->buffer += socket->read(maxRead);
    // The limit covers head and body together and holds even while the head is still incomplete.
    if (connection->buffer.size() > maxRequest) {
      connection->arrived = true;
      return respond(socket, 413);
    }
    auto head = HTTPRequestHead::parse(connection->buffer);
    if (!head) continue;
    auto length = head->contentLength();
    if (!length || *length > maxRequest) {
      connection->arrived = true;
      return respond(socket, 400);
    }
    // With a body starting at byte 120 and a length of 50, a buffer of 150 bytes holds only 30 of
    // them, so reading goes on.
    if (connection->buffer.size() - head->bodyStart < *length) continue;
    connection->arrived = true;
    // The time limit is for the arrival of the request; a tool may take longer to answer.
    connection->timer.stop();
    QByteArray body = connection->buffer.mid(head->bodyStart, *length);
    connection->buffer.clear();
    handle(socket, head->method.toUtf8(), head->path.toUtf8(), head->field(QStringLiteral("authorization")).toUtf8(),
           std::move(body));
    return;
  }
  // The peer ended its side before the whole request came: drop it unanswered.
  if (socket->state() != QAbstractSocket::ConnectedState || !socket->isReadable() ||
      (socket->atEnd() && socket->state() == QAbstractSocket::ClosingState)) {
    connection->arrived = true;
    socket->abort();
  }
}

QCoro::Task<> ToolServer::handle(QPointer<QTcpSocket> socket, QByteArray method, QByteArray path,
                                 QByteArray authorization, QByteArray body) {
  QPointer<ToolServer> self(this);
  // Checked before method and path, so a caller without the token gets 401 and does not learn
  // which paths exist.
  if (!sameBytes(authorization, QByteArrayLiteral("Bearer ") + token_.toLatin1())) co_return respond(socket, 401);
  // Only acknowledged; the conversation stays until close() is called with its path.
  if (method == "DELETE") co_return respond(socket, 200);
  if (method != "POST") co_return respond(socket, 405);
  auto tools = served(QString::fromUtf8(path));
  if (!tools) co_return respond(socket, 404);
  auto reply = co_await MCP::reply(std::move(body), std::move(*tools));
  co_await resumeOn(self);
  // Server or socket may be gone after the wait; with neither to use, the reply is dropped.
  if (!self || !socket) co_return;
  if (reply)
    respond(socket, 200, *reply);
  else
    respond(socket, 202);
}

// Content-Length counts bytes, as the body is a QByteArray. disconnectFromHost() still sends what
// is queued, and the disconnected signal then deletes the socket.
void ToolServer::respond(QTcpSocket* socket, int status, const QByteArray& body) {
  if (!socket) return;
  QByteArray message = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                       "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n";
  if (!body.isEmpty()) message += "Content-Type: application/json\r\n";
  message += "\r\n" + body;
  socket->write(message);
  socket->disconnectFromHost();
}

}  // namespace Producer
