/*
 * Encodes interleaved float samples to AAC and muxes them into an MP4 file. write sorts samples
 * into one plane per channel, encodeFrame hands each full packet to the codec, and drain moves
 * what the codec has ready into the muxer. finish sends the short remainder, flushes the codec and
 * closes the file; after it, write and finish return false.
 */
#include "files/M4aEncoder.hpp"

#include "Ffmpeg.hpp"

#include <cstring>


namespace cv {
namespace {
constexpr std::uint32_t kPacketFrames = 1024;
}

// `channels` must be 1 or 2, as there are two planes. A null return destroys the partly built
// encoder and frees what it held.
std::unique_ptr<M4aEncoder> M4aEncoder::open(const std::string& path, std::uint32_t channels, std::uint32_t bitRate,
                                             bool& unwritable) {
  unwritable = false;
  std::unique_ptr<M4aEncoder> e(new M4aEncoder());
  e->channels_ = channels;
  if (avformat_alloc_output_context2(&e->format_, nullptr, "mp4", nullptr) < 0 || e->format_ == nullptr) return nullptr;
  // The bit-exact flags, here and on the codec, keep FFmpeg's version strings out of the file.
  e->format_->flags |= AVFMT_FLAG_BITEXACT;
  av_opt_set(e->format_->priv_data, "brand", "M4A ", 0);
  const AVCodec* codec = avcodec_find_encoder_by_name("aac");
  if (codec == nullptr) return nullptr;
  e->codec_ = avcodec_alloc_context3(codec);
  if (e->codec_ == nullptr) return nullptr;
  e->codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  e->codec_->sample_rate = 48000;
  av_channel_layout_default(&e->codec_->ch_layout, static_cast<int>(channels));
  e->codec_->bit_rate = bitRate;
  e->codec_->time_base = AVRational{1, 48000};
  e->codec_->flags |= AV_CODEC_FLAG_BITEXACT;
  // MP4 keeps the codec setup in its header rather than in the packets; the flag has to be set
  // before the codec opens.
  if (e->format_->oformat->flags & AVFMT_GLOBALHEADER) e->codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(e->codec_, codec, nullptr) < 0) return nullptr;
  if (e->codec_->frame_size != static_cast<int>(kPacketFrames)) return nullptr;
  e->stream_ = avformat_new_stream(e->format_, nullptr);
  if (e->stream_ == nullptr || avcodec_parameters_from_context(e->stream_->codecpar, e->codec_) < 0) return nullptr;
  e->stream_->time_base = AVRational{1, 48000};
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const std::string url = "file:" + path;
  const int rc = avio_open2(&e->format_->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
  av_dict_free(&options);
  unwritable = rc < 0;
  if (rc < 0) return nullptr;
  if (avformat_write_header(e->format_, nullptr) < 0) return nullptr;
  e->headerWritten_ = true;
  e->frame_ = av_frame_alloc();
  e->packet_ = av_packet_alloc();
  if (e->frame_ == nullptr || e->packet_ == nullptr) return nullptr;
  for (std::uint32_t c = 0; c < channels; ++c) e->planes_[c].assign(kPacketFrames, 0.0f);
  return e;
}

// FFmpeg's free functions accept null members, so this also serves an open that stopped halfway.
// Without finish the file is closed with no trailer.
M4aEncoder::~M4aEncoder() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&codec_);
  if (format_ != nullptr) {
    if (format_->pb != nullptr) avio_closep(&format_->pb);
    avformat_free_context(format_);
  }
}

bool M4aEncoder::drain() {
  for (;;) {
    const int rc = avcodec_receive_packet(codec_, packet_);
    // Both codes end the loop normally: the codec wants more input, or it is fully flushed.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return false;
    // Writing the header may have changed the stream's time base, so it can differ from the
    // codec's.
    av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    const int wrote = av_interleaved_write_frame(format_, packet_);
    av_packet_unref(packet_);
    if (wrote < 0) return false;
  }
}

bool M4aEncoder::encodeFrame(std::uint32_t frames) {
  // The codec may still hold the previous buffer, so each packet gets a new one.
  av_frame_unref(frame_);
  frame_->nb_samples = static_cast<int>(frames);
  frame_->format = AV_SAMPLE_FMT_FLTP;
  frame_->sample_rate = 48000;
  if (av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout) < 0) return false;
  if (av_frame_get_buffer(frame_, 0) < 0) return false;
  for (std::uint32_t c = 0; c < channels_; ++c)
    std::memcpy(frame_->extended_data[c], planes_[c].data(), frames * sizeof(float));
  // Counted in samples, matching the 1/48000 time base: 0, 1,024, 2,048 and so on.
  frame_->pts = pts_;
  pts_ += frames;
  if (avcodec_send_frame(codec_, frame_) < 0) return false;
  return drain();
}

bool M4aEncoder::write(const float* samples, std::uint32_t frames) {
  if (finished_) return false;
  for (std::uint32_t f = 0; f < frames;) {
    // With 1,000 frames waiting, a write of 100 adds 24, encodes the packet and keeps 76.
    const std::uint32_t n = std::min(frames - f, kPacketFrames - filled_);
    for (std::uint32_t i = 0; i < n; ++i)
      for (std::uint32_t c = 0; c < channels_; ++c)
        planes_[c][filled_ + i] = samples[static_cast<std::size_t>(f + i) * channels_ + c];
    filled_ += n;
    f += n;
    if (filled_ == kPacketFrames) {
      if (!encodeFrame(kPacketFrames)) return false;
      filled_ = 0;
    }
  }
  return true;
}

bool M4aEncoder::finish() {
  if (finished_) return false;
  finished_ = true;
  bool ok = true;
  // Only the last frame may be shorter than a packet, so the remainder goes just before the null
  // frame that starts the flush.
  if (filled_ > 0) ok = encodeFrame(filled_);
  filled_ = 0;
  // Each step runs even if an earlier one failed, so the file is closed in any case.
  ok = avcodec_send_frame(codec_, nullptr) >= 0 && ok;
  ok = drain() && ok;
  ok = av_write_trailer(format_) == 0 && ok;
  // Also nulls `pb`, which keeps the destructor from closing it again.
  ok = avio_closep(&format_->pb) == 0 && ok;
  return ok;
}

}  // namespace cv
