#pragma once

#include "Transfer.hpp"

#include <QString>
#include <QStringList>
#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>
#include <vector>

namespace Corvane {

// The steps every picture job of the hosted media service shares: reading the start answer,
// following the job until its state is final, and downloading its finished files into a
// package's "media" folder. Main thread; the requests, the waits and the downloads suspend.
namespace MediaJob {

struct Item {
  QString url;
  QString contentType;
  double index = 0;
};

struct Answer {
  QString id;
  QString kind;
  QString state;
  std::optional<QString> failure;
  std::vector<Item> items;
};

// How a step ended without its result: the service or a download could not be reached or
// written (`network`), or the caller's stop was requested (`stopped`).
enum class Stop { network, stopped };

// The waits between answers, on a monotonic clock; tests hand in one whose time runs at once.
struct Clock {
  std::function<std::chrono::steady_clock::time_point()> now;
  // Waits until the given time; false when the stop was requested first.
  std::function<QCoro::Task<bool>(std::chrono::steady_clock::time_point, std::stop_token)> sleepUntil;
  static Clock steady();
};

inline constexpr std::chrono::seconds pollEvery{2};
inline constexpr int mostAnswers = 90;
// The largest file a job may hand back.
inline constexpr qint64 itemCap = qint64(64) << 20;

// A job id names files: only letters, digits, "-" and "_", at most 64 of them.
bool safeName(const QString& id);

// The started job's id, or the reason it was not started: the refusal's text when the service
// gave one, else "refused" (also for an accepted answer without a usable id).
std::expected<QString, QString> started(bool ok, const std::optional<QString>& jobId,
                                        const std::optional<QString>& refusal);

inline bool final(const QString& state) {
  return state == u"done" || state == u"failed" || state == u"cancelled" || state == u"canceled";
}

// One request of the job's state; a failure of the call is `Stop::network`.
using Ask = std::function<QCoro::Task<std::expected<Answer, Stop>>(QString id)>;

// Asks for the job until its state is final, waiting 2 seconds after each answer that is not;
// after 90 such answers, a made-up answer: state "failed", failure "timeout", no items.
QCoro::Task<std::expected<Answer, Stop>> follow(QString id, QString kind, Ask ask, Clock clock, std::stop_token stop);

// "png", "webp", "mp4" or "jpg", by the content type.
QString extension(const QString& contentType);

// Keeps one downloaded file under its name in the package's "media" folder; false when it could
// not be written (the folder included).
using Write = std::function<bool(const QString& name, const QByteArray& body)>;
// Into the "media" folder of a folder given by its path, each file replaced atomically.
Write intoFolder(QString packageFolder);

// Writes each item, in ascending index order, as "PREFIX-INDEX.EXT" through `write` and gives
// their package-relative paths ("media/" and the name). Addresses the transfer does not use,
// answers outside 200 to 299, indexes that are not whole numbers in range and later items whose
// file name was already written are skipped; a network failure or a failed write ends it.
QCoro::Task<std::expected<QStringList, Stop>> download(std::vector<Item> items, QString prefix, Write write,
                                                       std::shared_ptr<Transfer> transfer, std::stop_token stop);

}  // namespace MediaJob

}  // namespace Corvane
