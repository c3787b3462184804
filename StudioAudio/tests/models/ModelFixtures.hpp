/*
 * Builds a small Whisper model folder on disk and takes a converted model file apart again, so
 * that both ends of a conversion can be compared. Every number written is a formula of its
 * position: makeFolder gets the weights from safetensors, which walks hfTensors and fills each
 * tensor through indexOf and valueOf, and the mel filters from filterOf. A check can therefore
 * work out an expected value from a tensor's name and element instead of keeping a second copy.
 * The parsing half shares no code with the writing half beyond the standard types.
 */
#pragma once
// A made-up Whisper model as the hub serves one (config.json, vocab.json, preprocessor_config.json,
// model.safetensors): 4 encoder layers and 1 decoder layer of width 32, 80 mel bands, a vocabulary
// of 10 of which 7 are in vocab.json. And a reader of whisper.cpp model files written for the tests.
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ModelFixtures {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, the same as an empty file.
inline std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The parent folder must exist already, and a failed open or write is
// not reported.
inline void writeAll(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

constexpr int width = 32, mels = 80, bins = 201, audioContext = 6, textContext = 5, vocabulary = 10;

// Tensor t's element i: multiples of 1/4 in [-8, 8), exact in F32, F16 and BF16.
inline float valueOf(int t, std::int64_t i) { return static_cast<float>((i + 7 * t) % 64) * 0.25f - 8.0f; }
// The bin adds at most 0.2, so every (bin, mel) pair has a value of its own: bin 5 of mel 3 gives
// 3.005, and swapped axes show up.
inline float filterOf(int bin, int mel) { return static_cast<float>(bin) * 0.001f + static_cast<float>(mel); }

struct HfTensor {
  std::string name;
  std::vector<std::int64_t> shape;
};

// A tensor's place in this list seeds its values, so inserting one changes the values of those
// after it. embed_tokens (7) and proj_out (11) share a shape but start with 4.25 and -4.75, which
// tells them apart.
inline std::vector<HfTensor> hfTensors() {
  const std::int64_t d = width;
  std::vector<HfTensor> out{{"model.encoder.conv1.weight", {d, mels, 3}}, {"model.encoder.conv1.bias", {d}},
                            {"model.encoder.conv2.weight", {d, d, 3}},    {"model.encoder.conv2.bias", {d}},
                            {"model.encoder.embed_positions.weight", {audioContext, d}},
                            {"model.encoder.layer_norm.weight", {d}},     {"model.encoder.layer_norm.bias", {d}},
                            {"model.decoder.embed_tokens.weight", {vocabulary, d}},
                            {"model.decoder.embed_positions.weight", {textContext, d}},
                            {"model.decoder.layer_norm.weight", {d}},     {"model.decoder.layer_norm.bias", {d}},
                            {"proj_out.weight", {vocabulary, d}}};
  const auto layer = [&](const std::string& at, bool cross) {
    std::vector<std::string> attentions{"self_attn"};
    if (cross) attentions.push_back("encoder_attn");
    for (const auto& a : attentions) {
      for (std::string p : {"q_proj", "k_proj", "v_proj", "out_proj"}) {
        out.push_back({at + a + "." + p + ".weight", {d, d}});
        // Whisper's key projection has no bias, so an encoder layer has 15 tensors, and the
        // decoder layer, with its second attention, 24.
        if (p != "k_proj") out.push_back({at + a + "." + p + ".bias", {d}});
      }
      out.push_back({at + a + "_layer_norm.weight", {d}});
      out.push_back({at + a + "_layer_norm.bias", {d}});
    }
    out.push_back({at + "fc1.weight", {4 * d, d}});
    out.push_back({at + "fc1.bias", {4 * d}});
    out.push_back({at + "fc2.weight", {d, 4 * d}});
    out.push_back({at + "fc2.bias", {d}});
    out.push_back({at + "final_layer_norm.weight", {d}});
    out.push_back({at + "final_layer_norm.bias", {d}});
  };
  for (int i = 0; i < 4; ++i) layer("model.encoder.layers." + std::to_string(i) + ".", false);
  layer("model.decoder.layers.0.", true);
  return out;
}

// The index of a transformers tensor in hfTensors(), which its values depend on.
inline int indexOf(const std::string& name) {
  const auto all = hfTensors();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].name == name) return static_cast<int>(i);
  // safetensors still writes a tensor with an unlisted name, with -1 as its seed: element 0 is
  // then -9.75.
  return -1;
}

