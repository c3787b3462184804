#pragma once
// Made test audio: float WAV files, takes imported from them, temporary folders and outside tools.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <stdlib.h>

#include "AudioCore/Importer.hpp"

namespace StudioTest {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "studio-audio-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// A 32-bit float WAV of interleaved samples at 48 kHz.
inline void writeWav(const fs::path& file, const std::vector<float>& samples, std::uint16_t channels) {
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 4);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(3);
  u16(channels);
  u32(48000);
  u32(48000 * 4 * channels);
  u16(static_cast<std::uint16_t>(4 * channels));
  u16(32);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// `frames` frames of a sine at `hertz` and `amplitude`, the same in every channel.
inline std::vector<float> tone(std::int64_t frames, double hertz, double amplitude, int channels = 2) {
  std::vector<float> out(static_cast<std::size_t>(frames) * channels);
  for (std::int64_t i = 0; i < frames; ++i) {
    const float v = static_cast<float>(amplitude * std::sin(2 * M_PI * hertz * static_cast<double>(i) / 48000.0));
    for (int c = 0; c < channels; ++c) out[static_cast<std::size_t>(i * channels + c)] = v;
  }
  return out;
}

// A take (CAF) and its peaks file imported from a WAV through the engine's importer.
inline bool makeTake(const fs::path& wav, const fs::path& caf, const fs::path& peaks) {
  auto importer = AudioCore::Importer::create(wav, caf, peaks);
  if (!importer) return false;
  for (;;) {
    auto step = importer->step(65536);
    if (!step) return false;
    if (!step->more) break;
  }
  return importer->finish(true).has_value();
}

// A take of the samples at `caf` (peaks beside it).
inline bool makeTake(const fs::path& caf, const std::vector<float>& samples, std::uint16_t channels) {
  fs::path wav = caf;
  wav.replace_extension(".src.wav");
  writeWav(wav, samples, channels);
  fs::path peaks = caf;
  peaks.replace_extension(".peaks");
  const bool made = makeTake(wav, caf, peaks);
  fs::remove(wav);
  return made;
}

// Runs a shell command; its standard output, and the exit status in `status`.
inline std::string run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
  const int code = ::pclose(pipe);
  if (status != nullptr) *status = code;
  return out;
}

// A whole file's bytes.
inline std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string quoted(const fs::path& path) {
  std::string out = "'";
  for (char c : path.string()) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// `words` spoken by festival's HTS voice, which the recogniser hears well (espeak-ng's voice it
// mostly cannot), as a 48 kHz mono 16-bit WAV with `pad` seconds of quiet either side; false
// without festival, its voice or sox.
inline bool speakHeard(const std::string& words, const fs::path& wav, double pad = 0.3) {
  const fs::path text = fs::path(wav).replace_extension(".words.txt");
  const fs::path raw = fs::path(wav).replace_extension(".voice.wav");
  std::ofstream(text) << words << '\n';
  const std::string quiet = std::to_string(pad);
  const std::string command = "text2wave -eval '(voice_cmu_us_slt_arctic_hts)' -o " + quoted(raw) + " " +
                              quoted(text) + " >/dev/null 2>&1 && sox " + quoted(raw) + " -r 48000 -c 1 -b 16 " +
                              quoted(wav) + " pad " + quiet + " " + quiet + " 2>/dev/null";
  const bool made = std::system(command.c_str()) == 0 && fs::exists(wav);
  std::error_code ignored;
  fs::remove(text, ignored);
  fs::remove(raw, ignored);
  return made;
}

// Integrated loudness and true peak as ffmpeg's ebur128 filter measures a file.
struct Measured {
  double integrated = NAN;
  double truePeak = NAN;
};
inline Measured ffmpegLoudness(const fs::path& file) {
  const std::string text =
      run("ffmpeg -nostats -hide_banner -i " + quoted(file) + " -af ebur128=peak=true -f null - 2>&1");
  Measured m;
  auto after = [&](const std::string& key, std::size_t from) -> double {
    auto at = text.find(key, from);
    if (at == std::string::npos) return NAN;
    return std::strtod(text.c_str() + at + key.size(), nullptr);
  };
  const auto summary = text.rfind("Summary:");
  if (summary == std::string::npos) return m;
  m.integrated = after("I:", summary);
  m.truePeak = after("Peak:", text.find("True peak:", summary));
  return m;
}

}  // namespace StudioTest
