/* Audio files: the decoder and import of outside files, and the delivery-file writers. */
#ifndef CV_FILES_H
#define CV_FILES_H

#include <stdbool.h>

#include "cv_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Decoder: any local audio file (or the audio of a movie) as interleaved float frames
 * at 48 kHz, one or two channels (the file's first two). Only plain audio and movie
 * containers on the local file system are opened. */
/* Owned by the caller until cv_decoder_close; one thread at a time. */
typedef struct cv_decoder cv_decoder;

/* speed > 0: the file is resampled to 48000 / speed and taken as 48 kHz (pitch follows).
 * Missing file: CV_ERR_IO; anything that cannot be decoded: CV_ERR_FORMAT. */
cv_decoder* cv_decoder_open(const char* path, double speed, uint32_t* out_channels, uint64_t* out_frames,
                            cv_status* out_status);
/* Frames decoded into samples (frames x channels floats); 0 at the end, -1 on failure. */
int64_t cv_decoder_read(cv_decoder* decoder, float* samples, uint32_t frames);
void cv_decoder_close(cv_decoder* decoder);
/* NaN and infinite samples of the file are decoded as 0; how many were, so far. */
uint64_t cv_decoder_replaced(const cv_decoder* decoder);

/* Import: the decoder chained to a streamed take writer and its peaks file. */
/* Owned by the caller until cv_import_end; one thread at a time. */
typedef struct cv_import cv_import;

cv_import* cv_import_begin(const char* source_path, const char* audio_path, const char* peaks_path, double speed,
                           uint32_t* out_channels, int64_t* out_estimated_frames, cv_status* out_status);
/* 1 while frames were appended, 0 at the end of the source, CV_ERR_FORMAT when decoding
 * failed, CV_ERR_IO when writing failed. out_done: frames appended so far. */
cv_status cv_import_step(cv_import* import, uint32_t frames, int64_t* out_done);
/* The samples of the source that were NaN or infinite and became 0, so far. */
uint64_t cv_import_replaced(const cv_import* import);
/* Finishes the files, or removes both unless keep. The handle is freed in every case. */
cv_status cv_import_end(cv_import* import, bool keep, int64_t* out_frames);

/* Delivery-file writers, owned by the caller until cv_writer_close; one thread at a time. */
typedef struct cv_writer cv_writer;

enum { CV_WRITER_WAV = 0, CV_WRITER_M4A = 1, CV_WRITER_MP3 = 2, CV_WRITER_RF64 = 3 };

/* channels: 0 is taken as 1, above 2 as 2. bit_rate in bits per second (M4A, MP3).
 * CV_ERR_IO when the file cannot be created at path (a missing or read-only folder), for every kind;
 * CV_ERR_FORMAT when the encoder refuses the settings, CV_ERR_ARGUMENT for an unknown kind. */
cv_writer* cv_writer_open(const char* path, int32_t kind, uint32_t channels, uint32_t bit_rate, cv_status* out_status);
cv_status cv_writer_write(cv_writer* writer, const float* samples, uint32_t frames);
/* WAV and RF64: the samples of the last successful write as the file holds them, read back
 * as a decoder gives them (each 24-bit value over 2^23), interleaved: *out_count floats
 * (frames x channels). NULL and 0 for the other kinds and before a write. Valid until the
 * next call on the writer. */
const float* cv_writer_written(const cv_writer* writer, uint64_t* out_count);
/* Finishes the file; the handle is freed in every case. */
cv_status cv_writer_close(cv_writer* writer);

#ifdef __cplusplus
}
#endif

#endif