// Lays out an 8-byte header length, the JSON header, then the data; the length and the numbers are
// copied in host order, which must be little-endian for the format. A dtype other than F32 and F16
// gets BF16 bits under the name given.
inline std::string safetensors(const std::string& dtype, const std::vector<HfTensor>& tensors = hfTensors()) {
  nlohmann::json header = nlohmann::json::object();
  std::string data;
  const auto all = hfTensors();
  for (const auto& tensor : tensors) {
    std::int64_t count = 1;
    for (auto n : tensor.shape) count *= n;
    const auto begin = data.size();
    // Looked up in the full list, not in the list passed in, so a subset or another order keeps
    // each tensor's values.
    const int t = indexOf(tensor.name);
    for (std::int64_t i = 0; i < count; ++i) {
      const float v = valueOf(t, i);
      if (dtype == "F32") {
        data.append(reinterpret_cast<const char*>(&v), 4);
      } else {
        // BF16 is the upper half of an F32, and cutting off the rest loses nothing for these
        // values: -7.75 is 0xC0F80000 and becomes 0xC0F8.
        const std::uint16_t bits = dtype == "F16" ? std::bit_cast<std::uint16_t>(static_cast<_Float16>(v))
                                                  : static_cast<std::uint16_t>(std::bit_cast<std::uint32_t>(v) >> 16);
        data.append(reinterpret_cast<const char*>(&bits), 2);
      }
    }
    // Offsets count from the start of the data, not of the file. In F32 conv1.weight takes 0 to
    // 30720 (32 * 80 * 3 * 4) and conv1.bias 30720 to 30848. The JSON object sorts its names, so
    // header order is not data order.
    header[tensor.name] = {{"dtype", dtype}, {"shape", tensor.shape}, {"data_offsets", {begin, data.size()}}};
  }
  header["__metadata__"] = {{"format", "pt"}};
  const std::string text = header.dump();
  const std::uint64_t size = text.size();
  return std::string(reinterpret_cast<const char*>(&size), 8) + text + data;
}

// The tokens in vocab.json, as GPT-2's stand-ins; their bytes below.
inline const std::vector<std::pair<std::string, std::string>>& tokens() {
  // A token's position is its id. GPT-2 writes a space as U+0120 and a newline as U+010A, while
  // byte 0xE9 stays U+00E9: two bytes in vocab.json, one once decoded.
  static const std::vector<std::pair<std::string, std::string>> all{
      {"!", "!"}, {"a", "a"}, {"\xc4\xa0the", " the"}, {"\xc4\x8a", "\n"}, {"\xc3\xa9", "\xe9"},
      {"um", "um"}, {"<|endoftext|>", "<|endoftext|>"}};
  return all;
}

