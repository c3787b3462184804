#include "Tandry/Runtime/SystemLibrary.hpp"

#include <dlfcn.h>

namespace Tandry::Runtime {

SystemLibrary::SystemLibrary(const char* fileName) {
  // Local, so that its symbols never stand in for another library's; bound now, so that a library
  // too old to have a function fails here and not at its first call.
  handle_ = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    failure_ = why ? why : std::string(fileName) + ": cannot be opened";
  }
}

void* SystemLibrary::find(const char* name) {
  if (!handle_) return nullptr;
  ::dlerror();
  void* found = ::dlsym(handle_, name);
  if (!found) {
    const char* why = ::dlerror();
    failure_ = why ? why : std::string(name) + ": not found";
  }
  return found;
}

}  // namespace Tandry::Runtime
