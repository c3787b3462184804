#pragma once
// One GET over https with libcurl, blocking, for the web tools: every name is resolved first and
// only an address the settings allow is connected to (pinned for that connection), redirects are
// followed one by one, each checked again, and the body is kept up to a limit.
#include "Producer/WebTools.hpp"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Producer {

struct HttpsFetch {
  bool transportFailed = false;
  QString problem;  // the transport failure's description
  long status = 0;  // the HTTP status of the last answer
  QByteArray body;  // at most the limit

  static HttpsFetch get(const QUrl& url, const WebTools::Settings& settings, qsizetype bodyLimit);
};

}  // namespace Producer
