#pragma once
// The Producer's two research tools, run inside the application: "web_search" (the first results
// of DuckDuckGo's HTML page as text) and "web_fetch" (the plain text of one public https page).
// Every problem is an answer with `failed` set; nothing is thrown. Calls keep no state and may run
// at once; each request runs on a thread of its own and holds no lock.
#include "Producer/ProducerTools.hpp"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <vector>

namespace Producer {

class WebTools {
 public:
  struct SearchResult {
    QString title;
    QString url;
    QString snippet;
    bool operator==(const SearchResult&) const = default;
  };

  struct Settings {
    QString searchHost = QStringLiteral("html.duckduckgo.com");
    std::chrono::milliseconds timeout{15000};
    // A trust file to use in place of the system's store (tests' own authority); empty: the system's.
    QString trustFile;
    // How names become addresses, and which addresses may be reached; tests replace both.
    std::function<std::vector<QHostAddress>(const QString& host)> resolve;
    std::function<bool(const QHostAddress&)> reachable;
  };

  static constexpr int maxResults = 8;
  static constexpr qsizetype maxBody = 262144;
  static constexpr qsizetype maxText = 12000;

  WebTools();
  explicit WebTools(Settings settings);

  static QList<ProducerTool> specs();
  QCoro::Task<ProducerToolResult> call(QString name, QByteArray arguments) const;
  // The two tools as a tool set.
  ProducerTools tools() const;

  static QList<SearchResult> parseDuckDuckGo(const QString& page);
  static QString stripHTML(const QString& html);
  static QString decodeEntities(QString text);
  static QString resolveRedirect(const QString& address);
  static bool isAllowedPublicURL(const QUrl& url);
  // Not loopback, private, link-local, carrier-grade NAT, unspecified, multicast or reserved, in
  // IPv4, IPv6 or IPv4 written inside IPv6.
  static bool isPublicAddress(const QHostAddress& address);
  // The addresses the system resolver gives for a name (numeric forms included).
  static std::vector<QHostAddress> systemResolve(const QString& host);

 private:
  QCoro::Task<ProducerToolResult> search(QString query) const;
  QCoro::Task<ProducerToolResult> fetch(QUrl url) const;

  Settings settings_;
};

}  // namespace Producer
