#pragma once

#include <QtGlobal>
#include <optional>

namespace Corvane {

// Tells a held key's repeats from new presses. X11 repeats a held key as a release and a press
// of one time stamp; Qt marks them as auto-repeated only when the press is already queued when
// it reads the release, which on a busy machine it may not be. A press is then a repeat when Qt
// says so, or when it comes at the very time of the same key's release just before it. Events
// without a time stamp (0, as made in code) are told apart by Qt's mark alone.
class KeyRepeat {
 public:
  // Whether this press repeats a key still held.
  bool pressRepeats(int key, bool autoRepeat, quint64 timestamp);
  void released(int key, bool autoRepeat, quint64 timestamp);

 private:
  struct Release {
    int key;
    quint64 timestamp;
  };
  std::optional<Release> last_;
};

}  // namespace Corvane
