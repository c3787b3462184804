/*
 * Turns a folder of transformers files into one whisper.cpp model file, and checks whether a file
 * is such a model. Both directions meet in the hyperparameters: they are bounded first, and Layout
 * then derives from them the list of tensors, with names, shapes and types, that a model must
 * hold. Conversion matches the folder's weights to that list and writes header, filters,
 * vocabulary and tensors in a fixed order, and the check walks the same order from the front of a
 * mapped file. Failures come back as a ModelError that tells a cut file from a damaged one, and
 * another format from no model at all.
 */
#include "StudioAudio/models/WhisperFormat.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <cvw_whisper.h>

#include "MappedFile.hpp"
#include "ModelOutFile.hpp"
#include "Safetensors.hpp"
#include "StudioAudio/models/ModelTexts.hpp"
#include "VezuveVor/base/JsonReader.hpp"
#include "WhisperLayout.hpp"

namespace StudioAudio::Models {

std::string_view kindName(ModelKind kind) {
  switch (kind) {
    case ModelKind::tiny: return "tiny";
    case ModelKind::base: return "base";
    case ModelKind::small: return "small";
    case ModelKind::medium: return "medium";
    case ModelKind::large: return "large";
  }
  // Reached only by a value that is none of the cases above. The switch has no default, so a
  // compiler can warn when a kind is added without a name.
  return "tiny";
}

std::string ModelInfo::kindText() const { return std::string(kindName(kind)) + (multilingual ? "" : ".en"); }

// Gives for example whisper-tiny.en or whisper-large. Store::import installs under this id, so it
// has to stay within the lower-case letters, digits, dots and dashes that the store accepts.
std::string ModelInfo::id() const { return "whisper-" + kindText(); }

bool ModelInfo::aligned() const {
  // Decoder layers and heads of tiny, base, small, medium and large.
  constexpr std::pair<int, int> decoders[] = {{4, 6}, {6, 8}, {12, 12}, {24, 16}, {32, 20}};
  // The kind's numeric value is the index, so the rows must keep the order of the enumerators.
  // Both numbers must agree: a large encoder with 4 decoder layers and 20 heads gives {4, 20}
  // against {32, 20}, and is not aligned.
  return decoders[static_cast<int>(kind)] == std::pair{textLayers, textHeads};
}

namespace whisper_format_detail {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Layout::Hparams;

// The encoder's depth alone decides the size. A depth without a case gives nothing, which unusable
// turns into a refusal, so code that runs after unusable may dereference the result.
std::optional<ModelKind> kindOf(int audioLayers) {
  switch (audioLayers) {
    case 4: return ModelKind::tiny;
    case 6: return ModelKind::base;
    case 12: return ModelKind::small;
    case 24: return ModelKind::medium;
    case 32: return ModelKind::large;
    default: return std::nullopt;
  }
}

constexpr std::int32_t maxAudioContext = 1500, maxTextContext = 448, maxHeads = 64;

// The hyperparameters whisper.cpp can work with: known encoder depths, 80 or 128 mel bands, one
// width for both halves that the heads divide, contexts and a vocabulary of sensible sizes.
std::optional<ModelError> unusable(const Hparams& h) {
  using enum ModelError::Kind;
  // Both ends are included.
  const auto within = [](std::int32_t v, std::int32_t low, std::int32_t high) { return v >= low && v <= high; };
  // The order matters: the heads are known to be at least 1 before they divide the widths, so the
  // remainders can't divide by zero. These wide limits answer damaged, while the narrower ones
  // further down answer unknownSize, and hparamsOf tells the two apart.
  if (!within(h.vocabulary, 1, 1 << 20) || !within(h.audioContext, 1, 1 << 16) || !within(h.textContext, 1, 1 << 16) ||
      !within(h.audioState, 1, 1 << 14) || h.textState != h.audioState || !within(h.audioHeads, 1, h.audioState) ||
      !within(h.textHeads, 1, h.textState) || h.audioState % h.audioHeads != 0 || h.textState % h.textHeads != 0 ||
      !within(h.textLayers, 1, 64) || !within(h.audioLayers, 1, 64) || !within(h.ftype, 0, 1 << 16))
    return ModelError::of(damaged, Texts::damaged);
  // The engine's working memory grows with the square of the contexts and with the heads (its
  // attention), not with the file: no Whisper model reads more than its 30 s window (1500 frames)
  // or 448 tokens, or has more than 20 heads (64 leaves room).
  if (!kindOf(h.audioLayers) || (h.mels != 80 && h.mels != 128) || h.audioContext > maxAudioContext ||
      h.textContext > maxTextContext || h.audioHeads > maxHeads || h.textHeads > maxHeads)
    return ModelError::of(damaged, Texts::unknownSize);
  return std::nullopt;
}

// GPT-2's printable stand-ins for bytes (bytes_to_unicode), turned back into the bytes.
const std::map<char32_t, std::uint8_t>& byteOfStandIn() {
  // Printable bytes stand for themselves; the other 68 take the code points from 256 on, in byte
  // order. The space, 0x20, comes after 32 other unprintable bytes and so is 256 + 32 = U+0120.
  // The highest is U+0143, so UTF-8 needs at most two bytes for any of them.
  static const auto table = [] {
    std::map<char32_t, std::uint8_t> out;
    int extra = 0;
    for (int b = 0; b < 256; ++b) {
      const bool printable = (b >= '!' && b <= '~') || (b >= 0xA1 && b <= 0xAC) || (b >= 0xAE && b <= 0xFF);
      out[printable ? static_cast<char32_t>(b) : static_cast<char32_t>(256 + extra++)] = static_cast<std::uint8_t>(b);
    }
    return out;
  }();
  return table;
}

// Decodes UTF-8 one code point at a time and looks each up. The bytes C4 A0 give (0x04 << 6) |
// 0x20 = 0x120, which is a space, so a vocabulary key beginning with them becomes a token
// beginning with a space. A character cut short, or one that stands for no byte, refuses the whole
// token.
std::optional<std::string> tokenBytes(std::string_view text) {
  std::string bytes;
  const auto& table = byteOfStandIn();
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    char32_t code;
    std::size_t length;
    if (lead < 0x80) {
      code = lead, length = 1;
    } else if ((lead & 0xE0) == 0xC0 && i + 1 < text.size()) {
      code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu), length = 2;
    } else {
      return std::nullopt;  // every stand-in lies below U+0800
    }
    const auto found = table.find(code);
    if (found == table.end()) return std::nullopt;
    bytes.push_back(static_cast<char>(found->second));
    i += length;
  }
  return bytes;
}

