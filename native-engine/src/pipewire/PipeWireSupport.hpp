#pragma once

#include <chrono>
#include <functional>
#include <string_view>

struct pw_thread_loop;

namespace cv {

// pw_init once per process, from whichever thread first needs PipeWire.
void pipewire_init_once();

// With the loop's lock held: waits in short slices, on the loop's signal, until `done` holds
// or `limit` has passed. Returns whether `done` holds. Never waits without a bound.
bool wait_on_loop(pw_thread_loop* loop, std::chrono::milliseconds limit, const std::function<bool()>& done);

// Whether an output port of a node of this media class carries one of the node's capture
// channels. A source made from a null sink marks its capture ports as monitors, yet they are
// its channels; a sink's monitor ports are not inputs.
inline bool is_capture_port(std::string_view mediaClass, bool monitor) {
  return !monitor || mediaClass.find("Source") != std::string_view::npos;
}

}  // namespace cv
