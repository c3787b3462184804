/*
 * Follows a job by its id until it ends, and fetches the files that items point to. follow() asks,
 * sleeps on the given Clock and asks again, up to a fixed number of answers; download() takes
 * bodies from a Transfer and hands them to a Write such as the one from intoFolder(). What ends
 * the whole run comes back as a Stop, while an unusable item is just left out.
 */
#include "MediaJob.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QTimer>
#include <QCoroTimer>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Corvane::MediaJob {

Clock Clock::steady() {
  Clock clock;
  clock.now = [] { return std::chrono::steady_clock::now(); };
  clock.sleepUntil = [](std::chrono::steady_clock::time_point until, std::stop_token stop) -> QCoro::Task<bool> {
    if (stop.stop_requested()) co_return false;
    // Rounded up so the wait does not aim short of the deadline: 2.3 ms left becomes 3 ms.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // The queued call may run after this coroutine has ended and its timer is gone; the pointer is
    // null by then.
    QPointer<QTimer> held(&timer);
    // A stop ends the wait on the next turn of the main loop.
    std::stop_callback onStop(stop, [held] {
      QMetaObject::invokeMethod(
          qApp, [held] { if (held) held->start(0); }, Qt::QueuedConnection);
    });
    timer.start(std::max<std::chrono::milliseconds>(left, std::chrono::milliseconds(0)));
    co_await timer;
    // A stop restarts the timer at 0, so both endings arrive as a timeout and only the token tells
    // them apart.
    co_return !stop.stop_requested();
  };
  return clock;
}

bool safeName(const QString& id) {
  // Accepts 1 to 64 ASCII letters, digits, hyphens and underscores, so an id with a slash or a
  // dot, such as "../a", is turned down.
  if (id.isEmpty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
  });
}

std::expected<QString, QString> started(bool ok, const std::optional<QString>& jobId,
                                        const std::optional<QString>& refusal) {
  // An accepted job whose id is absent or fails safeName() counts as refused too.
  if (ok && jobId && safeName(*jobId)) return *jobId;
  return std::unexpected(refusal && !refusal->isEmpty() ? *refusal : u"refused"_s);
}

QCoro::Task<std::expected<Answer, Stop>> follow(QString id, QString kind, Ask ask, Clock clock, std::stop_token stop) {
  for (int answers = 0;;) {
    if (stop.stop_requested()) co_return std::unexpected(Stop::stopped);
    // Each task is named before it is awaited: g++ 12 ends a temporary of an awaited expression early.
    auto asking = ask(id);
    auto answer = co_await std::move(asking);
    // A failed ask ends the following at once and is passed on unchanged; nothing is retried here.
    if (!answer) co_return answer;
    if (final(answer->state)) co_return answer;
    // The pause is counted from the arrival of the answer, so a slow answer does not shorten it.
    auto waiting = clock.sleepUntil(clock.now() + pollEvery, stop);
    if (!co_await std::move(waiting)) co_return std::unexpected(Stop::stopped);
    // Running out of answers is given as an ordinary failed Answer, not as a Stop, so callers meet
    // it where they handle failed jobs.
    if (++answers == mostAnswers) co_return Answer{id, kind, u"failed"_s, u"timeout"_s, {}};
  }
}

QString extension(const QString& contentType) {
  if (contentType.contains(u"png"_s)) return u"png"_s;
  if (contentType.contains(u"webp"_s)) return u"webp"_s;
  if (contentType.contains(u"mp4"_s)) return u"mp4"_s;
  return u"jpg"_s;
}

Write intoFolder(QString packageFolder) {
  return [folder = QDir(packageFolder).filePath(u"media"_s)](const QString& name, const QByteArray& body) {
    if (!QDir().mkpath(folder)) return false;
    // QSaveFile puts the file under its final name only at commit(), so a failed write leaves no
    // partial file there.
    QSaveFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(body) == body.size() && file.commit();
  };
}

QCoro::Task<std::expected<QStringList, Stop>> download(std::vector<Item> items, QString prefix, Write write,
                                                       std::shared_ptr<Transfer> transfer, std::stop_token stop) {
  if (!transfer || !write) co_return std::unexpected(Stop::network);
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.index < b.index; });
  QStringList written;
  QSet<QString> names;
  for (const Item& item : items) {
    // An index names the file: a whole number that fits, else the item is left out.
    if (!std::isfinite(item.index) || item.index <= -9.2e18 || item.index >= 9.2e18) continue;
    // With prefix "art", index 2.7 and a png type the name is "art-2.png"; an item with index 2
    // and the same type would share it.
    const QString name = u"%1-%2.%3"_s.arg(prefix).arg(qint64(std::trunc(item.index))).arg(extension(item.contentType));
    if (names.contains(name)) continue;  // the earlier file of that name stands
    const QUrl url(item.url, QUrl::StrictMode);
    if (!url.isValid() || !transfer->usable(url)) continue;
    auto fetching = transfer->download(url, itemCap, stop);
    const auto got = co_await std::move(fetching);
    if (!got) {
      if (got.error().kind == Transfer::Failure::Kind::stopped) co_return std::unexpected(Stop::stopped);
      if (got.error().kind == Transfer::Failure::Kind::network) co_return std::unexpected(Stop::network);
      continue;  // refused or too large: this item only
    }
    if (got->status < 200 || got->status > 299) continue;
    // A failed write ends the whole download; files written earlier are not removed, but their
    // names are not returned.
    if (!write(name, got->body)) co_return std::unexpected(Stop::network);
    // Noted only after the write, so an item that failed leaves its name free for a later one.
    names.insert(name);
    written.append(u"media/"_s + name);
  }
  co_return written;
}

}  // namespace Corvane::MediaJob
