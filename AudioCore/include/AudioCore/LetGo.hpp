#pragma once
// The one serial queue, "Corvane inputs let go", on which captures and input rigs are
// torn down in the order they were released, so the main thread never waits for a
// device to stop or a take to be finished.
#include <functional>

namespace AudioCore::LetGo {

void post(std::function<void()> work);
// Returns once everything posted before the call has run.
void drain();

}  // namespace AudioCore::LetGo
