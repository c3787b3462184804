/*
 * Loads the FFmpeg module on the first call and hands out its function table, ending the process
 * when that fails.
 */
#include "FfmpegFunctions.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace cv::ffmpeg {

const Functions& functions() {
  // The static initialiser runs once even with concurrent callers, and the module is never closed,
  // so the table stays valid.
  static const Functions* const loaded = [] {
    void* module = dlopen(kModuleFile, RTLD_NOW | RTLD_LOCAL);
    auto* answer = module ? reinterpret_cast<ModuleFunction*>(dlsym(module, kModuleFunction)) : nullptr;
    const Functions* table = answer ? answer() : nullptr;
    if (table == nullptr) {
      std::fprintf(stderr, "FFmpeg could not be loaded: %s\n", module ? "the FFmpeg module lacks its function" : dlerror());
      std::abort();
    }
    table->av_log_set_level(AV_LOG_ERROR);
    return table;
  }();
  return *loaded;
}

}  // namespace cv::ffmpeg
