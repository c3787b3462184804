#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "AudioCore/Decoder.hpp"
#include "SpeechConverter.hpp"

namespace StudioAudio::Dictation {

// Reads a file once, one second at a time, mixed to one channel and brought to a transcriber's
// rate, and keeps what was read from the start of the piece being heard, so overlapping pieces
// are read only once and memory stays that of a piece.
class PieceReader {
 public:
  PieceReader(AudioCore::Decoder decoder, std::unique_ptr<SpeechConverter> converter, int rate);

  // The samples at the transcriber's rate from 48 kHz frame `from` up to `to` (or the end),
  // reading on as far as needed; what lies before `from` is let go, so pieces are asked for in
  // order. Short when the file ends (or a read fails) before `to`.
  std::span<const float> piece(std::int64_t from, std::int64_t to);
  // The 48 kHz frames read so far.
  std::int64_t read() const { return read_; }
  // Whether the whole file has been read.
  bool ended() const { return ended_; }

 private:
  std::int64_t at(std::int64_t frame) const;
  void readBlock();

  AudioCore::Decoder decoder_;
  std::unique_ptr<SpeechConverter> converter_;
  int rate_;
  std::vector<float> samples_;
  std::vector<float> mono_;
  std::vector<float> kept_;  // converted samples from `base_` on
  std::int64_t base_ = 0;    // the converted sample that kept_ starts with
  std::int64_t read_ = 0;
  bool ended_ = false;
};

}  // namespace StudioAudio::Dictation
