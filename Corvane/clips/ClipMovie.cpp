/*
 * Gives the picture of a clip's movie shots at a time, decoding with FFmpeg. image() finds the
 * shot that holds the time, opens its movie when the shot changes, steps to the frame that is due
 * and has convert() make a QImage of it. Two frames are held, the one shown and the one after it,
 * because the later one's time tells when the earlier one ends. Within a shot it only moves
 * forward: an earlier time gets the last picture again, without a seek.
 */
#include "ClipMovie.hpp"

#include <QTransform>

#include <cmath>
#include <cstring>
#include <vector>

#include "Ffmpeg.hpp"

namespace Corvane {

ClipMovie::ClipMovie(std::vector<ClipPicture::Shot> shots, VezuveVor::EpisodePackage package)
    : shots_(std::move(shots)), package_(std::move(package)) {}

ClipMovie::~ClipMovie() { close(); }

// open() starts with this, so it must cope with a movie that was never opened or only half opened.
// The FFmpeg calls that take an address also null the pointer; sws_freeContext does not, so that
// is done by hand to prevent a second free. `image_` is kept, so the last picture outlives its
// movie.
void ClipMovie::close() {
  avcodec_free_context(&decoder_);
  avformat_close_input(&input_);
  av_packet_free(&packet_);
  av_frame_free(&shown_);
  av_frame_free(&next_);
  sws_freeContext(scale_);
  scale_ = nullptr;
  file_ = {};
  hasShown_ = hasNext_ = drained_ = false;
  stream_ = -1;
}

double ClipMovie::timeOf(const AVFrame* frame) const {
  // FFmpeg's best estimate comes first, then the frame's own stamp; a frame with neither counts as
  // 0. With a time base of 1/600, a stamp of 900 is 1.5 seconds.
  const std::int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
  return pts == AV_NOPTS_VALUE ? 0 : static_cast<double>(pts) * timeBase_;
}

// Decodes the following frame into `next_`; false at the end of the file (or a damaged one).
bool ClipMovie::readNext() {
  while (true) {
    const int received = avcodec_receive_frame(decoder_, next_);
    if (received == 0) return true;
    // EAGAIN means that the decoder wants another packet; any other code ends the frames.
    if (received != AVERROR(EAGAIN)) return false;
    if (drained_) return false;
    const int read = av_read_frame(input_, packet_);
    if (read < 0) {
      // The decoder can still hold frames when the file ends. The null packet makes it hand them
      // out, and the flag stops the loop from reading on.
      drained_ = true;
      avcodec_send_packet(decoder_, nullptr);
      continue;
    }
    if (packet_->stream_index == stream_) avcodec_send_packet(decoder_, packet_);
    // Needed for packets of other streams too, as each read fills the packet with new data.
    av_packet_unref(packet_);
  }
}

std::expected<void, ClipMovie::Failed> ClipMovie::open(std::size_t index) {
  close();
  const ClipPicture::Shot& shot = shots_[index];
  auto located = package_.locate(shot.movie);
  if (!located) return {};  // missing or outside the package: no picture from this shot
  file_ = std::move(*located);
  // A failed step can leave things allocated; the next close() frees them, from open() or the
  // destructor.
  const auto fail = [&](int code) { return std::unexpected(Failed{shot.movie, code}); };
  if (int opened = avformat_open_input(&input_, file_.path().c_str(), nullptr, nullptr); opened < 0) return fail(opened);
  if (int found = avformat_find_stream_info(input_, nullptr); found < 0) return fail(found);
  const AVCodec* codec = nullptr;
  stream_ = av_find_best_stream(input_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (stream_ < 0 || !codec) return fail(0);
  AVStream* stream = input_->streams[stream_];
  decoder_ = avcodec_alloc_context3(codec);
  packet_ = av_packet_alloc();
  shown_ = av_frame_alloc();
  next_ = av_frame_alloc();
  if (!decoder_ || !packet_ || !shown_ || !next_) return fail(AVERROR(ENOMEM));
  if (int copied = avcodec_parameters_to_context(decoder_, stream->codecpar); copied < 0) return fail(copied);
  decoder_->thread_count = 0;  // as many as the machine has, as ffmpeg decodes
  if (int opened = avcodec_open2(decoder_, codec, nullptr); opened < 0) return fail(opened);
  timeBase_ = av_q2d(stream->time_base);
  // The display matrix says how far the picture is turned anticlockwise; we turn it back.
  quarterTurns_ = 0;
#if CV_FFMPEG_CODED_SIDE_DATA
  const AVPacketSideData* side = av_packet_side_data_get(stream->codecpar->coded_side_data,
                                                         stream->codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
  const std::uint8_t* sideData = side ? side->data : nullptr;
#else
  const std::uint8_t* sideData = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
#endif
  if (const auto* matrix = reinterpret_cast<const int32_t*>(sideData)) {
    const double rotation = av_display_rotation_get(matrix);
    // Turns the angle into clockwise quarter turns from 0 to 3: -90 gives 1, 180 gives 2, and 90
    // gives -1, which the added 4 makes 3. An unusable matrix yields NaN, which must not reach the
    // rounding.
    if (std::isfinite(rotation)) quarterTurns_ = ((static_cast<int>(std::lround(-rotation / 90)) % 4) + 4) % 4;
  }
  const double start = std::max(0.0, shot.seconds(shot.from));
  if (start > 0) {
    // Seconds become ticks of the stream: 1.5 at a time base of 1/600 is 900. The backward flag
    // lands on a key frame at or before that, without which the frames up to the start could not
    // be decoded.
    const auto target = static_cast<std::int64_t>(start / timeBase_);
    av_seek_frame(input_, stream_, target, AVSEEK_FLAG_BACKWARD);
  }
  // Frames between the key frame the seek lands on and the start are decoded on the way to the
  // first due one, and not converted.
  hasShown_ = false;
  hasNext_ = readNext();
  return {};
}

void ClipMovie::convert() {
  const int w = shown_->width, h = shown_->height;
  scale_ = sws_getCachedContext(scale_, w, h, static_cast<AVPixelFormat>(shown_->format), w, h, AV_PIX_FMT_BGRA,
                                SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scale_ || w <= 0 || h <= 0) return;
  // BT.709 is used where the frame names it and BT.601 otherwise. The range matters as well:
  // full-range video read as limited would come out with too much contrast.
  const int* matrix = sws_getCoefficients(shown_->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
  sws_setColorspaceDetails(scale_, matrix, shown_->color_range == AVCOL_RANGE_JPEG ? 1 : 0, matrix, 1, 0, 1 << 16,
                           1 << 16);
  // The picture handed out last is drawn into again once nobody else holds it. Its memory has a
  // row to spare: the scaler may write a little past a row's end.
  const int stride = (w * 4 + 63) / 64 * 64;
  QImage picture;
  // isDetached() is false while someone else shares the pixels, so a picture still in use is not
  // drawn over. A turned picture is a transformed copy, so its memory is not used again.
  if (image_ && image_->isDetached() && image_->size() == QSize(w, h) && image_->bytesPerLine() == stride &&
      quarterTurns_ == 0) {
    picture = std::move(*image_);
  } else {
    // QImage does not own memory passed to it, so the rows live on the heap until the clean-up
    // function deletes them with the last copy. At 1080 by 1920 a row's 4320 bytes are rounded up
    // to 4352, and 1921 rows are set aside.
    auto* rows = new std::vector<uchar>(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h + 1));
    picture = QImage(rows->data(), w, h, stride, QImage::Format_ARGB32_Premultiplied,
                     [](void* info) { delete static_cast<std::vector<uchar>*>(info); }, rows);
  }
  uint8_t* planes[4] = {picture.bits(), nullptr, nullptr, nullptr};
  const int strides[4] = {stride, 0, 0, 0};
  sws_scale(scale_, shown_->data, shown_->linesize, 0, h, planes, strides);
  if (quarterTurns_ != 0) picture = picture.transformed(QTransform().rotate(90.0 * quarterTurns_));
  image_ = std::move(picture);
}

std::expected<std::optional<QImage>, ClipMovie::Failed> ClipMovie::image(std::int64_t t) {
  // A shot holds its `from` but not its `to`, so a time on the border of two adjoining shots
  // belongs to the later one. Where shots overlap, the first in the list wins. Outside them all,
  // the last picture stays, if there has been one.
  std::size_t index = 0;
  while (index < shots_.size() && !(shots_[index].from <= t && t < shots_[index].to)) ++index;
  if (index == shots_.size()) return image_;
  if (static_cast<std::ptrdiff_t>(index) != current_) {
    // Noted before opening, so a movie that fails reports its error once and is not opened again
    // for each further time in the same shot.
    current_ = static_cast<std::ptrdiff_t>(index);
    if (auto opened = open(index); !opened) return std::unexpected(opened.error());
  }
  // No input means that the shot's movie could not be located, so the previous picture stays.
  if (!input_) return image_;
  // The half millisecond makes up for rounding: a time that comes out as 0.0399 still gets the
  // frame stamped 0.04.
  const double target = shots_[index].seconds(t) + 0.0005;
  // A shot's first frame is taken even if it is stamped later than the time asked for. After that
  // nothing is decoded or converted until the next frame is due.
  if (hasNext_ && (!hasShown_ || target >= timeOf(next_))) {
    // Frames already past are decoded but not converted. With frames at 0, 0.04, 0.08 and 0.12 and
    // a target of 0.0905, three are taken and only the one at 0.08 is converted. Swapping the
    // pointers saves copying a frame.
    do {
      std::swap(shown_, next_);
      hasShown_ = true;
      av_frame_unref(next_);
      hasNext_ = readNext();
    } while (hasNext_ && timeOf(next_) <= target);
    convert();
  }
  return image_;
}

}  // namespace Corvane
