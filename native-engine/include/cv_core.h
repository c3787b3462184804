/* Corvane audio engine: conventions shared by every area of the flat interface.
 *
 * - Every engine object is an opaque handle made by a function ending in _create
 *   (or _open, or _begin for a long job) and freed by the matching _destroy
 *   (_close, _end). Passing a null handle to a destroy function does nothing.
 * - A create function that can fail for a reason other than memory returns null on
 *   failure and, when the caller passes a non-null status pointer, stores the
 *   cv_status of the failure there (and CV_OK on success).
 * - Every other function that can fail returns a cv_status; query functions on a
 *   slot or index that does not exist return 0.
 * - Time is a signed 64-bit count of frames at 48,000 frames per second; frame counts
 *   handed over in one call are unsigned 32-bit; samples are 32-bit float, interleaved
 *   frame by frame; mixes and playback are stereo; gains are linear floats.
 * - Functions called on a real-time audio thread never lock, wait, allocate, free or
 *   touch the file system.
 */
#ifndef CV_CORE_H
#define CV_CORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t cv_status;

enum {
  CV_OK = 0,              /* success */
  CV_MORE = 1,            /* success, and a step function has more to do */
  CV_ERR_IO = -1,         /* a file could not be opened, read or written */
  CV_ERR_FORMAT = -2,     /* data in a format the engine does not accept */
  CV_ERR_DEVICE = -3,     /* an audio device could not be opened, configured or started */
  CV_ERR_ARGUMENT = -4,   /* an argument is out of range */
  CV_ERR_STATE = -5,      /* the object is in the wrong state for the call */
  CV_ERR_PERMISSION = -6  /* the system refused access */
};

/* The engine's frame rate: every take and every mix runs at it. */
#define CV_FRAME_RATE 48000

/* Host clock: ticks of the system's monotonic clock. Safe on every thread,
 * real-time audio threads included. */
uint64_t cv_host_now(void);
double cv_host_ticks_per_second(void);

#ifdef __cplusplus
}
#endif

#endif
