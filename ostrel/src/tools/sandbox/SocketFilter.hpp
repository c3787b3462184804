#pragma once
// The seccomp filter of a sandboxed command without network: socket() fails with EPERM for every
// family, local ones included, so nothing the command runs can reach a socket that a folder
// mount does not hide (abstract Unix sockets, sockets outside /tmp and /run, another session's
// tool socket). socketpair() still works, as pipes do. io_uring_setup() fails too: its socket
// operation would create sockets past the filter.
#include <expected>
#include <system_error>

namespace ostrel::sandbox {

// A descriptor (close-on-exec, at offset 0) holding the compiled filter, for bwrap's --seccomp.
std::expected<int, std::error_code> socketFilter();

}  // namespace ostrel::sandbox
