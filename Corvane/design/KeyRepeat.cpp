/*
 * Matches a press against the one release remembered before it.
 */
#include "KeyRepeat.hpp"

namespace Corvane {

bool KeyRepeat::pressRepeats(int key, bool autoRepeat, quint64 timestamp) {
  const bool held = last_ && last_->key == key && timestamp != 0 && last_->timestamp == timestamp;
  // Any press uses up the release, even a press of another key.
  last_.reset();
  return autoRepeat || held;
}

void KeyRepeat::released(int key, bool autoRepeat, quint64 timestamp) {
  if (autoRepeat) return;
  last_ = Release{key, timestamp};
}

}  // namespace Corvane
