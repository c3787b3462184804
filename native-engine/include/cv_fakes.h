/* Fakes and test hooks: an output engine and a capture without any device, driven by
 * the caller or by a thread of their own, and the deterministic test signal. Tests and
 * the automation use them; nothing else needs them. */
#ifndef CV_FAKES_H
#define CV_FAKES_H

#include "cv_capture.h"
#include "cv_core.h"
#include "cv_output.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An engine without a device, driven by cv_engine_fake_cycle; freed by
 * cv_engine_destroy. Never fails. */
cv_engine* cv_engine_create_fake(cv_sources* sources);
/* Output figures, a held mixer (the same thread holds and lets go), and one render cycle
 * with `host` as both the output time stamp and the current time. The cycle is the
 * render callback: call it from one thread at a time, beside the engine's other calls. */
void cv_engine_fake_set_output(cv_engine* engine, uint32_t latency_frames, double rate);
void cv_engine_fake_hold_mixer(cv_engine* engine, int hold);
void cv_engine_fake_cycle(cv_engine* engine, float* out, uint32_t frames, uint64_t host);

/* A capture whose input is a thread of its own producing the test signal in cycles of
 * cycle_frames (at least 16); freed by cv_capture_destroy. CV_ERR_ARGUMENT for a source
 * count outside 1 to 8. */
cv_capture* cv_capture_create_fake(uint32_t cycle_frames, uint32_t sources, cv_status* status);
/* Frames produced by the fake input since the take started; any thread. */
int64_t cv_capture_fake_produced(const cv_capture* capture);
void cv_capture_fake_set_rate(cv_capture* capture, uint32_t rate);
int64_t cv_capture_fake_rate_changed_at(const cv_capture* capture);
void cv_capture_fake_lose_device(cv_capture* capture);
void cv_capture_fake_hold_stop(cv_capture* capture);
void cv_capture_fake_release_stops(void);
/* What the fake input says in place of the test signal: `feed` fills `frames` frames of every
 * source, interleaved (frame j of source k at out[j * sources + k]), that begin at frame `at`
 * of the take. It is called on the fake input's own thread, cycle by cycle in real time, and
 * `context` must stay usable until the capture is destroyed. Set it between takes (null: the
 * test signal again). */
typedef void (*cv_capture_fake_feed_fn)(void* context, float* out, uint32_t frames, uint32_t sources, int64_t at);
void cv_capture_fake_feed(cv_capture* capture, cv_capture_fake_feed_fn feed, void* context);

/* The test signal: sample `frame` of the fake input's first source, and of source i.
 * Pure functions; any thread. */
float cv_fake_signal(int64_t frame);
float cv_fake_source_signal(uint32_t source, int64_t frame);

#ifdef __cplusplus
}
#endif

#endif
