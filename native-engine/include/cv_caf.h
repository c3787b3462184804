/* Take files: CAF of 32-bit float samples at 48 kHz, streamed while recording. */
#ifndef CV_CAF_H
#define CV_CAF_H

#include "cv_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Repairs a take whose writer never finished: keeps every whole frame on disk, writes
 * the exact size and rebuilds the peaks file when peaks_path is not null. A missing
 * take is empty. Returns CV_OK (and the frames kept, when frames is not null) or
 * CV_ERR_IO for every failure. */
cv_status cv_take_recover(const char* path, const char* peaks_path, int64_t* frames);

/* Reads a take's header facts without changing it: CV_OK, CV_ERR_IO when the file
 * cannot be opened, CV_ERR_FORMAT when it is not a take this engine reads. Any out
 * pointer may be null. */
cv_status cv_take_info(const char* path, uint32_t* channels, int64_t* frames, int* size_known);

#ifdef __cplusplus
}
#endif

#endif
