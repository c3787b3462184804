#pragma once
// The "bridge" command: relays standard input to the turn's socket and the socket to standard
// output, byte for byte, until standard input ends.
#include <expected>
#include <string>
#include <system_error>

namespace ostrel::bridge {

// Success at the end of standard input; the system error of the connection or of a write to
// the socket otherwise. inFd and outFd are the streams to relay (standard input and output).
std::expected<void, std::error_code> bridge(const std::string& socketPath, int inFd = 0, int outFd = 1);

}  // namespace ostrel::bridge
