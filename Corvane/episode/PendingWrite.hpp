#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <string>

namespace Corvane {

// One save of a package's document: what it writes and, once written, whether that worked.
// Any number of waiters may await it; a finished one answers at once. Main thread only.
class PendingWrite : public QObject {
  Q_OBJECT
 public:
  // The bytes this save writes; none when the episode could not be encoded.
  explicit PendingWrite(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}

  bool done() const { return done_; }
  bool succeeded() const { return succeeded_; }
  const std::shared_ptr<const std::string>& bytes() const { return bytes_; }
  void finish(bool succeeded);
  // Whether the file was written, once it is known.
  QCoro::Task<bool> result();

 Q_SIGNALS:
  void finished();

 private:
  std::shared_ptr<const std::string> bytes_;
  bool done_ = false;
  bool succeeded_ = false;
};

}  // namespace Corvane
