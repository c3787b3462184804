#pragma once
// A mono 48 kHz float take left as an interrupted recording leaves it: the data size unknown
// (all ones) and a frame cut short at its end. Shared by the tests of every layer that repairs takes.
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace AudioCoreTesting {

template <class Sample>
void writeInterruptedTake(const std::filesystem::path& file, std::uint32_t frames, Sample sample) {
  std::ofstream out(file, std::ios::binary);
  const unsigned char head[68] = {'c',  'a',  'f',  'f',  0,    1,    0,    0,    'd',  'e', 's', 'c', 0,   0,
                                  0,    0,    0,    0,    0,    32,   0x40, 0xE7, 0x70, 0,   0,   0,   0,   0,
                                  'l',  'p',  'c',  'm',  0,    0,    0,    3,    0,    0,   0,   4,   0,   0,
                                  0,    1,    0,    0,    0,    1,    0,    0,    0,    32,  'd', 'a', 't', 'a',
                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,   0,   0};
  out.write(reinterpret_cast<const char*>(head), sizeof head);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const float v = sample(i);
    out.write(reinterpret_cast<const char*>(&v), 4);
  }
  out.write("\1\2", 2);
}

}  // namespace AudioCoreTesting
