#pragma once
// What whisper.cpp's loader expects of a model file: its hyperparameters, and from them the exact
// list of tensors with their shapes (ggml order: the torch shape reversed) and element types.
// The converter writes this list and the check reads it back, so the two cannot drift apart.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace StudioAudio::Models::Layout {

inline constexpr std::uint32_t magic = 0x67676d6c;  // "ggml"
inline constexpr int fftBins = 201;                  // 1 + 400 / 2
inline constexpr int multilingualVocabulary = 51865;
inline constexpr int qualityFactor = 1000;           // ftype = type + factor * quantization version
// The ftype of files whose matrices are 8-bit blocks (q8_0), of ggml's second quantization version.
inline constexpr std::int32_t q8Ftype = 7 + 2 * qualityFactor;

struct Hparams {
  std::int32_t vocabulary = 0, audioContext = 0, audioState = 0, audioHeads = 0, audioLayers = 0;
  std::int32_t textContext = 0, textState = 0, textHeads = 0, textLayers = 0, mels = 0, ftype = 1;
  std::array<std::int32_t, 11> fields() const {
    return {vocabulary, audioContext, audioState, audioHeads, audioLayers, textContext,
            textState,  textHeads,    textLayers, mels,       ftype};
  }
};

// ggml element types that whisper.cpp's files hold.
enum class Type : std::int32_t { f32 = 0, f16 = 1, q4_0 = 2, q4_1 = 3, q5_0 = 6, q5_1 = 7, q8_0 = 8 };
// Bytes of `count` elements of a type, or none where the count does not fill whole blocks.
std::optional<std::int64_t> bytesOf(Type type, std::int64_t count);
std::optional<Type> typeOf(std::int32_t value);

struct TensorSpec {
  std::string name;
  std::vector<std::int64_t> ne;  // ggml dimensions, innermost first
  Type type;
  std::int64_t count() const;
};

// Every tensor of a model with these hyperparameters, in the loader's order; none when the
// file type is not one whisper.cpp reads.
std::optional<std::vector<TensorSpec>> tensors(const Hparams& hparams);

// The whisper.cpp name of a transformers tensor ("model.encoder.layers.3.fc1.weight" ->
// "encoder.blocks.3.mlp.0.weight"); an empty name for one left out (the tied output projection),
// none for a name that is not part of a Whisper model.
std::optional<std::string> openaiName(std::string_view hfName);

}  // namespace StudioAudio::Models::Layout