// A file that isn't there is answered as notModel, since the folder may be something else
// entirely; one that is there but can't be used is damaged.
std::expected<Json, ModelError> readJson(const fs::path& folder, std::string_view name) {
  const fs::path file = folder / name;
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return std::unexpected(ModelError::of(ModelError::Kind::notModel, Texts::folderMissing, name));
  const auto size = fs::file_size(file, error);
  std::string text;
  // A file over 64 MB, or one that can't be read to its full size, leaves the text empty. Empty
  // text is not JSON, so the one test after the parse answers for these cases too.
  if (!error && size <= (64u << 20)) {
    std::ifstream in(file, std::ios::binary);
    text.resize(size);
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) text.clear();
  }
  auto parsed = VezuveVor::JsonReader::parse(text, 16);
  if (!parsed || !parsed->is_object()) return std::unexpected(ModelError::of(ModelError::Kind::damaged, Texts::folderDamaged, name));
  return std::move(*parsed);
}

std::expected<Hparams, ModelError> hparamsOf(const Json& config) {
  namespace R = VezuveVor::JsonReader;
  if (auto type = R::string(config, "model_type"); !type || *type != "whisper")
    return std::unexpected(ModelError::of(ModelError::Kind::notModel, Texts::folderNotWhisper));
  Hparams h;
  // Each key is paired with the field it fills. There is one width in the config, d_model, and it
  // is copied to the decoder's after the loop; a key that is absent or no 32-bit integer refuses
  // the folder.
  const std::pair<std::string_view, std::int32_t*> fields[] = {
      {"vocab_size", &h.vocabulary},          {"max_source_positions", &h.audioContext},
      {"d_model", &h.audioState},             {"encoder_attention_heads", &h.audioHeads},
      {"encoder_layers", &h.audioLayers},     {"max_target_positions", &h.textContext},
      {"decoder_attention_heads", &h.textHeads}, {"decoder_layers", &h.textLayers},
      {"num_mel_bins", &h.mels}};
  for (const auto& [key, field] : fields) {
    auto value = R::int32(config, key);
    if (!value) return std::unexpected(ModelError::of(ModelError::Kind::damaged, Texts::folderDamaged, "config.json"));
    *field = *value;
  }
  h.textState = h.audioState;
  // The matrices are kept in 8 bits where their rows are whole blocks of 32 (every model's are):
  // half the size of float16, and whisper.cpp hears with them in about two thirds of the time for
  // the same words. Else float16.
  h.ftype = h.audioState % 32 == 0 ? Layout::q8Ftype : 1;
  if (auto problem = unusable(h)) {
    // An unknown size is passed on as it is, being no damage. The other refusal is replaced by one
    // that names config.json, the file the numbers came from.
    if (problem->sentence == Texts::unknownSize) return std::unexpected(*problem);
    return std::unexpected(ModelError::of(ModelError::Kind::damaged, Texts::folderDamaged, "config.json"));
  }
  return h;
}

