#pragma once
// Positioned reads and writes repeated until complete, and the syncs the engine's files use.
#include <sys/types.h>

#include <cstddef>

namespace cv {

// Writes all of `size` bytes at `offset`; EINTR is retried, any other error or a
// zero-byte write is a failure.
bool pwrite_all(int fd, const void* data, std::size_t size, off_t offset);
// Reads all of `size` bytes at `offset` under the same rule; a short file is a failure.
bool pread_all(int fd, void* data, std::size_t size, off_t offset);
// Orders written data before later writes without the cost of a full flush
// (fdatasync, the nearest Linux form); falls back to fsync.
bool barrier_sync(int fd);
// Forces the file's data and metadata to the disk.
bool full_sync(int fd);
// Reserves disk space without changing the file's length; refusal is reported as false
// and callers ignore it.
bool reserve_space(int fd, off_t offset, off_t length);

}  // namespace cv
