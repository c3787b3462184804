#pragma once

#include "Desk.hpp"
#include <QObject>

#include "VezuveVor/base/EntityID.hpp"

#include <QPointer>
#include <memory>
#include <optional>

namespace Corvane {

class OpenEpisode;

// The record stage's model over the open episode: where it records from, its state and the plan
// part it shows. The recording itself comes with the record stage.
class RecordData : public QObject {
  Q_OBJECT
 public:
  enum class Input { studio };
  enum class State { ready };

  RecordData(std::shared_ptr<OpenEpisode> episode, Desk* desk, Input input, State state, QObject* parent = nullptr);
  ~RecordData() override;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  Desk* desk() const { return desk_; }
  Input input() const { return input_; }
  State state() const { return state_; }
  // Shows the plan part on the record screen.
  void show(const VezuveVor::EntityID& part);
  const std::optional<VezuveVor::EntityID>& shown() const { return shown_; }

 Q_SIGNALS:
  void shownChanged();

 private:
  std::shared_ptr<OpenEpisode> episode_;
  QPointer<Desk> desk_;
  Input input_;
  State state_;
  std::optional<VezuveVor::EntityID> shown_;
};

}  // namespace Corvane
