#pragma once

#include <QString>

namespace Corvane {

// Why the library folder can't be read or a new package can't be put into it.
enum class LibraryError { folderUnavailable, notWritten };

QString message(LibraryError error);

}  // namespace Corvane
