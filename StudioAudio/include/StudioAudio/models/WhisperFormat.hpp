#pragma once
// The whisper.cpp model file ("ggml", its matrices in 8-bit blocks): made from a Hugging Face transformers folder of a
// Whisper model, and checked as whisper.cpp's loader will read it, without loading it.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <stop_token>
#include <string_view>

#include "StudioAudio/models/ModelError.hpp"

namespace StudioAudio::Models {

// The size of a Whisper model, as whisper.cpp tells it from its encoder's layers (4, 6, 12, 24, 32).
enum class ModelKind { tiny, base, small, medium, large };
std::string_view kindName(ModelKind kind);  // "tiny", "base", ...

// What `WhisperFormat::check` found in a model file.
struct ModelInfo {
  ModelKind kind = ModelKind::tiny;
  bool multilingual = false;  // a vocabulary of 51865 or more: every language, not only English
  std::int64_t size = 0;      // bytes of the file
  int vocabulary = 0;         // n_vocab
  int audioLayers = 0;
  int textLayers = 0;
  int mels = 0;
  int textHeads = 0;

  // Whether the decoder has the layers and heads of whisper.cpp's own model of this kind, whose
  // alignment heads (word times) then fit it; a model of other shapes is heard without them (the
  // engine fails to start on heads a model lacks, and its clean-up then crashes).
  bool aligned() const;
  // The model's kind as whisper.cpp names it: "base.en", "small", ...
  std::string kindText() const;
  // The catalog's id for a model of this kind: "whisper-base.en", "whisper-small", ...
  std::string id() const;
  bool operator==(const ModelInfo&) const = default;
};

namespace WhisperFormat {

// Writes the whisper.cpp model file `outFile` from a transformers folder holding config.json,
// vocab.json, preprocessor_config.json and model.safetensors (F32, F16 or BF16). The file is
// written beside its target under a temporary name, synced, renamed into place: an existing
// `outFile` is replaced only by a complete new one. A stop ends it with `cancelled` and leaves
// nothing behind.
std::expected<void, ModelError> convert(const std::filesystem::path& hfFolder, const std::filesystem::path& outFile,
                                        std::stop_token stop = {});

// Reads every header of a model file (hyperparameters, mel filters, vocabulary, each tensor's name,
// shape and type) and skips over the data: the exact set of tensors whisper.cpp expects for those
// hyperparameters, each once, and nothing after the last. Anything else is refused with a sentence.
std::expected<ModelInfo, ModelError> check(const std::filesystem::path& file);

}  // namespace WhisperFormat
}  // namespace StudioAudio::Models
