/* The studio voice chain: one take into its processed mono "studio sound", with the
 * loudness of the take before and of the result after. */
#ifndef CV_STUDIO_H
#define CV_STUDIO_H

#include <stdbool.h>

#include "cv_core.h"
#include "cv_loudness.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A job owned by the caller from cv_studio_begin until cv_studio_end; one thread at a time. */
typedef struct cv_studio cv_studio;

/* Amounts 0 to 1000 nominal (0 or less turns a step off); speech in hundredths of a dB. */
typedef struct cv_voice_steps {
  int32_t clean, room, breaths, tone, deess, level, compress, speech;
} cv_voice_steps;

/* isolated_path: the voice-isolated take, needed when clean >= 1 (may be null otherwise). */
cv_studio* cv_studio_begin(const char* take_path, const char* isolated_path, const cv_voice_steps* steps,
                           const char* output_path, int64_t* out_frames, cv_status* out_status);
/* Done frames run from 0 to frames (analysis) and on to 2 x frames (output). */
cv_status cv_studio_step(cv_studio* job, uint32_t frames, int64_t* out_done);
cv_status cv_studio_end(cv_studio* job, bool keep, cv_loudness* before, cv_loudness* after);

#ifdef __cplusplus
}
#endif

#endif
