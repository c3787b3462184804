#pragma once
#include <string>
#include <string_view>

namespace StudioAudio::Models {

// Why a speech model could not be checked, converted, downloaded, imported or removed. The sentence
// is what the person reads (from ModelTexts.hpp, sometimes with a file or model name in it).
struct ModelError {
  enum class Kind {
    missing,       // nothing is at the path given
    notModel,      // not a model file at all (a random file, a device, a pipe, a folder without a model)
    incomplete,    // the file ends before the model does
    damaged,       // a model file whose inside is wrong (bad sizes, extra bytes, unknown parts)
    otherFormat,   // a model of another format (safetensors, ONNX, GGUF, PyTorch) handed as one
    unknownModel,  // an id the catalog does not know, or a model that is not installed
    unreachable,   // the hub could not be reached
    slow,          // the hub sent less than the floor rate for the whole window
    refused,       // the hub answered with an error or something other than the model
    mismatch,      // a downloaded file's size or SHA-256 is not the hub's
    files,         // the models folder could not be written, or a file given could not be read
    cancelled,     // the caller's stop
  };

  Kind kind;
  std::string sentence;

  // The sentence of a text of ModelTexts.hpp, its "%s" (if any) replaced by `name`.
  static ModelError of(Kind kind, std::string_view text, std::string_view name = {}) {
    std::string sentence(text);
    if (const auto at = sentence.find("%s"); at != std::string::npos) sentence.replace(at, 2, name);
    return {kind, std::move(sentence)};
  }

  const std::string& description() const { return sentence; }
  bool operator==(const ModelError&) const = default;
};

}  // namespace StudioAudio::Models
