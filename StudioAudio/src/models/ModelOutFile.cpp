/*
 * Gathers writes in a buffer, sends them to a temporary file and moves that file over the target
 * in finish. The first write error stays in error_ and turns later writes into nothing, so a
 * caller may write freely and look at the result of finish alone. Until the rename succeeds the
 * object owns the temporary file, and its destructor removes it.
 */
#include "ModelOutFile.hpp"

#include <cstring>
#include <random>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace StudioAudio::Models {

namespace out_file_detail {

constexpr std::size_t bufferSize = 1 << 20;

std::error_code lastError() { return {errno, std::generic_category()}; }

}  // namespace out_file_detail

ModelOutFile ModelOutFile::create(const std::filesystem::path& target, std::error_code& error) {
  ModelOutFile out;
  out.target_ = target;
  std::random_device random;
  // Only a name already taken is worth another try with a new random number; any other error ends
  // the loop. The file lies in the target's folder because rename cannot cross file systems.
  for (int attempt = 0; attempt < 8; ++attempt) {
    out.temporary_ = target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                                             std::to_string(random()) + ".part");
    out.fd_ = ::open(out.temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out.fd_ >= 0 || errno != EEXIST) break;
  }
  if (out.fd_ < 0) {
    error = out_file_detail::lastError();
    // The last name tried may be another writer's file, which the destructor would otherwise
    // delete.
    out.temporary_.clear();
  }
  out.buffer_.reserve(out_file_detail::bufferSize);
  return out;
}

// The source is left without descriptor or temporary name, so its destructor neither closes nor
// deletes what has moved here.
ModelOutFile::ModelOutFile(ModelOutFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      buffer_(std::move(other.buffer_)),
      written_(other.written_),
      error_(other.error_) {}

ModelOutFile::~ModelOutFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void ModelOutFile::write(std::span<const std::byte> bytes) {
  if (!ok()) return;
  // Counts bytes accepted, including those still in the buffer.
  written_ += static_cast<std::int64_t>(bytes.size());
  // With 1000000 bytes waiting, 100000 more would pass the 1048576 limit, so the old ones go out
  // first and the new ones are buffered. A piece of 1 MiB or more is flushed at once, still after
  // the earlier bytes.
  if (buffer_.size() + bytes.size() > out_file_detail::bufferSize) flush();
  if (bytes.size() >= out_file_detail::bufferSize) {
    buffer_.assign(bytes.begin(), bytes.end());
    flush();
  } else {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  }
}

void ModelOutFile::flush() {
  std::size_t at = 0;
  while (ok() && at < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + at, buffer_.size() - at);
    if (n < 0 && errno == EINTR) continue;
    // write may take only part of the bytes, hence the loop. A result of zero is made an error, or
    // the loop could go on forever.
    if (n <= 0) error_ = n < 0 ? out_file_detail::lastError() : std::make_error_code(std::errc::no_space_on_device);
    else at += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

std::error_code ModelOutFile::finish() {
  flush();
  // Without an open descriptor, after a failed create or on a second finish, the answer is
  // bad_file_descriptor.
  if (!ok()) return error_ ? error_ : std::make_error_code(std::errc::bad_file_descriptor);
  // Synced before the rename; otherwise a crash could leave the target's name on a file whose data
  // never reached the disk.
  if (::fsync(fd_) != 0) return error_ = out_file_detail::lastError();
  ::close(std::exchange(fd_, -1));
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return error_ = out_file_detail::lastError();
  // The temporary name no longer exists, so the destructor has nothing to remove. After a failed
  // rename it is still set and the file is deleted.
  temporary_.clear();
  const std::string folder = target_.parent_path().empty() ? "." : target_.parent_path().string();
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);  // a folder that cannot be synced still holds the renamed file
    ::close(dir);
  }
  return {};
}

bool ModelOutFile::isTemporary(std::string_view name) {
  return name.starts_with(".") && name.ends_with(".part");
}

}  // namespace StudioAudio::Models