// The filters in whisper.cpp's order ([mels][201]). preprocessor_config.json holds them either so
// (the hub's files of the openai models) or as the feature extractor makes them ([201][mels]).
std::expected<std::vector<float>, ModelError> filtersOf(const Json& preprocessor, int mels) {
  const auto bad = std::unexpected(ModelError::of(ModelError::Kind::damaged, Texts::folderDamaged, "preprocessor_config.json"));
  const Json* rows = VezuveVor::JsonReader::member(preprocessor, "mel_filters");
  if (!rows || !rows->is_array()) return bad;
  // The number of rows tells the two layouts apart. This is unambiguous because mels has passed
  // unusable and is 80 or 128, never 201.
  const bool melMajor = rows->size() == static_cast<std::size_t>(mels);
  if (!melMajor && rows->size() != Layout::fftBins) return bad;
  const std::size_t columns = melMajor ? Layout::fftBins : static_cast<std::size_t>(mels);
  std::vector<float> out(static_cast<std::size_t>(mels) * Layout::fftBins);
  for (std::size_t r = 0; r < rows->size(); ++r) {
    const Json& row = (*rows)[r];
    if (!row.is_array() || row.size() != columns) return bad;
    for (std::size_t c = 0; c < columns; ++c) {
      if (!row[c].is_number()) return bad;
      // Both layouts land in the same place: filter 2, bin 5 is row 2, column 5 in one and row 5,
      // column 2 in the other, and either way goes to 2 * 201 + 5 = 407.
      out[melMajor ? r * Layout::fftBins + c : c * Layout::fftBins + r] = row[c].get<float>();
    }
  }
  return out;
}

std::expected<std::vector<std::string>, ModelError> vocabularyOf(const Json& vocab, int size) {
  const auto bad = std::unexpected(ModelError::of(ModelError::Kind::damaged, Texts::folderDamaged, "vocab.json"));
  // Fewer tokens than the config's vocabulary size are accepted, none or more are not. The ids
  // must then run from 0 to the number of tokens less one.
  if (vocab.size() == 0 || vocab.size() > static_cast<std::size_t>(size)) return bad;
  // Optional, so that a slot already holding an empty token still differs from one not yet filled.
  std::vector<std::optional<std::string>> byId(vocab.size());
  for (const auto& [key, value] : vocab.items()) {
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() >= byId.size()) return bad;
    auto& slot = byId[value.get<std::size_t>()];
    auto bytes = tokenBytes(key);
    // A filled slot means that two keys share an id. Refusing that here is what lets the loop
    // below dereference every slot.
    if (slot || !bytes) return bad;
    slot = std::move(*bytes);
  }
  std::vector<std::string> out;
  out.reserve(byId.size());
  for (auto& token : byId) out.push_back(std::move(*token));  // n distinct ids below n: every slot is filled
  return out;
}

