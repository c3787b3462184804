/* Room meter: reads the room tone and the speech of a sound check (mono, 48 kHz). */
#ifndef CV_ROOM_H
#define CV_ROOM_H

#include "cv_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Owned by the caller until cv_room_destroy; one thread at a time. */
typedef struct cv_room cv_room;

typedef struct cv_room_reading {
  double noise;      /* median 100-ms level of the room tone, dBFS; -inf without room tone */
  int32_t hum;       /* 0, 50 or 60 */
  double hum_level;  /* dB on the scale of noise; -inf without hum */
  double voice;      /* integrated loudness of the speech, LUFS */
  double voice_peak; /* sample peak of the speech, dBFS */
  double spoken;     /* seconds of speech at speech level */
  double echo;       /* decay time in seconds; 0 when it cannot be estimated */
} cv_room_reading;

cv_room* cv_room_create(void);
void cv_room_quiet(cv_room* room, const float* samples, uint32_t count);
void cv_room_voice(cv_room* room, const float* samples, uint32_t count);
void cv_room_result(const cv_room* room, cv_room_reading* out);
void cv_room_destroy(cv_room* room);

#ifdef __cplusplus
}
#endif

#endif
