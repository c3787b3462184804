#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

namespace Corvane {

// The starter sounds in the support folder. Making them comes with the sounds screens; until
// then preparing finds nothing to make.
class SoundLibrary : public QObject {
  Q_OBJECT
 public:
  enum class State { preparing, ready, failed };

  explicit SoundLibrary(QString folder, QObject* parent = nullptr) : QObject(parent), folder_(std::move(folder)) {}

  const QString& folder() const { return folder_; }
  State state() const { return state_; }
  QCoro::Task<> prepare() {
    if (state_ != State::ready) {
      state_ = State::ready;
      Q_EMIT stateChanged();
    }
    co_return;
  }

 Q_SIGNALS:
  void stateChanged();

 private:
  QString folder_;
  State state_ = State::preparing;
};

}  // namespace Corvane
