// cvtool audio write IN OUT.{wav,rf64,m4a,mp3} [BITRATE]: a take (or any audio file)
// written as a delivery file; the kind follows the extension.
#include <cstdio>
#include <vector>

#include "AudioCommand.hpp"
#include "AudioCore/Decoder.hpp"
#include "AudioCore/FileWriter.hpp"
#include "AudioFiles.hpp"

namespace audio_write {
namespace {

int run(std::span<const std::string> args) {
  namespace fs = std::filesystem;
  using AudioCore::FileWriter;
  if (args.size() < 2 || args.size() > 3) {
    std::fputs("usage: cvtool audio write IN OUT.{wav,rf64,m4a,mp3} [BITRATE]\n", stderr);
    return 2;
  }
  const fs::path in = args[0], out = args[1];
  // 0 stands for "not given", which the accepted range from 8000 up leaves free. It then becomes
  // 192000 for .m4a and 128000 for .mp3; the other two kinds do not use it.
  long long bitrate = 0;
  if (args.size() == 3) {
    char* end = nullptr;
    bitrate = std::strtoll(args[2].c_str(), &end, 10);
    // An unmoved end means no digits were found, and anything left after them is refused, so
    // "128k" fails. A number too large for long long is clamped by strtoll and then fails the
    // range test.
    if (end == args[2].c_str() || *end != '\0' || bitrate < 8000 || bitrate > 320000) {
      std::fputs("cvtool: BITRATE is bits per second, 8000 to 320000\n", stderr);
      return 2;
    }
  }
  // The comparison is exact, with the dot and in lower case: "mix.WAV" is refused.
  const std::string ext = out.extension().string();
  FileWriter::Kind kind = FileWriter::Kind::Wav();
  if (ext == ".wav")
    kind = FileWriter::Kind::Wav();
  else if (ext == ".rf64")
    kind = FileWriter::Kind::Rf64();
  else if (ext == ".m4a")
    kind = FileWriter::Kind::M4a(bitrate ? bitrate : 192000);
  else if (ext == ".mp3")
    kind = FileWriter::Kind::Mp3(bitrate ? bitrate : 128000);
  else {
    std::fputs("cvtool: OUT must end in .wav, .rf64, .m4a or .mp3\n", stderr);
    return 2;
  }
  auto decoder = AudioCore::Decoder::open(in);
  if (!decoder) {
    std::fprintf(stderr, "cvtool: %s: %s\n", in.c_str(), cvtool_audio::describe(decoder.error()));
    return 1;
  }
  const int channels = decoder->channels;
  // For mix.wav the work goes into .mix.wav.part in the same folder, so the final rename stays
  // within one folder. An existing OUT is left as it is until that rename replaces it.
  const fs::path part = cvtool_audio::part_beside(out);
  std::error_code ec;
  auto writer = FileWriter::open(part, kind, channels);
  if (!writer) {
    fs::remove(part, ec);
    std::fprintf(stderr, "cvtool: %s: %s\n", out.c_str(), cvtool_audio::describe_open(writer.error()));
    return 1;
  }
  std::vector<float> buffer(65536 * static_cast<std::size_t>(channels));
  std::int64_t total = 0;
  for (;;) {
    auto got = decoder->read(buffer.data(), 65536);
    // A fresh value counts as success, so the last round, which reads zero frames and writes
    // nothing, is not taken for a failed write.
    std::expected<void, AudioCore::AudioError> wrote;
    if (got && *got > 0) wrote = writer->write(buffer.data(), *got);
    if (!got || !wrote) {
      // The writer is closed before its unfinished file is removed, and the error reported is the
      // one that stopped the copy, not the outcome of this close.
      writer->close();
      fs::remove(part, ec);
      const auto error = !got ? got.error() : wrote.error();
      std::fprintf(stderr, "cvtool: %s\n",
                   error == AudioCore::AudioError::argument ? "too long for WAV: write .rf64 instead"
                                                            : cvtool_audio::describe(error));
      return 1;
    }
    if (*got == 0) break;
    total += *got;
  }
  // A failed close counts as a failed write: the work file is removed, and OUT is not touched.
  if (auto closed = writer->close(); !closed) {
    fs::remove(part, ec);
    std::fprintf(stderr, "cvtool: %s: %s\n", out.c_str(), cvtool_audio::describe(closed.error()));
    return 1;
  }
  fs::rename(part, out, ec);
  // Reached only after a successful close, so OUT takes its name with all the frames written.
  if (ec) {
    fs::remove(part, ec);
    std::fprintf(stderr, "cvtool: cannot move the file to %s\n", out.c_str());
    return 1;
  }
  std::printf("wrote %s: %d channel%s, %lld frames (%.3f s)\n", out.c_str(), channels, channels == 1 ? "" : "s",
              static_cast<long long>(total), static_cast<double>(total) / 48000.0);
  return 0;
}

AudioSubcommandRegistration reg{AudioSubcommand{"write", "write IN OUT.{wav,rf64,m4a,mp3} [BITRATE]", &run}};

}  // namespace
}  // namespace audio_write
