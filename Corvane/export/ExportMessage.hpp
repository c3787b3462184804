#pragma once

#include "StudioAudio/export/ExportError.hpp"

#include <QString>

namespace Corvane {

// The sentence a user reads for a failed export; the export sheet and the publish stage show it.
QString exportMessage(const StudioAudio::ExportError& error);

}  // namespace Corvane