// The filters as the feature extractor makes them ([201][mels]), or mel by mel as the hub's
// openai folders hold them.
inline void makeFolder(const fs::path& folder, const std::string& dtype = "F32", bool melMajor = false) {
  fs::create_directories(folder);
  const nlohmann::json config{{"model_type", "whisper"},
                              {"vocab_size", vocabulary},
                              {"max_source_positions", audioContext},
                              {"d_model", width},
                              {"encoder_attention_heads", 2},
                              {"encoder_layers", 4},
                              {"max_target_positions", textContext},
                              {"decoder_attention_heads", 2},
                              {"decoder_layers", 1},
                              {"num_mel_bins", mels},
                              {"architectures", {"WhisperForConditionalGeneration"}}};
  writeAll(folder / "config.json", config.dump(2));
  nlohmann::json vocab = nlohmann::json::object();
  for (std::size_t i = 0; i < tokens().size(); ++i) vocab[tokens()[i].first] = i;
  writeAll(folder / "vocab.json", vocab.dump());
  nlohmann::json filters = nlohmann::json::array();
  for (int r = 0; r < (melMajor ? mels : bins); ++r) {
    nlohmann::json row = nlohmann::json::array();
    // The arguments swap with the layout, so bin 5 of mel 3 is 3.005 at [5][3] or, mel by mel, at
    // [3][5].
    for (int c = 0; c < (melMajor ? bins : mels); ++c) row.push_back(melMajor ? filterOf(c, r) : filterOf(r, c));
    filters.push_back(row);
  }
  // An n_fft of 400 gives the 201 bins: 400 / 2 + 1.
  writeAll(folder / "preprocessor_config.json",
           nlohmann::json{{"feature_size", mels}, {"mel_filters", filters}, {"n_fft", 400}}.dump());
  writeAll(folder / "model.safetensors", safetensors(dtype));
}

// A whisper.cpp model file taken apart by the test's own reading.
struct GgmlTensor {
  // In file order; ggml puts the innermost size first, the reverse of HfTensor's shape.
  std::vector<std::int32_t> ne;
  std::int32_t type = -1;
  std::size_t header = 0, data = 0, end = 0;  // offsets: the tensor's header, its data, after it
};
struct Ggml {
  std::vector<std::int32_t> hparams;
  std::int32_t filterMels = 0, filterBins = 0;
  std::vector<float> filters;
  std::vector<std::string> tokens;
  std::size_t vocabAt = 0, tensorsAt = 0;
  std::map<std::string, GgmlTensor> tensors;
  // Names as they come in the file, which the sorted map above loses.
  std::vector<std::string> order;
};

// Needs a whole model file: the lengths read move the position on without a check against the end.
// The first 4 bytes, the magic, are skipped unread.
inline Ggml parse(const std::string& bytes) {
  Ggml out;
  std::size_t at = 4;
  const auto i32 = [&] {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    at += 4;
    return v;
  };
  for (int i = 0; i < 11; ++i) out.hparams.push_back(i32());
  out.filterMels = i32();
  out.filterBins = i32();
  out.filters.resize(static_cast<std::size_t>(out.filterMels * out.filterBins));
  std::memcpy(out.filters.data(), bytes.data() + at, out.filters.size() * 4);
  at += out.filters.size() * 4;
  out.vocabAt = at;
  // The count is read once, before the first token, and vocabAt points at it.
  for (int n = i32(), i = 0; i < n; ++i) {
    const auto length = static_cast<std::size_t>(i32());
    out.tokens.push_back(bytes.substr(at, length));
    at += length;
  }
  out.tensorsAt = at;
  while (at < bytes.size()) {
    GgmlTensor tensor;
    tensor.header = at;
    // Each declarator is finished before the next begins, so the two reads keep the file's order.
    const int dims = i32(), length = i32();
    tensor.type = i32();
    std::int64_t count = 1;
    for (int d = 0; d < dims; ++d) count *= tensor.ne.emplace_back(i32());
    const std::string name = bytes.substr(at, static_cast<std::size_t>(length));
    at += static_cast<std::size_t>(length);
    tensor.data = at;
    // Type 8 (Q8_0) packs 32 elements into 34 bytes, a 2-byte scale and 32 single bytes, so the
    // count must be a multiple of 32: 4096 elements take 4352 bytes. Type 0 is F32; any other type
    // is taken as 2 bytes an element.
    at += static_cast<std::size_t>(tensor.type == 8 ? count / 32 * 34 : count * (tensor.type == 0 ? 4 : 2));
    tensor.end = at;
    out.order.push_back(name);
    out.tensors[name] = tensor;
  }
  return out;
}

}  // namespace ModelFixtures
