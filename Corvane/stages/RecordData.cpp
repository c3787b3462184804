/*
 * Carries the desk, input and state given at construction; only the shown part changes later.
 */
#include "RecordData.hpp"

#include "Desk.hpp"
#include "OpenEpisode.hpp"

namespace Corvane {

RecordData::RecordData(std::shared_ptr<OpenEpisode> episode, Desk* desk, Input input, State state, QObject* parent)
    : QObject(parent), episode_(std::move(episode)), desk_(desk), input_(input), state_(state) {}

RecordData::~RecordData() = default;

void RecordData::show(const VezuveVor::EntityID& part) {
  // Showing the same part again emits nothing.
  if (shown_ == part) return;
  shown_ = part;
  Q_EMIT shownChanged();
}

}  // namespace Corvane
