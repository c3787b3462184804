#pragma once

// PipeWire for its callers (the engine's output and capture streams, device list and watch, input
// rig), loaded on the first call rather than as a program starts: a start that plays and records
// nothing opens no stream. Include this in place of PipeWire's headers (it includes them) and call
// PipeWire's functions by their names, as ever: each name below reaches the function through the
// table the PipeWire module answers, from the headers' own macros too. Every caller's first call
// is pw_init (pipewire_init_once), on the thread that sets it up, so the module is loaded before
// any stream or filter's process callback, on PipeWire's real-time thread, calls into the table.
// No PipeWire header may be included after this one.

#include "PipeWireFunctions.hpp"

#define pw_context_connect (*::cv::pipewire::functions().pw_context_connect)
#define pw_context_destroy (*::cv::pipewire::functions().pw_context_destroy)
#define pw_context_new (*::cv::pipewire::functions().pw_context_new)
#define pw_core_disconnect (*::cv::pipewire::functions().pw_core_disconnect)
#define pw_filter_add_listener (*::cv::pipewire::functions().pw_filter_add_listener)
#define pw_filter_add_port (*::cv::pipewire::functions().pw_filter_add_port)
#define pw_filter_connect (*::cv::pipewire::functions().pw_filter_connect)
#define pw_filter_destroy (*::cv::pipewire::functions().pw_filter_destroy)
#define pw_filter_get_dsp_buffer (*::cv::pipewire::functions().pw_filter_get_dsp_buffer)
#define pw_filter_get_node_id (*::cv::pipewire::functions().pw_filter_get_node_id)
#define pw_filter_new (*::cv::pipewire::functions().pw_filter_new)
#define pw_init (*::cv::pipewire::functions().pw_init)
#define pw_properties_free (*::cv::pipewire::functions().pw_properties_free)
#define pw_properties_new (*::cv::pipewire::functions().pw_properties_new)
#define pw_properties_set (*::cv::pipewire::functions().pw_properties_set)
#define pw_proxy_add_object_listener (*::cv::pipewire::functions().pw_proxy_add_object_listener)
#define pw_proxy_destroy (*::cv::pipewire::functions().pw_proxy_destroy)
#define pw_stream_add_listener (*::cv::pipewire::functions().pw_stream_add_listener)
#define pw_stream_connect (*::cv::pipewire::functions().pw_stream_connect)
#define pw_stream_dequeue_buffer (*::cv::pipewire::functions().pw_stream_dequeue_buffer)
#define pw_stream_destroy (*::cv::pipewire::functions().pw_stream_destroy)
#define pw_stream_disconnect (*::cv::pipewire::functions().pw_stream_disconnect)
#define pw_stream_get_time_n (*::cv::pipewire::functions().pw_stream_get_time_n)
#define pw_stream_new (*::cv::pipewire::functions().pw_stream_new)
#define pw_stream_queue_buffer (*::cv::pipewire::functions().pw_stream_queue_buffer)
#define pw_thread_loop_destroy (*::cv::pipewire::functions().pw_thread_loop_destroy)
#define pw_thread_loop_get_loop (*::cv::pipewire::functions().pw_thread_loop_get_loop)
#define pw_thread_loop_lock (*::cv::pipewire::functions().pw_thread_loop_lock)
#define pw_thread_loop_new (*::cv::pipewire::functions().pw_thread_loop_new)
#define pw_thread_loop_signal (*::cv::pipewire::functions().pw_thread_loop_signal)
#define pw_thread_loop_start (*::cv::pipewire::functions().pw_thread_loop_start)
#define pw_thread_loop_stop (*::cv::pipewire::functions().pw_thread_loop_stop)
#define pw_thread_loop_timed_wait_full (*::cv::pipewire::functions().pw_thread_loop_timed_wait_full)
#define pw_thread_loop_unlock (*::cv::pipewire::functions().pw_thread_loop_unlock)
