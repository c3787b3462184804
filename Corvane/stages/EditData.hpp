#pragma once

#include "SoundLibrary.hpp"
#include "TranscriptData.hpp"

#include <QObject>
#include <QPointer>
#include <memory>

namespace Corvane {

class OpenEpisode;

// The edit stage's model over the open episode, with the sound library and its transcript
// editor's model. The timeline and its tools come with the edit stage.
class EditData : public QObject {
  Q_OBJECT
 public:
  EditData(std::shared_ptr<OpenEpisode> episode, SoundLibrary* library, QObject* parent = nullptr);
  ~EditData() override;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  SoundLibrary* library() const { return library_; }
  TranscriptData* transcript() const { return transcript_.get(); }

 private:
  std::shared_ptr<OpenEpisode> episode_;
  QPointer<SoundLibrary> library_;
  std::unique_ptr<TranscriptData> transcript_;
};

}  // namespace Corvane
