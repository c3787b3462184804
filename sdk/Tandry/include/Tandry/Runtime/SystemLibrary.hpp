#pragma once

#include <string>

#define TANDRY_FUNCTION_SLOT(name) decltype(&::name) name = nullptr;
#define TANDRY_FUNCTION_BIND(name) &&library.bind(table.name, #name)
#define TANDRY_BIND_ALL(Table, LIST) \
  [](::Tandry::Runtime::SystemLibrary& library, Table& table) { return true LIST(TANDRY_FUNCTION_BIND); }

namespace Tandry::Runtime {

// A library of the system opened when the SDK first needs it rather than when the program starts,
// so that a program which never touches the keyring, a security key or the system bus does not map
// and relocate those libraries and all they depend on. The library stays open for the process.
//
// A table of the functions used is a struct of pointers with the functions' own names and types,
// filled by `bind`; a table with one function missing is not used at all. With the functions
// listed as `LIST(X)` = `X(name) X(other) ...`, the table's members are
// `LIST(TANDRY_FUNCTION_SLOT)` and `TANDRY_BIND_ALL(Table, LIST)` is `boundOnce`'s binder.
class SystemLibrary {
 public:
  // Opens the library by its file name (its soname, "libsecret-1.so.0"). `isOpen()` says whether
  // it was found; `failure()` then says why not.
  explicit SystemLibrary(const char* fileName);

  bool isOpen() const { return handle_ != nullptr; }
  // Why the library or the last function bound could not be found; empty while all went well.
  const std::string& failure() const { return failure_; }

  // Points `slot` at the function of that name in the library or a library it depends on; false,
  // with the reason in `failure()`, when there is none.
  template <class Function>
  bool bind(Function*& slot, const char* name) {
    slot = reinterpret_cast<Function*>(find(name));
    return slot != nullptr;
  }

 private:
  void* find(const char* name);

  void* handle_ = nullptr;
  std::string failure_;
};

// The table of one library, bound the first time it is asked for and kept for the process:
// `bindAll(library, table)` binds each of its functions and says whether all were found. Nullptr,
// with why in `failure`, when the library or one of its functions is missing.
template <class Table, class BindAll>
const Table* boundOnce(const char* fileName, BindAll bindAll, std::string* failure) {
  struct Bound {
    Table table;
    bool complete = false;
    std::string failure;
  };
  static const Bound bound = [&] {
    Bound made;
    SystemLibrary library(fileName);
    made.complete = library.isOpen() && bindAll(library, made.table);
    made.failure = library.failure();
    return made;
  }();
  if (failure) *failure = bound.failure;
  return bound.complete ? &bound.table : nullptr;
}

}  // namespace Tandry::Runtime
