#pragma once

#include "Producer/ProducerTools.hpp"

#include <QByteArray>
#include <memory>

namespace Corvane {

class OpenEpisode;

// The studio tools of a research turn on an open episode: set_research, which writes the
// research board as one undo step. Called on the main thread.
struct ResearchTools {
  static Producer::ProducerTools make(std::weak_ptr<OpenEpisode> episode);
  // set_research with the call's JSON arguments.
  static Producer::ProducerToolResult setResearch(OpenEpisode& episode, const QByteArray& arguments);
};

}  // namespace Corvane
