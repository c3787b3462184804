/*
 * Derives the tensor list of a Whisper model file from its hyperparameters and translates tensor
 * names from the transformers scheme into the one that list uses. `tensors` first turns the file
 * type into two element types, then lays out the encoder and the decoder, calling `block` for the
 * tensors of each layer. `openaiName` works apart from the hyperparameters, from two fixed tables,
 * and checks only the form of a name. The functions share no mutable state, and input they don't
 * know gives an empty optional instead of an exception.
 */
#include "WhisperLayout.hpp"

#include <charconv>
#include <utility>

namespace StudioAudio::Models::Layout {

// The accepted values are exactly the enumerators of `Type`, so the cast can't yield a value
// without a name; 4 and 5 are gaps and give none. A new enumerator has to be added here and in
// `bytesOf` too.
std::optional<Type> typeOf(std::int32_t value) {
  switch (value) {
    case 0: case 1: case 2: case 3: case 6: case 7: case 8:
      return static_cast<Type>(value);
    default:
      return std::nullopt;
  }
}

std::optional<std::int64_t> bytesOf(Type type, std::int64_t count) {
  // The two float types have no blocks, so they return before the divisibility test and accept any
  // count.
  if (type == Type::f32) return count * 4;
  if (type == Type::f16) return count * 2;
  // The quantized types pack 32 elements to a block, and a partial block has no size. For q8_0, 64
  // elements are 2 blocks or 68 bytes, while 100 elements give none.
  if (count % 32 != 0) return std::nullopt;
  const std::int64_t blocks = count / 32;
  switch (type) {
    case Type::q4_0: return blocks * 18;
    case Type::q4_1: return blocks * 20;
    case Type::q5_0: return blocks * 22;
    case Type::q5_1: return blocks * 24;
    case Type::q8_0: return blocks * 34;
    default: return std::nullopt;
  }
}

std::int64_t TensorSpec::count() const {
  // Starting from 1 makes a spec without dimensions count as a single element.
  std::int64_t n = 1;
  for (auto d : ne) n *= d;
  return n;
}

namespace layout_detail {

// whisper.cpp's ftype: the type of the large matrices; the convolutions stay f16 unless all is f32.
std::optional<std::pair<Type, Type>> weightTypes(std::int32_t ftype) {
  // The remainder drops the quantization version: 2007 becomes 7, which is q8_0 for the matrices
  // and f16 for the convolutions. These numbers are not those of `Type`, where 7 means q5_1, so
  // the one must not be cast to the other.
  switch (ftype % qualityFactor) {
    case 0: return std::pair{Type::f32, Type::f32};
    case 1: return std::pair{Type::f16, Type::f16};
    case 2: return std::pair{Type::q4_0, Type::f16};
    case 3: return std::pair{Type::q4_1, Type::f16};
    case 7: return std::pair{Type::q8_0, Type::f16};
    case 8: return std::pair{Type::q5_0, Type::f16};
    case 9: return std::pair{Type::q5_1, Type::f16};
    default: return std::nullopt;
  }
}

// Appends one layer's tensors: 15 for an encoder layer, 24 for a decoder layer, which has a second
// attention group of nine. Only the matrices take type `w`; norms and biases stay f32. The key
// matrix has no bias, unlike query, value and out.
void block(std::vector<TensorSpec>& out, const std::string& prefix, std::int64_t state, Type w) {
  const auto add = [&](std::string name, std::vector<std::int64_t> ne, Type type) {
    out.push_back({prefix + name, std::move(ne), type});
  };
  add("mlp_ln.weight", {state}, Type::f32);
  add("mlp_ln.bias", {state}, Type::f32);
  add("mlp.0.weight", {state, 4 * state}, w);
  add("mlp.0.bias", {4 * state}, Type::f32);
  add("mlp.2.weight", {4 * state, state}, w);
  add("mlp.2.bias", {state}, Type::f32);
  for (std::string attn : {"attn", "cross_attn"}) {
    // Leaving the loop is enough because cross attention comes last; the prefix decides, so it has
    // to begin with "encoder" for an encoder layer.
    if (attn == "cross_attn" && prefix.starts_with("encoder")) break;
    add(attn + "_ln.weight", {state}, Type::f32);
    add(attn + "_ln.bias", {state}, Type::f32);
    add(attn + ".query.weight", {state, state}, w);
    add(attn + ".query.bias", {state}, Type::f32);
    add(attn + ".key.weight", {state, state}, w);
    add(attn + ".value.weight", {state, state}, w);
    add(attn + ".value.bias", {state}, Type::f32);
    add(attn + ".out.weight", {state, state}, w);
    add(attn + ".out.bias", {state}, Type::f32);
  }
}

}  // namespace layout_detail

// With 4 audio and 4 text layers the list has 7 + 4 * 15 encoder and 4 + 4 * 24 decoder tensors,
// 167 in all.
std::optional<std::vector<TensorSpec>> tensors(const Hparams& h) {
  const auto types = layout_detail::weightTypes(h.ftype);
  if (!types) return std::nullopt;
  const auto [w, v] = *types;
  const std::int64_t state = h.audioState;
  std::vector<TensorSpec> out;
  out.push_back({"encoder.positional_embedding", {state, h.audioContext}, Type::f32});
  out.push_back({"encoder.conv1.weight", {3, h.mels, state}, v});
  // The convolution biases have two dimensions, with a leading 1, where the other biases have one.
  out.push_back({"encoder.conv1.bias", {1, state}, Type::f32});
  out.push_back({"encoder.conv2.weight", {3, state, state}, v});
  out.push_back({"encoder.conv2.bias", {1, state}, Type::f32});
  out.push_back({"encoder.ln_post.weight", {state}, Type::f32});
  out.push_back({"encoder.ln_post.bias", {state}, Type::f32});
  for (int i = 0; i < h.audioLayers; ++i)
    layout_detail::block(out, "encoder.blocks." + std::to_string(i) + ".", state, w);
  // The decoder is sized by its own width, not by the encoder's.
  const std::int64_t text = h.textState;
  out.push_back({"decoder.positional_embedding", {text, h.textContext}, Type::f32});
  out.push_back({"decoder.token_embedding.weight", {text, h.vocabulary}, w});
  out.push_back({"decoder.ln.weight", {text}, Type::f32});
  out.push_back({"decoder.ln.bias", {text}, Type::f32});
  for (int i = 0; i < h.textLayers; ++i) layout_detail::block(out, "decoder.blocks." + std::to_string(i) + ".", text, w);
  return out;
}

namespace layout_detail {

struct Rename {
  std::string_view from, to;
};

// Parts of a layer's name, longest first where one begins another.
constexpr Rename layerParts[] = {
    {"self_attn.q_proj.", "attn.query."},
    {"self_attn.k_proj.", "attn.key."},
    {"self_attn.v_proj.", "attn.value."},
    {"self_attn.out_proj.", "attn.out."},
    {"self_attn_layer_norm.", "attn_ln."},
    {"encoder_attn.q_proj.", "cross_attn.query."},
    {"encoder_attn.k_proj.", "cross_attn.key."},
    {"encoder_attn.v_proj.", "cross_attn.value."},
    {"encoder_attn.out_proj.", "cross_attn.out."},
    {"encoder_attn_layer_norm.", "cross_attn_ln."},
    {"final_layer_norm.", "mlp_ln."},
    {"fc1.", "mlp.0."},
    {"fc2.", "mlp.2."},
};

// Names compared as a whole. The convolutions keep their names but still need entries, since a
// name found in neither table is refused.
constexpr Rename wholeNames[] = {
    {"encoder.conv1.weight", "encoder.conv1.weight"},
    {"encoder.conv1.bias", "encoder.conv1.bias"},
    {"encoder.conv2.weight", "encoder.conv2.weight"},
    {"encoder.conv2.bias", "encoder.conv2.bias"},
    {"encoder.embed_positions.weight", "encoder.positional_embedding"},
    {"encoder.layer_norm.weight", "encoder.ln_post.weight"},
    {"encoder.layer_norm.bias", "encoder.ln_post.bias"},
    {"decoder.embed_tokens.weight", "decoder.token_embedding.weight"},
    {"decoder.embed_positions.weight", "decoder.positional_embedding"},
    {"decoder.layer_norm.weight", "decoder.ln.weight"},
    {"decoder.layer_norm.bias", "decoder.ln.bias"},
};

}  // namespace layout_detail

// For instance "model.decoder.layers.0.encoder_attn.q_proj.weight" becomes
// "decoder.blocks.0.cross_attn.query.weight". The layer number isn't compared with a model's layer
// count.
std::optional<std::string> openaiName(std::string_view name) {
  using namespace layout_detail;
  if (name == "proj_out.weight") return std::string{};
  // The prefix is optional, so names with and without it map alike.
  if (name.starts_with("model.")) name.remove_prefix(6);
  for (const auto& [from, to] : wholeNames)
    if (name == from) return std::string(to);
  for (std::string_view side : {"encoder", "decoder"}) {
    const std::string layers = std::string(side) + ".layers.";
    if (!name.starts_with(layers)) continue;
    std::string_view rest = name.substr(layers.size());
    int index = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), index);
    // A number has to be read and a dot has to follow it; "encoder.layers.3" and
    // "encoder.layers.3x.fc1.weight" both give none. The parsed value itself goes unused, as the
    // digits are copied as text.
    if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != '.') return std::nullopt;
    const std::string_view number = rest.substr(0, static_cast<std::size_t>(end - rest.data()));
    rest = rest.substr(number.size() + 1);
    for (const auto& [from, to] : layerParts) {
      if (!rest.starts_with(from)) continue;
      const std::string_view leaf = rest.substr(from.size());
      // The leaf must match in full, so a longer name such as "fc1.weight.extra" isn't taken for a
      // weight.
      if (leaf != "weight" && leaf != "bias") return std::nullopt;
      // Encoder layers have no cross attention, and `block` lists none for them.
      if (side == "encoder" && from.starts_with("encoder_attn")) return std::nullopt;
      return std::string(side) + ".blocks." + std::string(number) + "." + std::string(to) + std::string(leaf);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace StudioAudio::Models::Layout