// Writes the tensor's elements in the given type, whatever type the weights have. Write failures
// aren't looked at here: convert asks finish() once at the end.
void putData(ModelOutFile& out, const Safetensors::Tensor& tensor, Layout::Type type) {
  std::vector<std::byte> bytes;
  if (type == Layout::Type::f32) {
    bytes.resize(static_cast<std::size_t>(tensor.count) * 4);
    for (std::int64_t i = 0; i < tensor.count; ++i) {
      const float value = tensor.at(i);
      std::memcpy(bytes.data() + i * 4, &value, 4);
    }
  } else if (type == Layout::Type::q8_0) {
    // Quantized a slice at a time: a model's largest matrix is 200 MB of floats.
    constexpr std::int64_t slice = 32 * 4096;
    std::vector<float> values;
    // A slice is 131072 elements, a multiple of the 32 in a block, so no block is split between
    // two slices. A 384 by 1500 matrix has 576000 elements: four full slices and a last one of
    // 51712, which is 1616 blocks.
    for (std::int64_t from = 0; from < tensor.count; from += slice) {
      const std::int64_t count = std::min(slice, tensor.count - from);
      values.resize(static_cast<std::size_t>(count));
      for (std::int64_t i = 0; i < count; ++i) values[static_cast<std::size_t>(i)] = tensor.at(from + i);
      // The buffer is made large enough for the slice first, then cut to the size the quantizer
      // returns, so that write sends just that.
      bytes.resize(static_cast<std::size_t>(*Layout::bytesOf(type, count)));
      bytes.resize(cvw_quantize_q8_0(values.data(), values.size(), bytes.data()));
      out.write(bytes);
    }
    // The slices are already written; going on to the write at the end would repeat the last one.
    return;
  } else {
    bytes.resize(static_cast<std::size_t>(tensor.count) * 2);
    for (std::int64_t i = 0; i < tensor.count; ++i) {
      const std::uint16_t value = tensor.halfAt(i);
      std::memcpy(bytes.data() + i * 2, &value, 2);
    }
  }
  out.write(bytes);
}

// The transformers tensor that gives a whisper.cpp tensor, its shape the spec's reversed (a
// convolution's bias [n] stands for [n, 1]).
bool fits(const Safetensors::Tensor& tensor, const Layout::TensorSpec& spec) {
  std::vector<std::int64_t> reversed(spec.ne.rbegin(), spec.ne.rend());
  if (tensor.shape == reversed) return true;
  // A spec of {1, 384} reverses to {384, 1}, and a plain {384} is taken as well. The elements and
  // their order are the same, so the data needs no change.
  return spec.ne.size() == 2 && spec.ne[0] == 1 && tensor.shape == std::vector<std::int64_t>{spec.ne[1]};
}

}  // namespace whisper_format_detail

