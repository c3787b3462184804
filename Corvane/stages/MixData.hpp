#pragma once

#include <QObject>
#include <memory>
#include <optional>

namespace Corvane {

class OpenEpisode;

// The mix stage's model over the open episode: the loudness target the episode is finished to,
// and finishing it to another. The mix screen's meters and chain come with the mix stage.
class MixData : public QObject {
  Q_OBJECT
 public:
  explicit MixData(std::shared_ptr<OpenEpisode> episode, QObject* parent = nullptr);
  ~MixData() override;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  // The target in hundredths of LUFS (-1600 is -16 LUFS); none when the episode is not
  // finished to a loudness.
  std::optional<int> target() const;
  // Finishes the episode to the target as one undo step; nothing when it already is.
  void finish(int target);

 private:
  std::shared_ptr<OpenEpisode> episode_;
};

}  // namespace Corvane
