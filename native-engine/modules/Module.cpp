/*
 * Opens a shared object by name and looks up one function in it, leaving the object open.
 */
#include "Module.hpp"

#include <dlfcn.h>

#include <cstdio>

namespace cv::module {

void* find(const char* file, const char* function, const char* what) {
  void* module = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  void* found = module ? dlsym(module, function) : nullptr;
  // dlerror is read only where dlopen itself failed.
  if (!found) std::fprintf(stderr, "%s could not be loaded: %s\n", what, module ? "the module lacks its function" : dlerror());
  return found;
}

}  // namespace cv::module
