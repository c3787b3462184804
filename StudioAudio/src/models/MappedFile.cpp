/*
 * Maps a whole regular file into memory and ties the mapping to one owner, which unmaps it when
 * destroyed or assigned over. A null data_ stands for both an empty file and a moved-from object,
 * so each munmap or madvise is guarded by it.
 */
#include "MappedFile.hpp"

#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StudioAudio::Models {

std::optional<MappedFile> MappedFile::open(const std::filesystem::path& file, std::error_code& error) {
  // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = {errno, std::generic_category()};
    return std::nullopt;
  }
  struct stat info {};
  // Asked of the open descriptor and not of the path, so the file checked is the file mapped.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? std::make_error_code(std::errc::is_a_directory)
                                  : std::make_error_code(std::errc::invalid_argument);
    ::close(fd);
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  // mmap refuses a length of zero, so an empty file succeeds without a mapping.
  if (size == 0) {
    ::close(fd);
    return MappedFile{nullptr, 0};
  }
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // Saved first, as close may change errno. The mapping itself outlives the descriptor.
  const int mapError = errno;
  ::close(fd);
  if (data == MAP_FAILED) {
    error = {mapError, std::generic_category()};
    return std::nullopt;
  }
  return MappedFile{static_cast<const std::byte*>(data), size};
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  // Without this test a self-move would unmap the very bytes it is meant to keep.
  if (this != &other) {
    if (data_) ::munmap(const_cast<std::byte*>(data_), size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() {
  if (data_) ::munmap(const_cast<std::byte*>(data_), size_);
}

void MappedFile::sequential() const {
  if (data_) ::madvise(const_cast<std::byte*>(data_), size_, MADV_SEQUENTIAL);
}

}  // namespace StudioAudio::Models
