/* Corvane audio engine: the conventions every function of the flat interface keeps.
 *
 * Handles
 * - Every engine object is an opaque handle made by a function ending in _create (or
 *   _open for a file or reader, or _begin for a long job) and freed by exactly one call
 *   of the matching _destroy (_close, _end). Passing a null handle to a destroy, close
 *   or end function does nothing (or returns CV_ERR_ARGUMENT where it returns a status).
 *   cv_capture_open is the one _open that takes an existing handle: it opens the
 *   capture's device for levels.
 * - Beside each handle type its header says who owns it and which threads may call it.
 *   Unless it says otherwise, a handle is used by one thread at a time (any thread),
 *   and handles made from another (a renderer from a source set) need that other to
 *   outlive them.
 * - Long jobs are _begin, _step and _end: a step takes a frame budget and returns
 *   CV_MORE while more remains and CV_OK when done; _end takes keep, frees the job and
 *   removes the output unless keep is true and the job is complete.
 *
 * Arguments and results
 * - Inputs come first, then out-parameters; a cv_status out-parameter is always last.
 *   Out-parameters may be null where the header says so.
 * - A create function that can fail for a reason other than memory returns null on
 *   failure and, when the caller passes a non-null status pointer, stores the
 *   cv_status of the failure there (and CV_OK on success). A create function without a
 *   status fails only when memory runs out.
 * - Every other function that can fail returns a cv_status; query functions on a slot or
 *   index that does not exist return 0.
 * - No C++ exception leaves the engine: a failure inside (in practice memory or threads
 *   running out) comes back as CV_ERR_IO, a null handle or the function's documented
 *   failure value.
 *
 * Units and threads
 * - Time is a signed 64-bit count of frames at 48,000 frames per second; frame counts
 *   handed over in one call are unsigned 32-bit; samples are 32-bit float, interleaved
 *   frame by frame; mixes and playback are stereo; gains are linear floats.
 * - Functions called on a real-time audio thread never lock, wait, allocate, free or
 *   touch the file system.
 * - Fakes and test hooks (engines and captures without a device, the test signal) are
 *   declared apart, in cv_fakes.h.
 */
#ifndef CV_CORE_H
#define CV_CORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t cv_status;

enum {
  CV_OK = 0,             /* success */
  CV_MORE = 1,           /* success, and a step function has more to do */
  CV_ERR_IO = -1,        /* a file could not be opened, read or written */
  CV_ERR_FORMAT = -2,    /* data in a format the engine does not accept */
  CV_ERR_DEVICE = -3,    /* an audio device could not be opened, configured or started */
  CV_ERR_ARGUMENT = -4,  /* an argument is out of range */
  CV_ERR_STATE = -5,     /* the object is in the wrong state for the call */
  CV_ERR_PERMISSION = -6 /* the system refused access */
};

/* The engine's version, "major.minor.patch"; a static text. */
#define CV_VERSION_MAJOR 0
#define CV_VERSION_MINOR 1
#define CV_VERSION_PATCH 0
const char* cv_version(void);

/* A short English text naming a status ("ok", "input or output failure", ...); a static
 * text, also for values outside the list ("unknown status"). Safe on every thread. */
const char* cv_status_text(cv_status status);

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
