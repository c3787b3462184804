/* Peaks files: one (minimum, maximum) pair per 256 frames, magic "CVPK". */
#ifndef CV_PEAKS_H
#define CV_PEAKS_H

#include "cv_core.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CV_PEAKS_FRAMES_PER_BLOCK 256

/* A snapshot of a peaks file, owned by the caller until cv_peaks_close; immutable, so
 * any number of threads may read it at once. */
typedef struct cv_peaks cv_peaks;

/* Reads the whole file into memory. Null with CV_ERR_IO when it cannot be opened and
 * CV_ERR_FORMAT when it is shorter than 16 bytes or lacks the magic. The block count
 * goes to *blocks when not null. */
cv_peaks* cv_peaks_open(const char* path, int64_t* blocks, cv_status* status);
/* Fills count (minimum, maximum) pairs into out (2 * count floats); value i covers
 * blocks first + per * i up to first + per * (i + 1) - 1. Values outside the file are
 * (0, 0). Safe on several threads at once. */
void cv_peaks_read(const cv_peaks* peaks, int64_t first, int64_t per, uint32_t count, float* out);
void cv_peaks_close(cv_peaks* peaks);

#ifdef __cplusplus
}
#endif

#endif
