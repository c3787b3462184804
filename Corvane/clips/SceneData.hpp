#pragma once

#include <QObject>
#include <memory>

namespace Corvane {

class OpenEpisode;

// The scene video's model over the open episode, held by the clips stage's model; its script,
// takes and pictures come with the scene video.
class SceneData : public QObject {
  Q_OBJECT
 public:
  enum class Input { live };

  SceneData(std::shared_ptr<OpenEpisode> episode, Input input, QObject* parent = nullptr)
      : QObject(parent), episode_(std::move(episode)), input_(input) {}

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  Input input() const { return input_; }
  bool playing() const { return playing_; }
  // Stops the scene preview; with nothing playing it only leaves `playing` false.
  void stopPreview() { playing_ = false; }
  // Ends a line recording in progress; nothing while none runs.
  void cancel() {}

 private:
  std::shared_ptr<OpenEpisode> episode_;
  Input input_;
  bool playing_ = false;
};

}  // namespace Corvane
