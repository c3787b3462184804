#pragma once

#include <QCoroTask>
#include <QObject>
#include "VezuveVor/document/Episode.hpp"

#include <memory>

namespace Corvane {

// One save of a package's document: the episode it writes (encoded off the main thread) and,
// once written, whether that worked.
// Any number of waiters may await it; a finished one answers at once. Main thread only.
class PendingWrite : public QObject {
  Q_OBJECT
 public:
  explicit PendingWrite(std::shared_ptr<const VezuveVor::Episode> episode) : episode_(std::move(episode)) {}

  bool done() const { return done_; }
  bool succeeded() const { return succeeded_; }
  const std::shared_ptr<const VezuveVor::Episode>& episode() const { return episode_; }
  void finish(bool succeeded);
  // Whether the file was written, once it is known.
  QCoro::Task<bool> result();

 Q_SIGNALS:
  void finished();

 private:
  std::shared_ptr<const VezuveVor::Episode> episode_;
  bool done_ = false;
  bool succeeded_ = false;
};

}  // namespace Corvane
