/* True-peak limiter with a fixed look-ahead of 255 frames. */
#ifndef CV_LIMITER_H
#define CV_LIMITER_H

#include "cv_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Owned by the caller until cv_limiter_destroy; one thread at a time. */
typedef struct cv_limiter cv_limiter;

/* channels: 0 or 1 give mono, anything above stereo (linked). gain is applied first;
 * ceiling is the highest true-peak amplitude allowed, linear. */
cv_limiter* cv_limiter_create(uint32_t channels, float gain, float ceiling);
/* Always 255 frames. */
uint32_t cv_limiter_latency(const cv_limiter* limiter);
/* output may be the same buffer as input. */
void cv_limiter_process(cv_limiter* limiter, const float* input, float* output, uint32_t frames);
void cv_limiter_destroy(cv_limiter* limiter);

#ifdef __cplusplus
}
#endif

#endif
