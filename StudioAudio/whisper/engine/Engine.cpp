// The C interface of cvw_whisper.h, served by the build of the engine that suits this processor:
// the first call loads it (dlopen through the program's library path) and every call goes to it.
#include "EngineLevel.hpp"
#include "cvw_whisper.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

// The functions of one loaded build, as pointers. Their types must match the declarations in
// cvw_whisper.h: dlsym returns an untyped address, and a mismatch would show neither at compile
// time nor when loading.
struct Engine {
  const char* (*version)();
  const char* (*statusText)(int);
  int (*modelOpen)(const char*, const char*, cvw_model**);
  void (*modelClose)(cvw_model*);
  int (*modelMultilingual)(const cvw_model*);
  int (*languageKnown)(const char*);
  int (*transcribe)(cvw_model*, const float*, size_t, const cvw_options*, cvw_result**);
  size_t (*resultWords)(const cvw_result*);
  const char* (*resultWord)(const cvw_result*, size_t, double*, double*);
  void (*resultFree)(cvw_result*);
  size_t (*quantize)(const float*, size_t, void*);
};

// F is deduced from the member passed in, so the address is cast to that member's own type. A name
// the library lacks gives null and false.
template <class F>
bool bind(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

// Stops at the first missing name and may leave the table partly filled. That stays unseen,
// because engine() hands out the table only after this returns true.
bool bindAll(void* library, Engine& e) {
  return bind(library, "cvw_version", e.version) && bind(library, "cvw_status_text", e.statusText) &&
         bind(library, "cvw_model_open", e.modelOpen) && bind(library, "cvw_model_close", e.modelClose) &&
         bind(library, "cvw_model_multilingual", e.modelMultilingual) &&
         bind(library, "cvw_language_known", e.languageKnown) && bind(library, "cvw_transcribe", e.transcribe) &&
         bind(library, "cvw_result_words", e.resultWords) && bind(library, "cvw_result_word", e.resultWord) &&
         bind(library, "cvw_result_free", e.resultFree) && bind(library, "cvw_quantize_q8_0", e.quantize);
}

// The level of the build loaded, as the loader found it.
std::string loadedLevel = "none";

// The loaded engine, or null where no build of it could be loaded (said once on stderr: the
// installation is incomplete, which no caller can mend).
const Engine* engine() {
  static Engine loaded{};
  static const Engine* found = nullptr;
  static std::once_flag once;
  // Runs once for the whole process, and other threads calling at the same time wait for it. A
  // failure also counts as done: found stays null and loading is not tried again.
  std::call_once(once, [] {
    using StudioAudio::EngineLevel;
    auto levels = EngineLevel::heldTo(std::getenv("CORVANE_WHISPER_LEVEL"));
    // An unknown level in the environment is reported but not fatal. heldTo(nullptr) returns the
    // full list and no error, so levels can be dereferenced below.
    if (!levels) {
      std::fprintf(stderr, "%s: the widest level this processor runs is used\n", levels.error().c_str());
      levels = EngineLevel::heldTo(nullptr);
    }
    // Stands as the message if the loop has no candidate to try; otherwise the last failure
    // replaces it.
    std::string problem = "no build of it suits this processor";
    for (const std::string& level : EngineLevel::candidates(EngineLevel::runsHere, *levels)) {
      const std::string file = EngineLevel::fileName(level);
      // RTLD_NOW makes a build with unresolved functions fail here, where the next can be tried,
      // not in a later call. RTLD_LOCAL keeps its cvw_ names apart from the functions of the same
      // names defined below.
      void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!library) {
        problem = dlerror();
        continue;
      }
      if (bindAll(library, loaded)) {
        // The library is left open from here on, since the pointers in the table are valid only
        // while it stays loaded.
        found = &loaded;
        loadedLevel = level;
        return;
      }
      problem = file + " lacks the engine's functions";
      dlclose(library);
    }
    std::fprintf(stderr, "The Whisper engine could not be loaded: %s\n", problem.c_str());
  });
  return found;
}

}  // namespace

extern "C" {

const char* cvw_version(void) {
  const Engine* e = engine();
  return e ? e->version() : "whisper.cpp (not installed)";
}

const char* cvw_engine_level(void) {
  // Called for its effect: loadedLevel is set while loading, and without this an early caller
  // would read "none". The string does not change afterwards, so the returned pointer stays valid.
  engine();
  return loadedLevel.c_str();
}

const char* cvw_status_text(int status) {
  const Engine* e = engine();
  return e ? e->statusText(status) : "load";
}

int cvw_model_open(const char* path, const char* kind, cvw_model** model) {
  // Cleared before the engine is looked up, so the caller gets a null model even when the result
  // is CVW_LOAD.
  if (model) *model = nullptr;
  const Engine* e = engine();
  return e ? e->modelOpen(path, kind, model) : CVW_LOAD;
}

void cvw_model_close(cvw_model* model) {
  // A null model is ignored, though the call still loads the engine if nothing has done so yet.
  if (const Engine* e = engine(); e && model) e->modelClose(model);
}

int cvw_model_multilingual(const cvw_model* model) {
  const Engine* e = engine();
  return e ? e->modelMultilingual(model) : 0;
}

int cvw_language_known(const char* code) {
  const Engine* e = engine();
  return e ? e->languageKnown(code) : 0;
}

int cvw_transcribe(cvw_model* model, const float* samples, size_t count, const cvw_options* options,
                   cvw_result** result) {
  if (result) *result = nullptr;
  const Engine* e = engine();
  return e ? e->transcribe(model, samples, count, options, result) : CVW_LOAD;
}

size_t cvw_result_words(const cvw_result* result) {
  const Engine* e = engine();
  // Without an engine the count is 0, so a loop over the words ends before it asks for one.
  return e ? e->resultWords(result) : 0;
}

const char* cvw_result_word(const cvw_result* result, size_t index, double* start, double* end) {
  const Engine* e = engine();
  return e ? e->resultWord(result, index, start, end) : nullptr;
}

void cvw_result_free(cvw_result* result) {
  if (const Engine* e = engine(); e && result) e->resultFree(result);
}

size_t cvw_quantize_q8_0(const float* values, size_t count, void* out) {
  const Engine* e = engine();
  // Without an engine the result is 0 and out is left untouched.
  return e ? e->quantize(values, count, out) : 0;
}

}  // extern "C"