std::expected<void, ModelError> WhisperFormat::convert(const std::filesystem::path& folder,
                                                       const std::filesystem::path& outFile, std::stop_token stop) {
  using namespace whisper_format_detail;
  using enum ModelError::Kind;
  // Everything in the folder is read and matched before outFile is created, so a folder that is
  // refused leaves no output behind. The config comes first because its numbers size the filters,
  // the vocabulary and the tensor list.
  auto config = readJson(folder, "config.json");
  if (!config) return std::unexpected(config.error());
  auto hparams = hparamsOf(*config);
  if (!hparams) return std::unexpected(hparams.error());
  auto preprocessor = readJson(folder, "preprocessor_config.json");
  if (!preprocessor) return std::unexpected(preprocessor.error());
  auto filters = filtersOf(*preprocessor, hparams->mels);
  if (!filters) return std::unexpected(filters.error());
  auto vocabJson = readJson(folder, "vocab.json");
  if (!vocabJson) return std::unexpected(vocabJson.error());
  auto vocabulary = vocabularyOf(*vocabJson, hparams->vocabulary);
  if (!vocabulary) return std::unexpected(vocabulary.error());

  std::error_code error;
  if (!fs::is_regular_file(folder / "model.safetensors", error))
    return std::unexpected(ModelError::of(notModel, Texts::folderMissing, "model.safetensors"));
  auto weights = Safetensors::open(folder / "model.safetensors");
  if (!weights) return std::unexpected(ModelError::of(damaged, Texts::notSafetensors));
  const auto damagedWeights = std::unexpected(ModelError::of(damaged, Texts::folderDamaged, "model.safetensors"));
  // The pointers lead into the map held by weights, which must stay alive and unchanged until the
  // last tensor is written.
  std::map<std::string, const Safetensors::Tensor*> byName;
  for (const auto& [name, tensor] : weights->tensors()) {
    auto renamed = Layout::openaiName(name);
    // No name at all means an unknown tensor and refuses the folder; an empty name means one that
    // is known but left out of the output. Two tensors that map to one name are refused as well.
    if (!renamed) return damagedWeights;
    if (!renamed->empty() && !byName.emplace(*renamed, &tensor).second) return damagedWeights;
  }
  const auto specs = *Layout::tensors(*hparams);
  // With equal counts and each spec found below, no weight is left over unnoticed, and the lookup
  // by name while writing can't fail.
  if (byName.size() != specs.size()) return damagedWeights;
  for (const auto& spec : specs) {
    const auto found = byName.find(spec.name);
    if (found == byName.end() || !fits(*found->second, spec)) return damagedWeights;
  }

  auto out = ModelOutFile::create(outFile, error);
  if (!out.ok()) return std::unexpected(ModelError::of(files, Texts::filesFailed, outFile.parent_path().string()));
  // From here on the order and widths are the file format. WhisperFormat::check reads the same
  // sequence back, so a change to one needs the same change in the other.
  out.put(Layout::magic);
  for (auto field : hparams->fields()) out.put(field);
  out.put(std::int32_t{hparams->mels});
  out.put(std::int32_t{Layout::fftBins});
  out.write(filters->data(), filters->size() * sizeof(float));
  // The number of tokens that follow, which may be lower than the vocabulary size in the
  // hyperparameters.
  out.put(static_cast<std::int32_t>(vocabulary->size()));
  for (const auto& token : *vocabulary) {
    out.put(static_cast<std::int32_t>(token.size()));
    out.write(token.data(), token.size());
  }
  weights->sequential();
  for (const auto& spec : specs) {
    // Looked at between tensors, so a stop request waits until the tensor being written is done.
    if (stop.stop_requested()) return std::unexpected(ModelError::of(cancelled, Texts::cancelled));
    // A tensor's record is its number of dimensions, name length and type, then the dimensions,
    // the name without a terminator, and the data.
    out.put(static_cast<std::int32_t>(spec.ne.size()));
    out.put(static_cast<std::int32_t>(spec.name.size()));
    out.put(static_cast<std::int32_t>(spec.type));
    for (auto n : spec.ne) out.put(static_cast<std::int32_t>(n));
    out.write(spec.name.data(), spec.name.size());
    putData(out, *byName.at(spec.name), spec.type);
  }
  if (out.finish()) return std::unexpected(ModelError::of(files, Texts::filesFailed, outFile.parent_path().string()));
  return {};
}

