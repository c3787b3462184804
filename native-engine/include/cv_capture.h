/* Capture: records up to 8 channels of one input into streamed mono CAF takes with
 * peaks, converted to 48 kHz; levels while open. A fake capture produces a
 * deterministic test signal without any device. */
#ifndef CV_CAPTURE_H
#define CV_CAPTURE_H

#include "cv_core.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CV_CAPTURE_MAX_SOURCES 8
/* Changes of the input's stream one take marks; later ones are still followed. */
#define CV_CAPTURE_MAX_CHANGES 32

typedef int32_t cv_capture_phase;
enum {
  CV_CAPTURE_IDLE = 0,     /* no take; the device may run for levels */
  CV_CAPTURE_STARTING = 1, /* start requested, not yet handled */
  CV_CAPTURE_RECORDING = 2,
  CV_CAPTURE_STOPPING = 3 /* stop requested, files not yet finished */
};

typedef struct cv_capture_state {
  cv_capture_phase phase;
  cv_status status; /* outcome of the last start or stop handled (0 until then) */
  uint8_t device_lost;
  int64_t frames;       /* frames at 48 kHz in the first source's file */
  int64_t dropped;      /* device cycles lost to a full ring */
  int64_t write_errors; /* failed appends and barriers during the take */
  uint32_t sources;
  float levels[CV_CAPTURE_MAX_SOURCES]; /* peak of the last ~50 ms per source */
  /* Where another program changed the input's stream during the take (its rate, or its
   * clock jumped): the take went on in the new format, and these are the frames of the
   * first source's file at which each change begins, oldest first. Changes less than a
   * quarter second apart are one change, marked where the first begins. */
  uint32_t changes;
  int64_t changed_at[CV_CAPTURE_MAX_CHANGES];
} cv_capture_state;

/* Owned by the caller from cv_capture_create (or cv_capture_create_fake) to
 * cv_capture_destroy, which may wait for the device to stop. Open, start, stop and
 * destroy are called from one thread at a time; cv_capture_read_state from any thread. */
typedef struct cv_capture cv_capture;

/* Captures the given zero-based channels (1 to 8) of the input device with this UID
 * (the PipeWire node name), or of the default input when uid is null.
 * CV_ERR_ARGUMENT for a bad channel list, CV_ERR_DEVICE when no device matches. */
cv_capture* cv_capture_create(const char* uid, const uint32_t* channels, uint32_t count, cv_status* status);
/* Starts the device's input for levels; nothing is written. */
void cv_capture_open(cv_capture* capture);
/* Posts the start of a take: one audio path per source, peaks paths optional (null
 * array or null/empty entries: no peaks file). The outcome shows in the state. */
cv_status cv_capture_start(cv_capture* capture, const char* const* audio_paths, const char* const* peaks_paths);
cv_status cv_capture_stop(cv_capture* capture);
void cv_capture_read_state(const cv_capture* capture, cv_capture_state* state);
/* Stops everything, finishes a take in progress, frees the capture. */
void cv_capture_destroy(cv_capture* capture);

/* Input devices and application streams. */
typedef struct cv_device {
  uint32_t id;
  char name[128];
  char uid[256];
  uint32_t input_channels;
  uint32_t output_channels;
  uint8_t default_input;
  uint8_t bluetooth;
  uint8_t built_in;
  uint32_t transport; /* four-character code: 'bltn', 'usb ', 'blue', 'virt', ... or 0 */
  double rate;
} cv_device;

/* Fills up to capacity records; 0 when the list cannot be read. Any thread. */
uint32_t cv_devices_list(cv_device* out, uint32_t capacity);

/* Other applications' output streams, one record per stream in the server's order. */
typedef struct cv_process {
  char app_id[256];  /* application.id, else application.process.binary, else the node name */
  char name[128];    /* application.name, else the node's description */
  int64_t pid;       /* application.process.id; 0 when the stream does not say */
  uint8_t playing;   /* the stream is running */
} cv_process;

/* Fills up to capacity records; 0 when the list cannot be read. Any thread. */
uint32_t cv_processes_list(cv_process* out, uint32_t capacity);

/* Calls `changed` (on an engine thread) after each change of the device list or of the
 * default input, until destroyed. Null with CV_ERR_DEVICE when no audio server can be
 * reached. Owned by the caller until cv_device_watch_destroy, which returns once no call
 * of `changed` runs any more; any thread. */
typedef struct cv_device_watch cv_device_watch;
typedef void (*cv_device_changed_fn)(void* context);
cv_device_watch* cv_device_watch_create(cv_device_changed_fn changed, void* context, cv_status* status);
void cv_device_watch_destroy(cv_device_watch* watch);

/* An input rig: a private virtual source node named `uid` ("Corvane sources") whose
 * channels are, in order, every input channel of each member device (node names, in
 * member order) and then one channel per application, each mixing down every output
 * port of the output streams whose node or application name is in that application's
 * list. It exists while the handle lives. CV_ERR_ARGUMENT for empty lists,
 * CV_ERR_DEVICE when a member, an application or the audio server cannot be found.
 * Owned by the caller until cv_rig_destroy; one thread at a time. */
typedef struct cv_rig cv_rig;
cv_rig* cv_rig_create(const char* uid, const char* const* members, uint32_t member_count,
                      const char* const* const* apps, const uint32_t* app_name_counts, uint32_t app_count,
                      cv_status* status);
/* The rig node's input channels as the server reports them; 0 when unknown. */
uint32_t cv_rig_channels(const cv_rig* rig);
void cv_rig_destroy(cv_rig* rig);

#ifdef __cplusplus
}
#endif

#endif
