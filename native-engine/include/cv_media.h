/* Media probe: what a local audio or movie file holds, read from its container without
 * decoding, under the same rules as the decoder (local files, plain audio and movie
 * containers only). */
#ifndef CV_MEDIA_H
#define CV_MEDIA_H

#include "cv_core.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct cv_media_info {
  uint8_t has_audio;    /* an audio track with a known sample rate */
  uint8_t has_duration; /* seconds is known */
  uint8_t has_picture;  /* a video track with a size that is not attached cover art */
  double seconds;       /* the file's duration (the container's, else the first audio track's) */
  double audio_rate;    /* sample rate of the first audio track, Hz; 0 without one */
  uint32_t tags;        /* metadata items: the container's, then the first audio track's */
} cv_media_info;

/* The file's facts and metadata, owned by the caller until cv_media_close; immutable,
 * so any number of threads may read it at once. */
typedef struct cv_media cv_media;

/* CV_ERR_IO for a missing file, CV_ERR_FORMAT for one that is not a media file the
 * engine opens. */
cv_media* cv_media_open(const char* path, cv_media_info* out_info, cv_status* out_status);
/* Metadata item `index` (below out_info->tags): key and value texts owned by the handle.
 * CV_ERR_ARGUMENT for an index out of range. */
cv_status cv_media_tag(const cv_media* media, uint32_t index, const char** out_key, const char** out_value);
void cv_media_close(cv_media* media);

#ifdef __cplusplus
}
#endif

#endif
