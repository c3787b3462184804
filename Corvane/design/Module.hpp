#pragma once

namespace Corvane::Module {

// A function of one of the program's modules: a shared object of its own (`file`, such as
// "libcorvane-cutout.so"), loaded by name through the program's run path (the build's modules
// folder, the installation's private library folder) with the libraries it brings, so that a
// start of the program loads none of them. Null where the module or the function is missing,
// which `what` (the module's work, "the photo cut-out") says once on standard error: the
// installation is incomplete, which no caller can mend. A module once loaded stays loaded; keep
// the answer, as in `static const auto f = Module::function<F>(...)`.
void* find(const char* file, const char* function, const char* what);

template <typename Function>
Function* function(const char* file, const char* name, const char* what) {
  return reinterpret_cast<Function*>(find(file, name, what));
}

}  // namespace Corvane::Module
