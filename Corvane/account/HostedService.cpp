/*
 * Decides from the address alone, without a network request, whether there is a service to sign in
 * to; the host table is read just for placeholder hosts.
 */
#include "HostedService.hpp"

#include <QFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace Corvane::HostedService {

namespace {

bool inHostTable(const QString& host, const QString& hostsFile) {
  QFile file(hostsFile);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  while (!file.atEnd()) {
    QString line = QString::fromUtf8(file.readLine());
    line.truncate(line.indexOf(u'#') < 0 ? line.size() : line.indexOf(u'#'));
    // Its words, apart by any run of blanks.
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    // The address first, then its names.
    for (qsizetype i = 1; i < words.size(); ++i)
      if (words[i].compare(host, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace

bool named(const QString& address, const QString& hostsFile) {
  const QUrl url(address, QUrl::StrictMode);
  QString host = url.host();
  if (!url.isValid() || host.isEmpty()) return false;
  // Drops the root dot, so "a.invalid." is recognized as a placeholder and matches a table entry
  // "a.invalid".
  if (host.endsWith(u'.')) host.chop(1);
  // The dot in the suffix matters: "notinvalid" is an ordinary host.
  const bool placeholder = host.compare(u"invalid"_s, Qt::CaseInsensitive) == 0 ||
                           host.endsWith(u".invalid"_s, Qt::CaseInsensitive);
  return !placeholder || inHostTable(host, hostsFile);
}

}  // namespace Corvane::HostedService
