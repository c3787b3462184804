#pragma once
#include <cerrno>
#include <system_error>

namespace ostrel {

// The error the last failed system call left in errno.
inline std::error_code lastError() { return {errno, std::system_category()}; }

}  // namespace ostrel
