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
