/* Aligner: offset and speed between two recordings of the same conversation. */
#ifndef CV_ALIGN_H
#define CV_ALIGN_H

#include <stdbool.h>

#include "cv_core.h"
#include "cv_sources.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Owned by the caller until cv_aligner_destroy; one thread at a time. */
typedef struct cv_aligner cv_aligner;

/* A position t (frames) of the first recording is offset + speed × t in the second. */
typedef struct cv_alignment {
  double offset;  /* frames at 48 kHz */
  double speed;   /* frames of the second per frame of the first */
  int32_t agreed; /* fine measurements on the final line */
  bool found;
} cv_alignment;

/* The set is read, not owned: keep it open for the aligner's lifetime. */
cv_aligner* cv_aligner_create(const cv_sources* sources);
void cv_aligner_destroy(cv_aligner* aligner);
/* Computes and stores the slot's onset envelope: CV_ERR_ARGUMENT for a slot without
 * frames or channels, CV_ERR_IO when a read fails. */
cv_status cv_aligner_add(cv_aligner* aligner, uint32_t slot);
/* CV_OK with out->found telling whether an alignment was established; CV_ERR_ARGUMENT
 * when a slot was not added, CV_ERR_IO when a read fails. */
cv_status cv_aligner_pair(cv_aligner* aligner, uint32_t a, uint32_t b, cv_alignment* out);

#ifdef __cplusplus
}
#endif

#endif
