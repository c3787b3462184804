#pragma once

#include "ClipPicture.hpp"

#include <VezuveVor/base/Folder.hpp>
#include <VezuveVor/package/EpisodePackage.hpp>

#include <QImage>

#include <expected>
#include <optional>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace Corvane {

// Reads the planned recorded videos frame by frame while a clip is written: decoded forward only,
// a frame ahead, turned upright by the stream's display matrix, and converted to a picture only
// when a newer frame is due. Files are opened beneath the package; one that is missing or leads
// outside it shows no picture (the last picture holds, as through a gap).
class ClipMovie {
 public:
  // A planned file that holds no video: `movie` names it. `code` is FFmpeg's error where it gave one.
  struct Failed {
    std::string movie;
    int code = 0;
    friend bool operator==(const Failed&, const Failed&) = default;
  };

  ClipMovie(std::vector<ClipPicture::Shot> shots, VezuveVor::EpisodePackage package);
  ~ClipMovie();
  ClipMovie(const ClipMovie&) = delete;
  ClipMovie& operator=(const ClipMovie&) = delete;

  // The picture for clip time t (calls come in rising t): the last frame at or before it, or
  // nothing before any frame was shown.
  std::expected<std::optional<QImage>, Failed> image(std::int64_t t);

 private:
  std::expected<void, Failed> open(std::size_t index);
  void close();
  bool readNext();
  double timeOf(const AVFrame* frame) const;
  void convert();

  std::vector<ClipPicture::Shot> shots_;
  VezuveVor::EpisodePackage package_;
  std::ptrdiff_t current_ = -1;
  VezuveVor::FileHandle file_;
  AVFormatContext* input_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* shown_ = nullptr;
  AVFrame* next_ = nullptr;
  bool hasShown_ = false;
  bool hasNext_ = false;
  bool drained_ = false;
  int stream_ = -1;
  double timeBase_ = 0;
  int quarterTurns_ = 0;  // clockwise turns that make the picture upright
  SwsContext* scale_ = nullptr;
  std::optional<QImage> image_;
};

}  // namespace Corvane
