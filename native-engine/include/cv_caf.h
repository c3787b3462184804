/* Take files: CAF of 32-bit float samples at 48 kHz, streamed while recording. */
#ifndef CV_CAF_H
#define CV_CAF_H

#include "cv_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Both functions below may run on any thread, but not on one file at once. */

/* Repairs a take whose writer never finished: keeps every whole frame on disk, writes
 * the exact size and rebuilds the peaks file when peaks_path is not null. A missing
 * take is empty. Returns CV_OK (and the frames kept, when frames is not null) or
 * CV_ERR_IO for every failure. */
cv_status cv_take_recover(const char* path, const char* peaks_path, int64_t* frames);

/* Reads a take's header facts without changing it: CV_OK, CV_ERR_IO when the file
 * cannot be opened, CV_ERR_FORMAT when it is not a take this engine reads. Any out
 * pointer may be null. */
cv_status cv_take_info(const char* path, uint32_t* channels, int64_t* frames, int* size_known);

/* A streamed take writer for callers outside the engine (tools): opens a new file (it
 * must not exist; CV_ERR_IO otherwise) and its peaks file when peaks_path is not null.
 * Owned by the caller until cv_take_writer_close; one thread at a time. */
typedef struct cv_take_writer cv_take_writer;
cv_take_writer* cv_take_writer_open(const char* path, const char* peaks_path, uint32_t channels, cv_status* status);
cv_status cv_take_writer_append(cv_take_writer* writer, const float* samples, uint32_t frames);
/* Finishes the take (exact size, full flush) and frees the writer. */
cv_status cv_take_writer_close(cv_take_writer* writer);

#ifdef __cplusplus
}
#endif

#endif
