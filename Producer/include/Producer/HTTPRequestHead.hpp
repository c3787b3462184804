#pragma once
// The head of one HTTP/1.1 request as the tool server reads it.
#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace Producer {

struct HTTPRequestHead {
  QString method;
  QString path;                       // as sent, query included
  std::map<QString, QString> fields;  // lower-case name to trimmed value; a later one wins
  qsizetype bodyStart = 0;            // offset of the body after CR LF CR LF

  // The head, once the buffer holds CR LF CR LF and a request line with method and path.
  static std::optional<HTTPRequestHead> parse(const QByteArray& buffer);
  // 0 without the field; none unless it is a plain decimal number that fits 64 bits.
  std::optional<qint64> contentLength() const;
  QString field(const QString& name) const;
};

}  // namespace Producer
