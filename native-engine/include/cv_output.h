/* The output engine: plays arrangements through the default output (PipeWire), or,
 * as a fake engine without a device, cycle by cycle for tests and automation. */
#ifndef CV_OUTPUT_H
#define CV_OUTPUT_H

#include "cv_core.h"
#include "cv_render.h"
#include "cv_sources.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Owned by the caller from cv_engine_create to cv_engine_destroy; the source set must
 * outlive it. Its functions are called from one application thread at a time (the main
 * thread); cv_engine_read_state may run on any thread beside them. */
typedef struct cv_engine cv_engine;

/* A snapshot of playback. */
typedef struct cv_engine_state {
  int64_t position;                /* timeline frame the device plays next after the last cycle */
  uint64_t position_host;          /* host time at which that frame sounds */
  double output_rate;              /* sample rate of the output device */
  uint8_t playing;                 /* sounding (fade-outs included) or playback wanted */
  uint8_t ready;                   /* 4096 frames ahead and no change in flight */
  uint8_t auditioning;             /* an audition plays or fades out */
  uint32_t cycle_frames;           /* frames in the last render cycle */
  uint64_t underruns;              /* cycles in which a ring ran dry */
  uint64_t takeovers;              /* changes that took effect */
  uint64_t read_errors;            /* failed reads of the mixer thread */
  uint64_t play_requested_host;    /* host time of the last play request */
  uint64_t play_sounded_host;      /* host time of the cycle in which the last fade-in began */
  uint64_t play_cycle_before_host; /* host time of the cycle before that one */
  uint64_t change_requested_host;  /* submit time of the last change that took effect */
  uint64_t change_heard_host;      /* host time of the cycle in which it took effect */
  float peak_left;                 /* largest absolute sample since the previous read */
  float peak_right;
} cv_engine_state;

/* Called on the engine's mixer thread when something the application shows changed;
 * at most once per cv_engine_read_state. Hand it over to your own main loop. */
typedef void (*cv_wake_fn)(void* context);

/* Plays through the default output; null with CV_ERR_DEVICE when no audio server or
 * device can be used. */
cv_engine* cv_engine_create(cv_sources* sources, cv_status* status);
void cv_engine_destroy(cv_engine* engine);

void cv_engine_set_wake(cv_engine* engine, cv_wake_fn wake, void* context);
/* The engine copies the arrangement during the call. */
void cv_engine_submit(cv_engine* engine, const cv_arrangement* arrangement);
/* The slot is closed once no arrangement or audition uses it any more. */
void cv_engine_release(cv_engine* engine, uint32_t slot);
void cv_engine_seek(cv_engine* engine, int64_t frame);
void cv_engine_play(cv_engine* engine);
void cv_engine_pause(cv_engine* engine);
void cv_engine_audition(cv_engine* engine, uint32_t slot, int64_t from, float gain);
void cv_engine_audition_stop(cv_engine* engine);
void cv_engine_read_state(cv_engine* engine, cv_engine_state* state);

#ifdef __cplusplus
}
#endif

#endif
