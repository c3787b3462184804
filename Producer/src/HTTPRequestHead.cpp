/*
 * Reads the head of an HTTP request from the bytes received so far. parse() splits it into method,
 * path and fields and notes where the body begins; contentLength() then reads the body's size from
 * those fields.
 */
#include "Producer/HTTPRequestHead.hpp"

#include "ChildProcess.hpp"

#include <QStringList>
#include <limits>

namespace Producer {

namespace {

QString trimmedSpaces(QStringView text) {
  qsizetype start = 0, end = text.size();
  while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
  while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  return text.mid(start, end - start).toString();
}

}  // namespace

std::optional<HTTPRequestHead> HTTPRequestHead::parse(const QByteArray& buffer) {
  qsizetype end = buffer.indexOf("\r\n\r\n");
  // Nothing is parsed until the blank line that ends the head has arrived.
  if (end < 0) return std::nullopt;
  // Invalid UTF-8 gives an empty text, which the check of the request line then refuses.
  QString text = child::strictUtf8(buffer.left(end));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  QStringList request = lines.value(0).split(u' ', Qt::SkipEmptyParts);
  if (request.size() < 2) return std::nullopt;
  HTTPRequestHead head;
  head.method = request[0];
  head.path = request[1];
  for (qsizetype i = 1; i < lines.size(); ++i) {
    qsizetype colon = lines[i].indexOf(u':');
    if (colon < 0) continue;
    head.fields.insert_or_assign(lines[i].left(colon).toLower(), trimmedSpaces(QStringView(lines[i]).mid(colon + 1)));
  }
  head.bodyStart = end + 4;
  return head;
}

QString HTTPRequestHead::field(const QString& name) const {
  // Names are stored in lower case and must be asked for that way.
  auto it = fields.find(name);
  return it == fields.end() ? QString() : it->second;
}

std::optional<qint64> HTTPRequestHead::contentLength() const {
  auto it = fields.find(QStringLiteral("content-length"));
  // No such field means no body, while an empty or non-digit value is an error.
  if (it == fields.end()) return 0;
  QString value = trimmedSpaces(it->second);
  if (value.isEmpty()) return std::nullopt;
  qint64 number = 0;
  for (QChar c : value) {
    if (c < u'0' || c > u'9') return std::nullopt;
    int digit = c.unicode() - u'0';
    // Tested before multiplying, so the number cannot overflow: 9223372036854775807 passes, and a
    // last digit of 8 is refused.
    if (number > (std::numeric_limits<qint64>::max() - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  return number;
}

}  // namespace Producer
