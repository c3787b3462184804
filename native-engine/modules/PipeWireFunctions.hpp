#pragma once

#include "Module.hpp"

// PipeWire's functions that the programs call, as one table of pointers, filled by the PipeWire
// module (libcorvane-pipewire.so), which links libpipewire, and read by PipeWire's callers through
// PipeWire.hpp. Both sides are built from this one list, so the table's layout is theirs alike.
// SPA's functions, and the methods of PipeWire's objects (pw_core_sync, pw_registry_bind...), are
// the headers' own inline code and need no entry.

#include <pipewire/extensions/metadata.h>
#include <pipewire/filter.h>
#include <pipewire/pipewire.h>

// X(name) for each function called.
#define CV_PIPEWIRE_FUNCTIONS(X) \
  X(pw_context_connect) \
  X(pw_context_destroy) \
  X(pw_context_new) \
  X(pw_core_disconnect) \
  X(pw_filter_add_listener) \
  X(pw_filter_add_port) \
  X(pw_filter_connect) \
  X(pw_filter_destroy) \
  X(pw_filter_get_dsp_buffer) \
  X(pw_filter_get_node_id) \
  X(pw_filter_new) \
  X(pw_init) \
  X(pw_properties_free) \
  X(pw_properties_new) \
  X(pw_properties_set) \
  X(pw_proxy_add_object_listener) \
  X(pw_proxy_destroy) \
  X(pw_stream_add_listener) \
  X(pw_stream_connect) \
  X(pw_stream_dequeue_buffer) \
  X(pw_stream_destroy) \
  X(pw_stream_disconnect) \
  X(pw_stream_get_time_n) \
  X(pw_stream_new) \
  X(pw_stream_queue_buffer) \
  X(pw_thread_loop_destroy) \
  X(pw_thread_loop_get_loop) \
  X(pw_thread_loop_lock) \
  X(pw_thread_loop_new) \
  X(pw_thread_loop_signal) \
  X(pw_thread_loop_start) \
  X(pw_thread_loop_stop) \
  X(pw_thread_loop_timed_wait_full) \
  X(pw_thread_loop_unlock)

namespace cv::pipewire {

CV_MODULE_TABLE(CV_PIPEWIRE_FUNCTIONS, "libcorvane-pipewire.so", "corvane_pipewire_functions")

}  // namespace cv::pipewire
