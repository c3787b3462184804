// The whisper.cpp seed: the made-up model of seeds.py converted as the studio converts one.
#include <cstdio>

#include "StudioAudio/models/WhisperFormat.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s HF_FOLDER OUT_FILE\n", argv[0]);
    return 2;
  }
  const auto made = StudioAudio::Models::WhisperFormat::convert(argv[1], argv[2]);
  if (!made) {
    std::fprintf(stderr, "%s\n", made.error().sentence.c_str());
    return 1;
  }
  return 0;
}
