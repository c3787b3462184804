#pragma once
// Whole-file reading and writing on descriptors that Paths opened beneath the work folder.
#include "tools/files/Paths.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace ostrel::files {

// Opens a plain file for reading beneath the work folder without ever blocking on a pipe;
// anything that is not a plain file fails with notPlainFile().
std::expected<Fd, std::error_code> openPlainForReading(const fs::path& folder, const fs::path& resolved);

// Reads everything from fd.
std::expected<std::string, std::error_code> readAll(int fd);

// Creates or truncates a plain file beneath the work folder and writes content into it.
std::expected<void, std::error_code> writeWhole(const fs::path& folder, const fs::path& resolved,
                                                std::string_view content);

// The error text of a file tool failure: the system's text, or ours for a non-plain file.
std::string errorText(const std::error_code& code);

// Splits at "\n", dropping one "\r" before each line end; a final line end starts no line.
std::vector<std::string_view> splitLines(std::string_view text);

// The error code that stands for "not a plain file".
std::error_code notPlainFile();

}  // namespace ostrel::files