namespace whisper_format_detail {

// Why a path given as a model could not be opened.
ModelError unopened(const fs::path& file, std::error_code error) {
  using enum ModelError::Kind;
  // The second code means that something earlier in the path is a file and not a folder, so the
  // path given doesn't exist either.
  if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
    return ModelError::of(missing, Texts::missing, file.string());
  if (error == std::errc::is_a_directory || error == std::errc::invalid_argument)
    return ModelError::of(notModel, Texts::notModel);
  // The rest, such as a file the user has no permission to read.
  return ModelError::of(files, Texts::unreadable, file.string());
}

// What a file that is not a whisper.cpp model is, from its first bytes.
ModelError otherKind(std::span<const std::byte> bytes) {
  using enum ModelError::Kind;
  // Past the end this gives 0x100, a value no byte has, so the comparisons below need no length
  // test of their own.
  const auto byte = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned>(bytes[i]) : 0x100u; };
  const auto starts = [&](std::string_view text) {
    return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
  };
  if (starts("GGUF")) return ModelError::of(otherFormat, Texts::ggufFile);
  // PyTorch saves either a zip archive, which begins with PK, or a bare pickle, which begins with
  // 0x80 and its protocol number, here 2 to 5.
  if (starts("PK\x03\x04") || (byte(0) == 0x80 && byte(1) >= 2 && byte(1) <= 5))
    return ModelError::of(otherFormat, Texts::pytorchFile);
  // Ten bytes are the least a safetensors file can have: the 8-byte length and a header of {}. The
  // test also keeps the subtraction of 8 from wrapping, and the header must fit in what follows
  // its length.
  if (bytes.size() >= 10) {
    std::uint64_t header = 0;
    std::memcpy(&header, bytes.data(), 8);
    if (header >= 2 && header <= bytes.size() - 8 && byte(8) == '{') return ModelError::of(otherFormat, Texts::safetensorsFile);
  }
  // ONNX is a protocol buffer ModelProto: ir_version (field 1, a small varint) and then the
  // producer, domain, version or opset fields (2, 3, 4, 5, 7, 8).
  const std::set<unsigned> next{0x12, 0x1a, 0x20, 0x2a, 0x3a, 0x42};
  // A protocol buffer tag is the field number times 8 plus the wire type: 0x08 is field 1 as a
  // varint, and 0x12 is 2 * 8 + 2, field 2 with a length before it.
  if (byte(0) == 0x08 && byte(1) >= 1 && byte(1) <= 0x20 && next.contains(byte(2)))
    return ModelError::of(otherFormat, Texts::onnxFile);
  static constexpr unsigned char magicBytes[4] = {0x6c, 0x6d, 0x67, 0x67};
  // One to three bytes that agree with the start of the magic are taken for a model cut off early.
  // An empty file is no model.
  if (!bytes.empty() && bytes.size() < 4 && std::memcmp(bytes.data(), magicBytes, bytes.size()) == 0)
    return ModelError::of(incomplete, Texts::incomplete);
  return ModelError::of(notModel, Texts::notModel);
}

}  // namespace whisper_format_detail

