/* Voice regions: the stretches of a recording where someone speaks. */
#ifndef CV_REGIONS_H
#define CV_REGIONS_H

#include "cv_core.h"
#include "cv_files.h"
#include "cv_sources.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct cv_region {
  int64_t start; /* first frame */
  int64_t end;   /* the frame after the last one */
} cv_region;

/* Any thread (it reads through a reader of its own). The number of regions found in the slot (only the first `capacity`
 * are written to out); 0 for a slot without frames or channels; CV_ERR_IO when a read fails. */
int32_t cv_voice_regions(const cv_sources* sources, uint32_t slot, cv_region* out, uint32_t capacity);

/* The same for a file being decoded (any format the decoder reads), read from where the decoder
 * stands to its end; channels as cv_decoder_open gave them. CV_ERR_IO when decoding fails. */
int32_t cv_voice_regions_decoded(cv_decoder* decoder, uint32_t channels, cv_region* out, uint32_t capacity);

/* The levels voice regions are drawn from, for a recording read a little at a time (a take
 * while it grows): the level in dBFS of each block of 480 mono frames, `count / 480` values (a
 * last part block is not measured: hand over whole blocks). Any thread. */
void cv_voice_levels(const float* samples, int64_t count, float* levels);
/* The voice regions of a recording of `frames` frames from all its block levels, as
 * cv_voice_regions finds them. */
int32_t cv_voice_regions_of_levels(const float* levels, uint32_t count, int64_t frames, cv_region* out,
                                   uint32_t capacity);

#ifdef __cplusplus
}
#endif

#endif
