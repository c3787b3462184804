#pragma once
// Small audio files for the dictation and word guard tests, written and read by the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AudioCore/Decoder.hpp"
#include "AudioCore/FileWriter.hpp"

namespace DictationTest {

// A private folder, removed with the object.
struct Folder {
  std::filesystem::path path;
  Folder() {
    std::string name = (std::filesystem::temp_directory_path() / "corvane-dictation-XXXXXX").string();
    path = ::mkdtemp(name.data());
  }
  ~Folder() { std::filesystem::remove_all(path); }
};

// A 24-bit WAV of interleaved frames.
inline void writeWav(const std::filesystem::path& file, int channels, const std::vector<float>& samples) {
  auto writer = AudioCore::FileWriter::open(file, AudioCore::FileWriter::Kind::Wav(), channels);
  ASSERT_TRUE(writer.has_value());
  ASSERT_TRUE(writer->write(samples.data(), std::int64_t(samples.size()) / channels).has_value());
  ASSERT_TRUE(writer->close().has_value());
}

// The header of a growing one-channel take as the engine writes it (68 bytes): "caff", its
// version, a description of 32 bytes and a data chunk of unknown size.
inline std::vector<std::uint8_t> takeHeader() {
  std::vector<std::uint8_t> out{'c', 'a', 'f', 'f', 0, 1, 0, 0};
  const auto chunk = [&](std::string_view type, std::uint64_t size) {
    out.insert(out.end(), type.begin(), type.end());
    for (int i = 7; i >= 0; --i) out.push_back(std::uint8_t(size >> (8 * i)));
  };
  chunk("desc", 32);
  out.resize(out.size() + 32);
  chunk("data", ~std::uint64_t{0});
  out.resize(68);
  out[8 + 12 + 24 + 3] = 1;  // channels per frame
  return out;
}

// Every frame of a file, interleaved, and its channel count.
inline std::vector<float> readAll(const std::filesystem::path& file, int* channels = nullptr) {
  auto decoder = AudioCore::Decoder::open(file);
  if (!decoder) return {};
  if (channels != nullptr) *channels = decoder->channels;
  std::vector<float> out, block(8192 * 2);
  while (true) {
    auto n = decoder->read(block.data(), 8192);
    if (!n || *n == 0) break;
    out.insert(out.end(), block.begin(), block.begin() + *n * decoder->channels);
  }
  return out;
}

}  // namespace DictationTest
