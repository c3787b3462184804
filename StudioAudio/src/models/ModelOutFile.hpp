#pragma once
// A large file written durably: a hidden temporary file beside the target (created exclusively),
// written through a buffer, synced, renamed over the target, the folder synced. Dropped without
// `finish`, the temporary file is removed, so a failure or a stop leaves nothing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace StudioAudio::Models {

class ModelOutFile {
 public:
  static ModelOutFile create(const std::filesystem::path& target, std::error_code& error);
  ModelOutFile(ModelOutFile&& other) noexcept;
  ModelOutFile(const ModelOutFile&) = delete;
  ModelOutFile& operator=(const ModelOutFile&) = delete;
  ModelOutFile& operator=(ModelOutFile&&) = delete;
  ~ModelOutFile();

  bool ok() const { return fd_ >= 0 && !error_; }
  const std::error_code& error() const { return error_; }
  std::int64_t written() const { return written_; }

  void write(std::span<const std::byte> bytes);
  void write(const void* bytes, std::size_t count) { write({static_cast<const std::byte*>(bytes), count}); }
  template <class T>
  void put(const T& value) {
    write(&value, sizeof(T));  // little-endian machines only, as whisper.cpp reads them
  }
  // Syncs, renames into place and syncs the folder; the first error of any step.
  std::error_code finish();

  // Whether a name is one of these temporary files (".<name>.<pid>.<n>.part").
  static bool isTemporary(std::string_view fileName);

 private:
  ModelOutFile() = default;
  void flush();

  int fd_ = -1;
  std::filesystem::path target_, temporary_;
  std::vector<std::byte> buffer_;
  std::int64_t written_ = 0;
  std::error_code error_;
};

}  // namespace StudioAudio::Models
