// Writes the models' tests' made-up Whisper model, as the hub serves one, into the folder named:
// config.json, vocab.json, preprocessor_config.json and model.safetensors (tens of kilobytes).
#include "ModelFixtures.hpp"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvane-make-model-folder FOLDER\n");
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(argv[1], error);
  if (error) {
    std::fprintf(stderr, "cannot make %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  ModelFixtures::makeFolder(argv[1]);
  return 0;
}
