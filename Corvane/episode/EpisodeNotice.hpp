#pragma once

#include <QString>

namespace Corvane {

// What the user should be told about the last recovery or save of the open episode.
enum class EpisodeNotice { recordingRecovered, recordingUnreadable, recordingNotAdded, notSaved };

QString message(EpisodeNotice notice);

}  // namespace Corvane
