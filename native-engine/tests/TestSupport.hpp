#pragma once
// Small helpers shared by the engine's tests: a private temporary folder, file bytes,
// hand-made CAF headers for files the engine must refuse, and running a peer program.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace cvtest {

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "cvengine-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

inline std::vector<unsigned char> bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& file, const std::vector<unsigned char>& data) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline std::int64_t file_size(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_size : -1;
}

inline void be32(std::vector<unsigned char>& v, std::uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<unsigned char>(x >> s));
}
inline void be64(std::vector<unsigned char>& v, std::uint64_t x) {
  be32(v, static_cast<std::uint32_t>(x >> 32));
  be32(v, static_cast<std::uint32_t>(x));
}
inline void tag(std::vector<unsigned char>& v, const char* t) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<unsigned char>(t[i]));
}

struct CafShape {
  double rate = 48000.0;
  std::uint32_t flags = 3;
  std::uint32_t channels = 1;
  std::uint32_t bits = 32;
  bool dataFirst = false;
  const char* format = "lpcm";
};

// A CAF file with the given description and `frames` frames of samples valued i / 1000.
inline std::vector<unsigned char> caf_file(const CafShape& s, std::uint32_t frames) {
  std::vector<unsigned char> desc;
  tag(desc, "desc");
  be64(desc, 32);
  be64(desc, std::bit_cast<std::uint64_t>(s.rate));
  tag(desc, s.format);
  be32(desc, s.flags);
  be32(desc, s.channels * s.bits / 8);
  be32(desc, 1);
  be32(desc, s.channels);
  be32(desc, s.bits);
  std::vector<unsigned char> data;
  tag(data, "data");
  const std::uint32_t bytesPerFrame = s.channels * s.bits / 8;
  be64(data, std::uint64_t{frames} * bytesPerFrame + 4);
  be32(data, 0);
  for (std::uint32_t i = 0; i < frames * s.channels; ++i) {
    const float f = static_cast<float>(i) / 1000.0f;
    const auto u = std::bit_cast<std::uint32_t>(f);
    for (std::uint32_t b = 0; b < s.bits / 8; ++b) data.push_back(static_cast<unsigned char>(u >> (8 * b)));
  }
  std::vector<unsigned char> out;
  tag(out, "caff");
  out.push_back(0);
  out.push_back(1);
  out.push_back(0);
  out.push_back(0);
  if (s.dataFirst) {
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), desc.begin(), desc.end());
  } else {
    out.insert(out.end(), desc.begin(), desc.end());
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

// Runs a shell command and returns its standard output; `status` gets the exit status.
inline std::string run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int rc = ::pclose(p);
  if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

inline bool have_program(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Whether `done` holds within `seconds`, looked at every millisecond: what takes real time is
// waited for by time, so a busy machine only makes it slower.
inline bool eventually(const std::function<bool()>& done, int seconds = 10) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace cvtest
