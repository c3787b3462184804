/* Source sets: 4096 numbered slots, each holding one take file open for reading. */
#ifndef CV_SOURCES_H
#define CV_SOURCES_H

#include "cv_core.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CV_SOURCE_SLOTS 4096

/* Owned by the caller until cv_sources_destroy, which must come after every renderer,
 * engine, aligner or region search made from it. Opening a slot is for one thread at a
 * time; the queries and the readers built on the set are safe beside it on any thread. */
typedef struct cv_sources cv_sources;

/* Every slot closed. Fails only when memory runs out. */
cv_sources* cv_sources_create(void);
/* Closes every open slot's file and frees the set; null does nothing. */
void cv_sources_destroy(cv_sources* sources);
/* Opens a take (CAF, 32-bit float, 48 kHz, 1 or 2 channels) into a slot:
 * CV_ERR_ARGUMENT for a slot above 4095, CV_ERR_STATE when the slot is open,
 * CV_ERR_IO when the file cannot be opened, CV_ERR_FORMAT for any other file.
 * Safe while other threads read other slots. */
cv_status cv_sources_open(cv_sources* sources, uint32_t slot, const char* path);
/* Frames and channels of an open slot; 0 for a closed slot or one above 4095. */
int64_t cv_sources_frames(const cv_sources* sources, uint32_t slot);
uint32_t cv_sources_channels(const cv_sources* sources, uint32_t slot);

#ifdef __cplusplus
}
#endif

#endif
