#pragma once

#include <cstdio>
#include <cstdlib>

// The programs' modules: shared objects of their own (such as "libcorvane-cutout.so"), each loaded
// by name through the programs' run path (the build's modules folder, the installation's private
// library folder) with the libraries it links, on the first call for its work, so that a start of
// a program loads none of them. A module once loaded stays loaded.
namespace cv::module {

// The function `function` of the module `file`, or null where the module or the function is
// missing, which `what` (the module's work, "The photo cut-out") says on standard error: the
// installation is incomplete, which no caller can mend. Keep the answer, as in
// `static const auto f = module::function<F>(...)`.
void* find(const char* file, const char* function, const char* what);

template <typename Function>
Function* function(const char* file, const char* name, const char* what) {
  return reinterpret_cast<Function*>(find(file, name, what));
}

// Ends the program with status 1 after `find` said what is missing: no core and no abort, since a
// part of the installation that is not there is the person's to mend, not a fault of the program.
// Output already written is flushed; nothing else runs (other threads may still be at work).
[[noreturn]] inline void missing() {
  std::fputs("Part of the installation is missing: install it again.\n", stderr);
  std::fflush(nullptr);
  std::_Exit(1);
}

// The table of functions that the module's function `name` (a `const Table*()`) answers, for
// callers that cannot go on without it: where it is missing, once said, the program ends
// (`missing`), as it would have at its start had it linked the module's libraries.
template <typename Table>
const Table& table(const char* file, const char* name, const char* what) {
  static const Table* const loaded = [&] {
    const auto answer = function<const Table*()>(file, name, what);
    const Table* found = answer ? answer() : nullptr;
    if (found == nullptr) missing();
    return found;
  }();
  return *loaded;
}

}  // namespace cv::module

// Inside a namespace of the library's own: `Functions`, the table of the functions that LIST names
// (LIST(X) is X(name) for each), its module's `kModuleFile` and `kModuleFunction`, which answers it,
// and `functions()`, the table, the module loaded on the first call (`module::table`).
#define CV_MODULE_TABLE(LIST, file, function)    \
  struct Functions {                             \
    LIST(CV_MODULE_TABLE_MEMBER)                 \
  };                                             \
  inline constexpr const char* kModuleFile = file; \
  inline constexpr const char* kModuleFunction = function; \
  const Functions& functions();
#define CV_MODULE_TABLE_MEMBER(name) decltype(&::name) name;
// In the module, the table's value: `static const Functions table{CV_MODULE_TABLE_ADDRESSES(LIST)};`.
#define CV_MODULE_TABLE_ADDRESSES(LIST) LIST(CV_MODULE_TABLE_ADDRESS)
#define CV_MODULE_TABLE_ADDRESS(name) &::name,
