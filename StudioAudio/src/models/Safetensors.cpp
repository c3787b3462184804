/*
 * Maps a safetensors file, checks its JSON header and notes each tensor's type, shape and place
 * without copying any data. The file is an 8-byte header length, the header, then the tensors'
 * bytes. Each tensor's span points into the mapping held by file_, so it must not be used after
 * the Safetensors object is gone; moving the object keeps the addresses. at and halfAt convert
 * single elements on demand.
 */
#include "Safetensors.hpp"

#include <bit>
#include <cstring>
#include <limits>

#include "VezuveVor/base/JsonReader.hpp"

namespace StudioAudio::Models {

// The conversion rounds to the nearest half: 1.0 gives 0x3C00, and 70000, beyond the largest half
// of 65504, becomes infinity.
std::uint16_t halfBits(float value) {
  const auto half = static_cast<_Float16>(value);
  return std::bit_cast<std::uint16_t>(half);
}

float halfValue(std::uint16_t bits) { return static_cast<float>(std::bit_cast<_Float16>(bits)); }

namespace safetensors_reading {

std::size_t width(Safetensors::DType type) { return type == Safetensors::DType::f32 ? 4 : 2; }

// Copied by memcpy because the data may begin at any byte and need not be aligned for T. The index
// is not checked: i must be at least 0 and below the tensor's count.
template <class T>
T element(const Safetensors::Tensor& tensor, std::int64_t i) {
  T value;
  std::memcpy(&value, tensor.data.data() + static_cast<std::size_t>(i) * sizeof(T), sizeof(T));
  return value;
}

}  // namespace safetensors_reading

float Safetensors::Tensor::at(std::int64_t i) const {
  using namespace safetensors_reading;
  switch (dtype) {
    case DType::f32:
      return element<float>(*this, i);
    case DType::f16:
      return halfValue(element<std::uint16_t>(*this, i));
    case DType::bf16:
      // A bf16 is the upper half of an f32, so 0x3F80 shifted by 16 gives 0x3F800000, which is
      // 1.0.
      return std::bit_cast<float>(static_cast<std::uint32_t>(element<std::uint16_t>(*this, i)) << 16);
  }
  return 0;
}

std::uint16_t Safetensors::Tensor::halfAt(std::int64_t i) const {
  // Half data passes through bit for bit; the other types go through float and are rounded.
  if (dtype == DType::f16) return safetensors_reading::element<std::uint16_t>(*this, i);
  return halfBits(at(i));
}

// head is the beginning of the file and size the length of the whole file, so the header's stated
// length can be judged without the header itself: in a file of 1000 bytes it may be at most 992.
std::optional<bool> Safetensors::mayStart(std::span<const std::byte> head, std::uint64_t size) {
  ByteCursor cursor{head};
  const auto headerSize = cursor.read<std::uint64_t>();
  const auto first = cursor.read<char>();
  if (!first) return std::nullopt;
  // The format's header is a JSON object from its first byte.
  return size >= 8 && *headerSize >= 2 && *headerSize <= headerLimit && *headerSize <= size - 8 && *first == '{';
}

std::expected<Safetensors, std::string> Safetensors::open(const std::filesystem::path& file) {
  using Json = nlohmann::json;
  std::error_code error;
  auto mapped = MappedFile::open(file, error);
  if (!mapped) return std::unexpected("cannot be read: " + error.message());
  Safetensors result{std::move(*mapped)};
  ByteCursor cursor{result.file_.bytes()};
  // The whole file is given here, so an undecided answer counts as no.
  if (!mayStart(result.file_.bytes(), result.file_.size()).value_or(false))
    return std::unexpected("no safetensors header");
  // Both dereferences rest on mayStart having found the length present and within the file.
  const auto header = cursor.take(*cursor.read<std::uint64_t>());
  // The header's offsets count from the first byte after it: with a header of 100 bytes, offset 0
  // is byte 108 of the file.
  const auto data = result.file_.bytes().subspan(cursor.at());
  auto parsed = VezuveVor::JsonReader::parse(
      std::string_view(reinterpret_cast<const char*>(header->data()), header->size()), 8);
  if (!parsed || !parsed->is_object()) return std::unexpected("a safetensors header that is not a JSON object");
  for (const auto& [name, entry] : parsed->items()) {
    if (name == "__metadata__") continue;
    const auto bad = [&](std::string_view what) { return std::unexpected(name + ": " + std::string(what)); };
    if (!entry.is_object()) return bad("not an object");
    const Json* dtype = VezuveVor::JsonReader::member(entry, "dtype");
    const Json* shape = VezuveVor::JsonReader::member(entry, "shape");
    const Json* offsets = VezuveVor::JsonReader::member(entry, "data_offsets");
    if (!dtype || !dtype->is_string() || !shape || !shape->is_array() || !offsets || !offsets->is_array() ||
        offsets->size() != 2)
      return bad("dtype, shape or data_offsets missing");
    Tensor tensor;
    const auto& type = dtype->get_ref<const std::string&>();
    if (type == "F32")
      tensor.dtype = DType::f32;
    else if (type == "F16")
      tensor.dtype = DType::f16;
    else if (type == "BF16")
      tensor.dtype = DType::bf16;
    else
      return bad("dtype " + type + " is not F32, F16 or BF16");
    if (shape->size() > 8) return bad("too many dimensions");
    for (const auto& dim : *shape) {
      if (!dim.is_number_unsigned()) return bad("a dimension that is not a count");
      const auto n = dim.get<std::uint64_t>();
      // Divides instead of multiplying, so the limit of 2^40 elements is tested before the product
      // could overflow. With 2^30 elements so far, a dimension of 2^11 is refused, as 2^40 / 2^11
      // is only 2^29. A zero dimension skips the division and makes the count 0.
      if (n > (1u << 31) || (n != 0 && static_cast<std::uint64_t>(tensor.count) > (std::uint64_t{1} << 40) / n))
        return bad("a shape too large");
      tensor.shape.push_back(static_cast<std::int64_t>(n));
      tensor.count *= static_cast<std::int64_t>(n);
    }
    const auto& from = (*offsets)[0];
    const auto& to = (*offsets)[1];
    if (!from.is_number_unsigned() || !to.is_number_unsigned()) return bad("offsets that are not counts");
    const auto start = from.get<std::uint64_t>();
    const auto end = to.get<std::uint64_t>();
    // start > end is tested first, so the subtractions below cannot wrap around.
    if (start > end || end > data.size()) return bad("data outside the file");
    // The length must match exactly: six F16 elements need 12 bytes. This is what keeps every
    // index below count inside the span when at or halfAt reads it.
    if (end - start != static_cast<std::uint64_t>(tensor.count) * safetensors_reading::width(tensor.dtype))
      return bad("data of the wrong length");
    tensor.data = data.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    result.tensors_.emplace(name, std::move(tensor));
  }
  return result;
}

}  // namespace StudioAudio::Models
