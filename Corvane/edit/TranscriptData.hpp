#pragma once

#include <QObject>

#include "VezuveVor/base/EntityID.hpp"

#include <functional>

namespace Corvane {

// The transcript editor's model inside the edit stage; the editor calls `openClip` with a
// moment to open it on the clips stage. The editor itself comes with transcription.
class TranscriptData : public QObject {
  Q_OBJECT
 public:
  using OpenClip = std::function<void(const VezuveVor::EntityID&)>;

  using QObject::QObject;

  const OpenClip& openClip() const { return openClip_; }
  void setOpenClip(OpenClip open) { openClip_ = std::move(open); }

 private:
  OpenClip openClip_;
};

}  // namespace Corvane
