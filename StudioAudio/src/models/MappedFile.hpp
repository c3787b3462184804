#pragma once
// A file mapped read-only, for reading a model's headers without reading its gigabytes of data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

namespace StudioAudio::Models {

class MappedFile {
 public:
  // A regular file only (a folder is is_a_directory, any other kind invalid_argument); never waits
  // on a pipe; an empty file maps to no bytes.
  static std::optional<MappedFile> open(const std::filesystem::path& file, std::error_code& error);
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::span<const std::byte> bytes() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  // Tells the kernel the data will be read once from start to end.
  void sequential() const;

 private:
  MappedFile(const std::byte* data, std::size_t size) : data_(data), size_(size) {}
  const std::byte* data_ = nullptr;
  std::size_t size_ = 0;
};

// Reads little-endian values from a span, never past its end.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::byte> bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {}

  std::size_t at() const { return at_; }
  std::size_t left() const { return at_ <= bytes_.size() ? bytes_.size() - at_ : 0; }
  bool atEnd() const { return left() == 0; }

  template <class T>
  std::optional<T> read() {
    if (left() < sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, bytes_.data() + at_, sizeof(T));  // the machine is little-endian (x86-64, arm64)
    at_ += sizeof(T);
    return value;
  }
  std::optional<std::span<const std::byte>> take(std::uint64_t count) {
    if (left() < count) return std::nullopt;
    auto part = bytes_.subspan(at_, static_cast<std::size_t>(count));
    at_ += static_cast<std::size_t>(count);
    return part;
  }

 private:
  std::span<const std::byte> bytes_;
  std::size_t at_;
};

}  // namespace StudioAudio::Models
