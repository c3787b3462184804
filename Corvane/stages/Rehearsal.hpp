#pragma once

#include <QObject>

namespace Corvane {

// The rehearsal coach's state beside a plan: made off, heard live, with no capture and no
// folder of its own. Its phases and readings arrive with the plan stage.
class Rehearsal : public QObject {
  Q_OBJECT
 public:
  enum class Phase { off };
  enum class Input { live };

  explicit Rehearsal(QObject* parent = nullptr) : QObject(parent) {}

  Phase phase() const { return phase_; }
  Input input() const { return input_; }

 private:
  Phase phase_ = Phase::off;
  Input input_ = Input::live;
};

}  // namespace Corvane
