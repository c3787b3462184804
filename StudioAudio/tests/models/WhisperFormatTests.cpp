// The whisper.cpp model file made from a transformers folder, and the check that refuses every
// file that is not a whole model of a known kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "ModelFixtures.hpp"
#include "StudioAudio/dictation/WhisperSpeech.hpp"
#include "StudioAudio/models/ModelTexts.hpp"
#include "StudioAudio/models/WhisperFormat.hpp"

namespace whisper_format_tests {
namespace {

namespace fs = std::filesystem;
namespace M = StudioAudio::Models;
using namespace ModelFixtures;

struct Scratch {
  fs::path path;
  Scratch() {
    char name[] = "/tmp/corvane-models-XXXXXX";
    path = ::mkdtemp(name);
  }
  ~Scratch() { fs::remove_all(path); }
};

std::uint16_t half(float v) { return std::bit_cast<std::uint16_t>(static_cast<_Float16>(v)); }

template <class T>
T at(const std::string& bytes, std::size_t offset) {
  T v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// A dtype of the weights, and whether the filters are kept mel by mel.
class WhisperFormatTest : public ::testing::TestWithParam<std::pair<std::string, bool>> {};

// From each accepted dtype and either order of the filters the same file: reversed shapes, 8-bit matrices, float16
// convolutions, float32 biases and positional embeddings, the convolutions' biases as [n, 1], the filters transposed, the tokens as bytes.
TEST_P(WhisperFormatTest, ConvertsAFolderIntoAFileTheCheckAccepts) {
  Scratch scratch;
  makeFolder(scratch.path / "hf", GetParam().first, GetParam().second);
  const fs::path out = scratch.path / "model.bin";
  ASSERT_TRUE(M::WhisperFormat::convert(scratch.path / "hf", out).has_value());
  EXPECT_EQ(2, std::distance(fs::directory_iterator(scratch.path), {}));  // the folder and the file, no work file
  const std::string bytes = readAll(out);
  ASSERT_EQ(0x67676d6cu, at<std::uint32_t>(bytes, 0));
  const Ggml file = parse(bytes);
  EXPECT_EQ((std::vector<std::int32_t>{vocabulary, audioContext, width, 2, 4, textContext, width, 2, 1, mels, 2007}),
            file.hparams);
  EXPECT_EQ(mels, file.filterMels);
  EXPECT_EQ(bins, file.filterBins);
  EXPECT_EQ(filterOf(0, 1), file.filters[1 * bins + 0]);
  EXPECT_EQ(filterOf(200, 79), file.filters[79 * bins + 200]);
  EXPECT_EQ(filterOf(3, 2), file.filters[2 * bins + 3]);
  std::vector<std::string> expectedTokens;
  for (const auto& [text, raw] : tokens()) expectedTokens.push_back(raw);
  EXPECT_EQ(expectedTokens, file.tokens);

  EXPECT_EQ(4u * 15 + 7 + 24 + 4, file.tensors.size());
  EXPECT_FALSE(file.tensors.contains("proj_out.weight"));

  const auto conv = file.tensors.at("encoder.conv1.weight");
  EXPECT_EQ((std::vector<std::int32_t>{3, mels, width}), conv.ne);
  EXPECT_EQ(1, conv.type);
  const int convT = indexOf("model.encoder.conv1.weight");
  for (std::int64_t i : {0, 1, 239, 1919})
    EXPECT_EQ(half(valueOf(convT, i)), at<std::uint16_t>(bytes, conv.data + 2 * i)) << i;

  const auto bias = file.tensors.at("encoder.conv2.bias");
  EXPECT_EQ((std::vector<std::int32_t>{1, width}), bias.ne);
  EXPECT_EQ(0, bias.type);
  EXPECT_EQ(valueOf(indexOf("model.encoder.conv2.bias"), 5), at<float>(bytes, bias.data + 4 * 5));

  const auto positions = file.tensors.at("encoder.positional_embedding");
  EXPECT_EQ((std::vector<std::int32_t>{width, audioContext}), positions.ne);
  EXPECT_EQ(0, positions.type);

  // The matrices in 8-bit blocks: per 32 values a float16 scale and 32 signed multiples of it.
  const auto cross = file.tensors.at("decoder.blocks.0.cross_attn.query.weight");
  EXPECT_EQ((std::vector<std::int32_t>{width, width}), cross.ne);
  EXPECT_EQ(8, cross.type);
  EXPECT_EQ(static_cast<std::size_t>(width * width / 32 * 34), cross.end - cross.data);
  const int crossT = indexOf("model.decoder.layers.0.encoder_attn.q_proj.weight");
  for (std::int64_t i : {0, 31, 32, 63, 1000, 1023}) {
    const std::size_t block = cross.data + static_cast<std::size_t>(i / 32) * 34;
    const float scale = static_cast<float>(std::bit_cast<_Float16>(at<std::uint16_t>(bytes, block)));
    const auto q = static_cast<std::int8_t>(bytes[block + 2 + static_cast<std::size_t>(i % 32)]);
    EXPECT_NEAR(valueOf(crossT, i), scale * q, 8.0f / 127) << i;
  }
  EXPECT_EQ(8, file.tensors.at("decoder.token_embedding.weight").type);
  const auto fc1 = file.tensors.at("encoder.blocks.3.mlp.0.weight");
  EXPECT_EQ((std::vector<std::int32_t>{width, 4 * width}), fc1.ne);
  EXPECT_EQ((std::vector<std::int32_t>{width}), file.tensors.at("decoder.ln.bias").ne);
  EXPECT_EQ(0, file.tensors.at("decoder.blocks.0.cross_attn_ln.weight").type);
  EXPECT_EQ((std::vector<std::int32_t>{width, vocabulary}), file.tensors.at("decoder.token_embedding.weight").ne);

  const auto info = M::WhisperFormat::check(out);
  ASSERT_TRUE(info.has_value()) << info.error().sentence;
  EXPECT_EQ(M::ModelKind::tiny, info->kind);
  EXPECT_FALSE(info->multilingual);
  EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), info->size);
  EXPECT_EQ("whisper-tiny.en", info->id());
}

INSTANTIATE_TEST_SUITE_P(Dtypes, WhisperFormatTest,
                         ::testing::Values(std::pair{"F32", false}, std::pair{"F16", false}, std::pair{"BF16", false},
                                           std::pair{"F32", true}));

// A folder that cannot be converted leaves the old target as it was and no work file beside it.
TEST(WhisperFormatConvert, RefusesAFolderThatIsNotAWholeWhisperModel) {
  Scratch scratch;
  auto withoutOne = hfTensors();
  withoutOne.erase(withoutOne.begin() + 3);
  struct Case {
    std::string what;
    std::function<void(const fs::path&)> spoil;
    std::string_view sentence;
  };
  const std::vector<Case> cases{
      {"no weights", [](const fs::path& f) { fs::remove(f / "model.safetensors"); },
       "This folder is not a Whisper model folder: model.safetensors is missing from it."},
      {"another model", [](const fs::path& f) { writeAll(f / "config.json", R"({"model_type": "bert"})"); },
       M::Texts::folderNotWhisper},
      {"a tensor missing", [&](const fs::path& f) { writeAll(f / "model.safetensors", safetensors("F32", withoutOne)); },
       "This Whisper model folder is damaged: model.safetensors cannot be read as it should be."},
      {"weights of another format", [](const fs::path& f) { writeAll(f / "model.safetensors", "\x08\x07\x12\x07pytorch"); },
       M::Texts::notSafetensors},
      {"a token id twice", [](const fs::path& f) { writeAll(f / "vocab.json", R"({"a": 0, "b": 0})"); },
       "This Whisper model folder is damaged: vocab.json cannot be read as it should be."},
  };
  for (const auto& c : cases) {
    const fs::path folder = scratch.path / "hf";
    fs::remove_all(folder);
    makeFolder(folder);
    c.spoil(folder);
    const fs::path out = scratch.path / "out" / "model.bin";
    fs::create_directories(out.parent_path());
    writeAll(out, "old");
    const auto made = M::WhisperFormat::convert(folder, out);
    ASSERT_FALSE(made.has_value()) << c.what;
    EXPECT_EQ(c.sentence, made.error().sentence) << c.what;
    EXPECT_EQ("old", readAll(out)) << c.what;
    EXPECT_EQ(1, std::distance(fs::directory_iterator(out.parent_path()), {})) << c.what;
  }
}

TEST(WhisperFormatConvert, AStopLeavesNothing) {
  Scratch scratch;
  makeFolder(scratch.path / "hf");
  std::stop_source stop;
  stop.request_stop();
  const auto made = M::WhisperFormat::convert(scratch.path / "hf", scratch.path / "model.bin", stop.get_token());
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(M::ModelError::Kind::cancelled, made.error().kind);
  EXPECT_EQ(1, std::distance(fs::directory_iterator(scratch.path), {}));
}

// Every kind of bad file is refused with the sentence that says what it is, and the engine is
// never handed one: chosen by path for dictation it is refused with the same sentence.
TEST(WhisperFormatCheck, RefusesPartialDamagedAndForeignFiles) {
  Scratch scratch;
  makeFolder(scratch.path / "hf");
  ASSERT_TRUE(M::WhisperFormat::convert(scratch.path / "hf", scratch.path / "good.bin").has_value());
  const std::string good = readAll(scratch.path / "good.bin");
  const Ggml file = parse(good);
  const auto& last = file.tensors.at(file.order.back());
  const auto& pe = file.tensors.at("encoder.positional_embedding");
  const auto& conv = file.tensors.at("encoder.conv1.weight");

  const auto put = [](std::string bytes, std::size_t offset, std::int32_t value) {
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
  };
  // A whole, consistent model whose audio context is `frames` long: its positional embedding grown to fit.
  const auto withAudioContext = [&](std::int32_t frames) {
    std::string header = good.substr(pe.header, pe.data - pe.header);
    std::memcpy(header.data() + 16, &frames, 4);
    std::string bytes = put(good.substr(0, pe.header), 4 + 4, frames) + header +
                        std::string(static_cast<std::size_t>(width) * static_cast<std::size_t>(frames) * 4, '\0') +
                        good.substr(pe.end);
    return bytes;
  };
  std::string renamed = good;
  renamed.replace(conv.data - 8, 1, "9");  // encoder.conv9.weight
  struct Case {
    std::string what;
    std::string bytes;
    std::string_view sentence;
  };
  const std::vector<Case> cases{
      {"cut in the magic", good.substr(0, 2), M::Texts::incomplete},
      {"cut in the hyperparameters", good.substr(0, 20), M::Texts::incomplete},
      {"cut in the filters", good.substr(0, 4 + 44 + 8 + 100), M::Texts::incomplete},
      {"cut in the vocabulary", good.substr(0, file.vocabAt + 6), M::Texts::incomplete},
      {"cut in a tensor's header", good.substr(0, file.tensorsAt + 5), M::Texts::incomplete},
      {"cut in a tensor's data", good.substr(0, last.data + 3), M::Texts::incomplete},
      {"cut between tensors", good.substr(0, last.header), M::Texts::incomplete},
      {"bad magic", "x" + good.substr(1), M::Texts::notModel},
      {"an unknown tensor", renamed, M::Texts::damaged},
      {"a wrong type", put(good, pe.header + 8, 1), M::Texts::damaged},
      {"a wrong shape", put(good, conv.header + 12, 4), M::Texts::damaged},
      {"a tensor of 2^31-1 dimensions", put(good, conv.header, 0x7fffffff), M::Texts::damaged},
      {"a vocabulary of 2^31-1 tokens", put(good, file.vocabAt, 0x7fffffff), M::Texts::damaged},
      {"a cut to a hundredth", good.substr(0, good.size() / 100), M::Texts::incomplete},
      {"a tensor twice", good + good.substr(last.header), M::Texts::extraBytes},
      {"extra bytes", good + std::string(4, '\0'), M::Texts::extraBytes},
      {"an unknown size", put(good, 4 + 16, 5), M::Texts::unknownSize},
      // The engine's attention over 65536 frames would take hundreds of gigabytes.
      {"an audio context past Whisper's window", withAudioContext(65536), M::Texts::unknownSize},
      {"safetensors", readAll(scratch.path / "hf" / "model.safetensors"), M::Texts::safetensorsFile},
      {"onnx", std::string("\x08\x08\x12\x07pytorch\x1a\x05" "2.1.0\x3a\x10") + std::string(64, '\x01'), M::Texts::onnxFile},
      {"gguf", "GGUF\x03\x00\x00\x00" + std::string(64, '\0'), M::Texts::ggufFile},
      {"a PyTorch archive", "PK\x03\x04" + std::string(64, '\0'), M::Texts::pytorchFile},
      {"text", "Just some notes about an episode.\n", M::Texts::notModel},
      {"empty", "", M::Texts::notModel},
  };
  for (const auto& c : cases) {
    writeAll(scratch.path / "bad.bin", c.bytes);
    const auto checked = M::WhisperFormat::check(scratch.path / "bad.bin");
    ASSERT_FALSE(checked.has_value()) << c.what;
    EXPECT_EQ(c.sentence, checked.error().sentence) << c.what;
    const auto opened = StudioAudio::WhisperSpeech::open(scratch.path / "bad.bin");
    ASSERT_FALSE(opened.has_value()) << c.what;
    EXPECT_EQ(c.sentence, opened.error()) << c.what;
  }
  const auto folder = M::WhisperFormat::check(scratch.path / "hf");
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(M::Texts::notModel, folder.error().sentence);
}

// A whole model whose decoder has other heads than whisper.cpp's model of its kind passes the
// check, but the kind's alignment heads do not fit it: it is heard without them. Given them, the
// engine failed to start its state and crashed cleaning up. The smallest real model, as the speech
// tests fetch it, with its decoder's six heads made three (still dividing its width).
TEST(WhisperSpeechOpen, AModelWithoutItsKindsHeadsIsHeardWithoutAlignmentHeads) {
  const fs::path real = SMALLEST_MODEL;
  if (!fs::exists(real)) GTEST_SKIP() << "the smallest model has not been fetched";
  Scratch scratch;
  std::string bytes = readAll(real);
  const auto original = M::WhisperFormat::check(real);
  ASSERT_TRUE(original.has_value());
  EXPECT_TRUE(original->aligned());
  const std::int32_t heads = 3;
  std::memcpy(bytes.data() + 4 + 4 * 7, &heads, 4);
  writeAll(scratch.path / "three-heads.bin", bytes);
  const auto info = M::WhisperFormat::check(scratch.path / "three-heads.bin");
  ASSERT_TRUE(info.has_value()) << info.error().sentence;
  EXPECT_FALSE(info->aligned());

  const auto speech = StudioAudio::WhisperSpeech::open(scratch.path / "three-heads.bin");
  ASSERT_TRUE(speech.has_value()) << speech.error();
  auto transcriber = (*speech)->transcriber("en", {.timed = true, .volatileResults = false, .stop = {}});
  ASSERT_TRUE(transcriber);
  std::vector<float> tone(2 * 16000);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.1f * std::sin(float(i) * 0.12f);
  ASSERT_TRUE(transcriber->analyze(tone));
  EXPECT_TRUE(transcriber->finish());
}

// A piece whose only sound lies in its laps into the neighbours (its first and last fifth of a
// second) has no voice of its own: nothing is heard, and the engine is not asked. Asked, it read a
// last window of a few hundredths of a second past its 30 s and aborted in its word-time alignment.
TEST(WhisperSpeechOpen, APieceWithVoiceOnlyInItsLapsHearsNothing) {
  const fs::path real = SMALLEST_MODEL;
  if (!fs::exists(real)) GTEST_SKIP() << "the smallest model has not been fetched";
  const auto speech = StudioAudio::WhisperSpeech::open(real);
  ASSERT_TRUE(speech.has_value()) << speech.error();
  // 30 s and a tenth or more: a last window of 11 to 30 hundredths.
  for (int hundredths : {11, 12, 13, 14, 20, 30}) {
    auto transcriber = (*speech)->transcriber("en", {.timed = true, .volatileResults = false, .stop = {}});
    ASSERT_TRUE(transcriber);
    std::vector<float> audio(std::size_t(30 * 16000 + hundredths * 160));
    for (std::size_t i = 0; i < 3200; ++i) audio[i] = 0.3f * std::sin(float(i) * 0.2f);
    for (std::size_t i = audio.size() - 3200; i < audio.size(); ++i) audio[i] = 0.3f * std::sin(float(i) * 0.2f);
    ASSERT_TRUE(transcriber->analyze(audio)) << hundredths;
    ASSERT_TRUE(transcriber->finish()) << hundredths;
    const auto results = transcriber->results();
    ASSERT_TRUE(results.has_value()) << hundredths;
    EXPECT_TRUE(results->empty()) << hundredths;
  }
}

// A piece of 30 s and 11 to 16 hundredths whose voice the engine hears nothing in (two tones):
// it read the last hundredths as a window of their own and aborted in its word-time alignment.
TEST(WhisperSpeechOpen, APieceALittleLongerThanAWindowIsHeardWithoutAnAbort) {
  const fs::path real = SMALLEST_MODEL;
  if (!fs::exists(real)) GTEST_SKIP() << "the smallest model has not been fetched";
  const auto speech = StudioAudio::WhisperSpeech::open(real);
  ASSERT_TRUE(speech.has_value()) << speech.error();
  for (int hundredths : {11, 12, 13, 14, 15, 16}) {
    auto transcriber = (*speech)->transcriber("en", {.timed = true, .volatileResults = false, .stop = {}});
    ASSERT_TRUE(transcriber);
    std::vector<float> audio(std::size_t(30 * 16000 + hundredths * 160));
    for (std::size_t i = 10 * 16000; i < 12 * 16000; ++i) audio[i] = 0.3f * std::sin(float(i) * 0.2f);
    for (std::size_t i = 20 * 16000; i < 20 * 16000 + 4000; ++i) audio[i] = 0.2f * std::sin(float(i) * 0.34f);
    ASSERT_TRUE(transcriber->analyze(audio)) << hundredths;
    EXPECT_TRUE(transcriber->finish()) << hundredths;
  }
}

// The encoder reads as much as a piece holds, a second more and 20 s at least, else a whole
// window: pieces of lengths on each side of those bounds are heard without an abort in the
// word-time alignment, which asserts that it has read all the audio left.
TEST(WhisperSpeechOpen, PiecesOfEveryLengthAreHeardWithoutAnAbort) {
  const fs::path real = SMALLEST_MODEL;
  if (!fs::exists(real)) GTEST_SKIP() << "the smallest model has not been fetched";
  const auto speech = StudioAudio::WhisperSpeech::open(real);
  ASSERT_TRUE(speech.has_value()) << speech.error();
  for (int hundredths : {50, 1890, 1900, 1910, 2890, 2899, 2900, 2901, 2910, 2990}) {
    auto transcriber = (*speech)->transcriber("en", {.timed = true, .volatileResults = false, .stop = {}});
    ASSERT_TRUE(transcriber);
    std::vector<float> audio(std::size_t(hundredths * 160));
    // A tone over the piece's last half second.
    for (std::size_t i = audio.size() - std::min<std::size_t>(audio.size(), 8000); i < audio.size(); ++i)
      audio[i] = 0.3f * std::sin(float(i) * 0.2f);
    ASSERT_TRUE(transcriber->analyze(audio)) << hundredths;
    EXPECT_TRUE(transcriber->finish()) << hundredths;
    EXPECT_TRUE(transcriber->results().has_value()) << hundredths;
  }
}

}  // namespace
}  // namespace whisper_format_tests
