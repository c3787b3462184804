/* Voice isolation: a take (48 kHz float CAF, mono or stereo) into a mono take of the same
 * length that holds only the voice, lined up sample for sample with the take. */
#ifndef CV_ISOLATE_H
#define CV_ISOLATE_H

#include <stdbool.h>

#include "cv_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A job owned by the caller from cv_isolate_begin until cv_isolate_end; one thread at a time. */
typedef struct cv_isolate cv_isolate;

/* CV_ERR_FORMAT for a missing or foreign take, CV_ERR_DEVICE when the isolator cannot be
 * set up, CV_ERR_IO when reading the take or creating the output fails. */
cv_isolate* cv_isolate_begin(const char* take_path, const char* output_path, int64_t* out_frames,
                             cv_status* out_status);
/* Works through about `frames` frames: CV_MORE while more remains, CV_OK when complete.
 * out_done runs from 0 to the take's frames and never decreases. */
cv_status cv_isolate_step(cv_isolate* job, uint32_t frames, int64_t* out_done);
/* Frees the job. keep after completion keeps the output (CV_ERR_IO if it cannot be
 * finished); keep before completion deletes it and gives CV_ERR_STATE; no keep deletes it. */
cv_status cv_isolate_end(cv_isolate* job, bool keep);

#ifdef __cplusplus
}
#endif

#endif
