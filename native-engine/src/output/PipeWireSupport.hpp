#pragma once

#include <chrono>
#include <functional>

struct pw_thread_loop;

namespace cv {

// pw_init once per process, from whichever thread first needs PipeWire.
void pipewire_init_once();

// With the loop's lock held: waits in short slices, on the loop's signal, until `done` holds
// or `limit` has passed. Returns whether `done` holds. Never waits without a bound.
bool wait_on_loop(pw_thread_loop* loop, std::chrono::milliseconds limit, const std::function<bool()>& done);

}  // namespace cv