std::expected<ModelInfo, ModelError> WhisperFormat::check(const std::filesystem::path& file) {
  using namespace whisper_format_detail;
  using enum ModelError::Kind;
  std::error_code error;
  auto mapped = MappedFile::open(file, error);
  if (!mapped) return std::unexpected(unopened(file, error));
  ByteCursor at{mapped->bytes()};
  // Two answers are kept apart throughout: cut when the bytes run out before the format does, bad
  // when the bytes are there but wrong.
  const auto cut = std::unexpected(ModelError::of(incomplete, Texts::incomplete));
  const auto bad = std::unexpected(ModelError::of(damaged, Texts::damaged));
  // A read that finds too few bytes gives an empty optional, which also differs from the magic, so
  // files shorter than four bytes go to otherKind too.
  if (at.read<std::uint32_t>() != Layout::magic) return std::unexpected(otherKind(mapped->bytes()));

  Hparams h;
  // Listed in the order the file holds them, which is not grouped the same way everywhere: mels
  // and ftype come last.
  std::array<std::int32_t*, 11> fields{&h.vocabulary, &h.audioContext, &h.audioState, &h.audioHeads,
                                       &h.audioLayers, &h.textContext,  &h.textState,  &h.textHeads,
                                       &h.textLayers,  &h.mels,         &h.ftype};
  for (auto* field : fields) {
    auto value = at.read<std::int32_t>();
    if (!value) return cut;
    *field = *value;
  }
  // Must come before the numbers are used: it keeps the tensor list small, makes mels positive for
  // the size computed below, and guarantees the kind looked up at the end.
  if (auto problem = unusable(h)) return std::unexpected(*problem);
  const auto specs = Layout::tensors(h);
  if (!specs) return std::unexpected(ModelError::of(damaged, Texts::unknownSize));

  const auto mels = at.read<std::int32_t>();
  const auto bins = at.read<std::int32_t>();
  // Testing the second value is enough, since a read that fails for want of bytes leaves too few
  // for the next. The tensor heads below rely on the same.
  if (!bins) return cut;
  if (*mels != h.mels || *bins != Layout::fftBins) return bad;
  // For 80 mel bands this is 80 * 201 * 4 = 64320 bytes.
  const auto filters = at.take(static_cast<std::uint64_t>(h.mels) * Layout::fftBins * sizeof(float));
  if (!filters) return cut;
  // Copied out one at a time because the place in the mapped file need not be aligned for a float.
  // A single NaN or infinity refuses the file.
  for (std::size_t i = 0; i < filters->size(); i += sizeof(float)) {
    float value;
    std::memcpy(&value, filters->data() + i, sizeof value);
    if (!std::isfinite(value)) return bad;
  }

  const auto tokens = at.read<std::int32_t>();
  if (!tokens) return cut;
  if (*tokens < 0 || *tokens > h.vocabulary) return bad;
  for (std::int32_t i = 0; i < *tokens; ++i) {
    // Read as unsigned, so a negative length such as -1 becomes 4294967295 and fails the limit of
    // 1024.
    const auto length = at.read<std::uint32_t>();
    if (!length) return cut;
    if (*length > 1024) return bad;
    if (!at.take(*length)) return cut;
  }

  // The pointers lead into specs, which outlives the map. The transparent comparison lets a name
  // be looked up straight from the mapped bytes without building a string.
  std::map<std::string, const Layout::TensorSpec*, std::less<>> expected;
  for (const auto& spec : *specs) expected.emplace(spec.name, &spec);
  std::set<std::string, std::less<>> seen;
  // Each turn either returns or adds one new name to seen, so the loop ends once every expected
  // tensor has been met. Their order in the file doesn't matter.
  while (seen.size() < expected.size()) {
    if (at.atEnd()) return cut;
    const auto dims = at.read<std::int32_t>();
    const auto length = at.read<std::int32_t>();
    const auto type = at.read<std::int32_t>();
    if (!type) return cut;
    if (*dims < 1 || *dims > 3 || *length < 1 || *length > 256) return bad;
    std::vector<std::int64_t> ne;
    for (std::int32_t d = 0; d < *dims; ++d) {
      const auto n = at.read<std::int32_t>();
      if (!n) return cut;
      ne.push_back(*n);
    }
    const auto name = at.take(static_cast<std::uint64_t>(*length));
    if (!name) return cut;
    const std::string_view text(reinterpret_cast<const char*>(name->data()), name->size());
    const auto spec = expected.find(text);
    // Refuses a name the model shouldn't have, one met before, and one whose shape or type differs
    // from what the hyperparameters call for.
    if (spec == expected.end() || seen.contains(text) || spec->second->ne != ne ||
        static_cast<std::int32_t>(spec->second->type) != *type)
      return bad;
    seen.emplace(text);
    // The size comes from the spec and not from the file's own numbers, which were just found
    // equal to it. The data is stepped over without a look at its values.
    const auto bytes = Layout::bytesOf(spec->second->type, spec->second->count());
    if (!bytes) return bad;
    if (!at.take(static_cast<std::uint64_t>(*bytes))) return cut;
  }
  // With all tensors met, nothing may follow.
  if (!at.atEnd()) return std::unexpected(ModelError::of(damaged, Texts::extraBytes));

  ModelInfo info;
  info.kind = *kindOf(h.audioLayers);
  // Told from the vocabulary size alone; kindText adds .en when this is false.
  info.multilingual = h.vocabulary >= Layout::multilingualVocabulary;
  info.size = static_cast<std::int64_t>(mapped->size());
  info.vocabulary = h.vocabulary;
  info.audioLayers = h.audioLayers;
  info.textLayers = h.textLayers;
  info.mels = h.mels;
  info.textHeads = h.textHeads;
  return info;
}

}  // namespace StudioAudio::Models
