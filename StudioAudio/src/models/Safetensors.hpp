#pragma once
// A safetensors file read in place: an 8-byte little-endian header length, a JSON header naming
// each tensor's dtype, shape and data offsets, then the raw data.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "MappedFile.hpp"

namespace StudioAudio::Models {

class Safetensors {
 public:
  enum class DType { f32, f16, bf16 };
  struct Tensor {
    DType dtype = DType::f32;
    std::vector<std::int64_t> shape;
    std::int64_t count = 1;  // elements
    std::span<const std::byte> data;

    float at(std::int64_t i) const;
    // The element as IEEE half-precision bits (rounded to nearest even from f32 and bf16).
    std::uint16_t halfAt(std::int64_t i) const;
  };

  // The header's largest accepted size; real headers are a few hundred kilobytes.
  static constexpr std::uint64_t headerLimit = 64u << 20;

  // Fails with what is wrong, in a few words for logs: unreadable, a header out of bounds, a dtype
  // other than F32, F16 and BF16, data outside the file or of the wrong length.
  static std::expected<Safetensors, std::string> open(const std::filesystem::path& file);
  // Whether a file of `size` bytes that begins with `head` can be a safetensors file, from its
  // header length and the header's first byte; none while `head` is shorter than those 9 bytes.
  static std::optional<bool> mayStart(std::span<const std::byte> head, std::uint64_t size);

  const std::map<std::string, Tensor>& tensors() const { return tensors_; }
  void sequential() const { file_.sequential(); }

 private:
  explicit Safetensors(MappedFile file) : file_(std::move(file)) {}
  MappedFile file_;
  std::map<std::string, Tensor> tensors_;
};

// IEEE half-precision conversions, rounding to nearest even.
std::uint16_t halfBits(float value);
float halfValue(std::uint16_t bits);

}  // namespace StudioAudio::Models
