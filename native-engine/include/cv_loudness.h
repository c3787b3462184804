/* Loudness meter: ITU-R BS.1770-4 loudness of 48 kHz float audio, mono or stereo. */
#ifndef CV_LOUDNESS_H
#define CV_LOUDNESS_H

#include "cv_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Owned by the caller until cv_meter_destroy; one thread at a time. */
typedef struct cv_meter cv_meter;

/* A loudness or peak that does not exist is minus infinity; a range or echo that
 * cannot be computed is 0. */
typedef struct cv_loudness {
  double integrated;  /* LUFS */
  double true_peak;   /* dBTP, 4x oversampled */
  double sample_peak; /* dBFS */
  double range;       /* LU */
  double floor;       /* dB, 5th percentile of the unweighted 50-ms levels */
  double echo;        /* seconds of decay */
  int64_t frames;     /* frames fed so far */
} cv_loudness;

/* 0 or 1 channels make a mono meter, anything above a stereo one. */
cv_meter* cv_meter_create(uint32_t channels);
/* As cv_meter_create, for a reading that needs no true peak, which is most of a meter's work:
 * its true_peak is NaN, everything else as cv_meter_create's. */
cv_meter* cv_meter_create_without_true_peak(uint32_t channels);
void cv_meter_add(cv_meter* meter, const float* samples, uint32_t frames);
/* Reads the meter without changing it; frames may follow. */
void cv_meter_result(const cv_meter* meter, cv_loudness* out);
void cv_meter_destroy(cv_meter* meter);

#ifdef __cplusplus
}
#endif

#endif
