#ifndef CVW_WHISPER_H
#define CVW_WHISPER_H
/* Whisper speech recognition on the CPU: whisper.cpp through the whisper-rs crate.
 *
 * Conventions: every function that can fail returns a status, 0 for success and a negative
 * CVW_ value otherwise, with its result last (an out pointer); cvw_status_text names a status.
 * A model is made by cvw_model_open and destroyed by cvw_model_close; one model may be used by
 * any number of threads at once, each transcription making its own decoding state. A result is
 * made by cvw_transcribe, read by any one thread and destroyed by cvw_result_free. Texts are
 * UTF-8 and owned by the object they come from. Times are seconds from the first sample. */
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  CVW_OK = 0,
  CVW_ARGUMENT = -1,  /* a null pointer, an unknown language or a text that is not UTF-8 */
  CVW_LOAD = -2,      /* the model file could not be read or is not a whisper.cpp model */
  CVW_DECODE = -3,    /* the engine failed on the audio */
  CVW_CANCELLED = -4  /* the caller's stop asked for it */
};

typedef struct cvw_model cvw_model;
typedef struct cvw_result cvw_result;

typedef struct cvw_options {
  const char* language; /* a code ("en", "de", ...); NULL or "auto" finds the language */
  const char* prompt;   /* the text said before, guiding style (punctuation, fillers); may be NULL */
  const char* fillers;  /* the language's filler words ("um uh"), favoured so that they are written; may be NULL */
  int threads;          /* 0: the engine's choice */
  /* The moment (seconds into the audio) after which it holds no voice: no further window of 30 s
   * is read once the words heard come within half a second of it. 0: read to the end. */
  double voice_until;
  /* Asked now and then while the engine works; non-zero stops it (CVW_CANCELLED). May be NULL. */
  int (*stop)(void* context);
  void* stop_context;
  /* The temperature the first decoding of each window samples at, 0 for the likeliest tokens;
   * a window whose text the engine finds too repetitive or too unlikely is decoded again at
   * higher ones (0.2 more each time, up to 1). A hearing of audio heard before that looped is
   * asked at a higher first temperature. */
  float temperature;
} cvw_options;

/* The engine's version text ("whisper.cpp 1.8.3"). */
const char* cvw_version(void);
/* The x86-64 level of the engine's build that was loaded ("x86-64-v4-vnni"), or "none". */
const char* cvw_engine_level(void);
/* A status's name ("cancelled"); an unknown one gives "unknown". */
const char* cvw_status_text(int status);

/* Loads a whisper.cpp model file of a kind ("base.en", "small"; NULL where unknown). Word times
 * come from the model's alignment heads for the kinds whisper.cpp knows them of (tiny to medium,
 * English or multilingual), else from its own guesses. */
int cvw_model_open(const char* path, const char* kind, cvw_model** model);
void cvw_model_close(cvw_model* model);
/* Whether the model hears many languages (else English only). */
int cvw_model_multilingual(const cvw_model* model);
/* Whether the model knows a language code. */
int cvw_language_known(const char* code);

/* Recognises mono 16 kHz samples in one go (the engine cuts them into 30 s windows itself). */
int cvw_transcribe(cvw_model* model, const float* samples, size_t count, const cvw_options* options,
                   cvw_result** result);
/* The words heard, in order: text with its punctuation, start and end. */
size_t cvw_result_words(const cvw_result* result);
const char* cvw_result_word(const cvw_result* result, size_t index, double* start, double* end);
void cvw_result_free(cvw_result* result);

/* Quantizes `count` floats, a multiple of 32, as whisper.cpp keeps a model's matrices in 8 bits
 * (q8_0: blocks of 32, each a float16 scale and 32 signed bytes) into `out`, which has room for
 * count / 32 * 34 bytes. Returns the bytes written; 0 when `count` is not whole blocks. */
size_t cvw_quantize_q8_0(const float* values, size_t count, void* out);

#ifdef __cplusplus
}
#endif
#endif
