/* Arrangements, and the offline renderer that mixes them from a source set. */
#ifndef CV_RENDER_H
#define CV_RENDER_H

#include "cv_core.h"
#include "cv_sources.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One stretch of a source slot placed on the timeline. All frames at 48 kHz. */
typedef struct cv_segment {
  uint32_t source;        /* slot to read; a slot that is not open is silence */
  uint32_t track;         /* carried for the application */
  int64_t start;          /* timeline frame of the first frame */
  int64_t length;         /* timeline frames covered */
  int64_t source_start;   /* source frame heard at start (first frame of the loop) */
  int64_t loop_length;    /* >= 1: repeats this many source frames; <= 0: no loop */
  int64_t loop_phase;     /* position inside the loop at the first frame */
  int64_t fade_in;        /* frames at the start inside the fade-in */
  int64_t fade_out;       /* frames at the end inside the fade-out */
  int64_t fade_in_before; /* fade-in frames before the start */
  int64_t fade_in_whole;  /* whole fade-in length; <= 0 means fade_in */
  int64_t fade_out_after; /* fade-out frames after the end */
  int64_t fade_out_whole; /* whole fade-out length; <= 0 means fade_out */
  uint8_t fade_in_curve;  /* 0 linear, 1 equal power */
  uint8_t fade_out_curve; /* 0 linear, 1 equal power */
  float gain;             /* linear gain */
  uint32_t level_first;   /* first level point */
  uint32_t level_count;   /* 0: no level curve */
  uint32_t duck_first;    /* first duck point */
  uint32_t duck_count;    /* 0: no ducking */
} cv_segment;

/* A gain point, its frame counted from the start of the segment that uses it. */
typedef struct cv_point {
  int64_t frame;
  float gain;
} cv_point;

/* An arrangement as the application hands it over; the engine copies the arrays. */
typedef struct cv_arrangement {
  const cv_segment* segments;
  uint32_t segment_count;
  const cv_point* points;
  uint32_t point_count;
  int64_t length; /* where playback ends */
} cv_arrangement;

/* Owned by the caller until cv_renderer_destroy; one thread at a time. */
typedef struct cv_renderer cv_renderer;

/* A renderer with its own copy of the arrangement (null: empty) and its own reader.
 * The source set must outlive it. Fails only when memory runs out. */
cv_renderer* cv_renderer_create(const cv_sources* sources, const cv_arrangement* arrangement);
void cv_renderer_destroy(cv_renderer* renderer);
/* Writes `frames` stereo frames from timeline frame `from`; returns the renderer's
 * total count of read errors since it was made. */
uint32_t cv_renderer_render(cv_renderer* renderer, int64_t from, uint32_t frames, float* out);
/* The same in chunks of min(block, 4096) frames (a block of 0 counts as 1). */
void cv_renderer_render_blocks(cv_renderer* renderer, int64_t from, uint32_t frames, uint32_t block, float* out);

#ifdef __cplusplus
}
#endif

#endif
