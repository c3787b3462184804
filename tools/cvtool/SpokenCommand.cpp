/*
 * Dumps everything Spoken derives from a package as plain text: the words, the paragraphs built
 * over them and the time order. The three sections share one numbering, the index into
 * spoken.words, so paragraphs and order can be traced back to the word lines.
 */
#include <cstdio>
#include <string>

#include "Command.hpp"
#include "PackageWords.hpp"
#include "VezuveVor/words/ProducerClock.hpp"

namespace spoken_command {

using namespace VezuveVor;

namespace {

// The spoken words of a package on the raw time line, their paragraphs and their time order.
int run(std::span<const std::string> args) {
  if (args.size() != 1) {
    std::fputs("usage: cvtool spoken PACKAGE\n", stderr);
    return 2;
  }
  auto package = readPackageWords(args[0]);
  if (!package) return 1;
  Spoken spoken(package->episode, package->transcripts);

  std::printf("words %zu\n", spoken.words.size());
  for (std::size_t i = 0; i < spoken.words.size(); ++i) {
    const SpokenWord& word = spoken.words[i];
    // Start and end are printed as raw frame numbers, whereas the paragraph lines below use clock
    // text.
    std::printf("%zu %lld..%lld %s take %s track %s speaker %lld frame %lld \"%s\"\n", i,
                static_cast<long long>(word.start), static_cast<long long>(word.end), name(word.kind),
                word.take.value.c_str(), word.track.value.c_str(), static_cast<long long>(word.speaker),
                static_cast<long long>(word.frame), word.text.c_str());
  }
  std::printf("paragraphs %zu\n", spoken.paragraphs.size());
  for (const auto& paragraph : spoken.paragraphs) {
    // The range is half-open: [3, 7) covers words 3 to 6. A paragraph must hold at least one word,
    // because its time is taken from the word at its lower index.
    std::printf("[%zu, %zu) track %s speaker %lld at %s\n", paragraph.words.lower, paragraph.words.upper,
                paragraph.track.value.c_str(), static_cast<long long>(paragraph.speaker),
                ProducerClock::text(spoken.words[paragraph.words.lower].start).c_str());
  }
  std::printf("order");
  // Indices into the word list, on a single line.
  for (std::size_t i : spoken.timeline.order) std::printf(" %zu", i);
  std::printf("\n");
  return 0;
}

CommandRegistration reg{Command{"spoken", "spoken PACKAGE", &run}};

}  // namespace
}  // namespace spoken_command
