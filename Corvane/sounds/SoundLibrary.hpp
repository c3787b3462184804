#pragma once

#include "StarterSound.hpp"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace Corvane {

// The starter sounds as files in the support folder's "Starter" folder, laid out like an
// episode package ("sounds.json", "media", "peaks"), so that they are imported by the same
// audio import as the user's own files. The library makes them itself the first time it is
// prepared on a machine, and again whenever its files or its index are missing, damaged or of
// another version. Main thread; the making runs on a worker.
class SoundLibrary : public QObject {
  Q_OBJECT
  Q_PROPERTY(int stateKind READ stateKind NOTIFY stateChanged)
 public:
  enum class State { preparing, ready, failed };

  // One ready starter sound.
  struct Sound {
    StarterSound starter;
    QString file;              // the imported audio file
    std::int64_t frames = 0;   // at 48 kHz
    std::vector<double> bars;  // 36 values from 0.04 to 1, all 0 when silent, empty without peaks
    friend bool operator==(const Sound&, const Sound&) = default;
  };

  static constexpr int indexVersion = 2;
  static constexpr int barCount = 36;

  explicit SoundLibrary(QString folder, QObject* parent = nullptr);

  const QString& folder() const { return folder_; }
  State state() const { return state_; }
  int stateKind() const { return int(state_); }
  // One per starter sound in starter order while ready; empty otherwise.
  const QList<Sound>& sounds() const { return sounds_; }
  // The ready sound of a starter, if any.
  std::optional<Sound> sound(StarterSound starter) const;

  // Starts the one preparation run when none has started and waits for its end; afterwards the
  // state is ready or failed. A failed run is not tried again while the program runs.
  QCoro::Task<> prepare();

  // Checks the library under `support`, remakes it when needed, and gives its sounds; nothing on
  // any failure. Runs on any thread.
  static std::optional<QList<Sound>> make(const QString& support);
  // The bar summary of a peaks file.
  static std::vector<double> bars(const QString& peaksFile);

 Q_SIGNALS:
  void stateChanged();

 private:
  void publish(const std::optional<QList<Sound>>& made);

  QString folder_;
  State state_ = State::preparing;
  QList<Sound> sounds_;
  std::optional<QFuture<std::optional<QList<Sound>>>> preparing_;
};

}  // namespace Corvane
