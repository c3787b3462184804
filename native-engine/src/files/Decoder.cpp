#include "files/Decoder.hpp"

#include "Ffmpeg.hpp"

#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <limits>
#include <type_traits>
#include <utility>
#include <cmath>
#include <cstring>

#include "files/LocalInput.hpp"

namespace cv {
namespace {

// Larger values than these come only from damaged or hostile headers.
constexpr int kMaxChannels = 64;
constexpr int kMaxRate = 768000;

}  // namespace

std::unique_ptr<Decoder> Decoder::open(const char* path, double speed, cv_status& status) {
  status = CV_ERR_FORMAT;
  if (path == nullptr || *path == '\0') {
    status = CV_ERR_IO;
    return nullptr;
  }
  struct stat st {};
  if (::stat(path, &st) != 0) {
    status = errno == ENOENT ? CV_ERR_IO : CV_ERR_FORMAT;
    return nullptr;
  }
  if (!(speed > 0) || !std::isfinite(speed) || !S_ISREG(st.st_mode)) return nullptr;

  std::unique_ptr<Decoder> d(new Decoder());
  status = open_local_input(path, &d->format_);
  if (status != CV_OK) return nullptr;
  status = CV_ERR_FORMAT;
  if (avformat_find_stream_info(d->format_, nullptr) < 0) return nullptr;
  const AVCodec* codec = nullptr;
  d->stream_ = av_find_best_stream(d->format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (d->stream_ < 0 || codec == nullptr) return nullptr;
  AVStream* stream = d->format_->streams[d->stream_];
  for (unsigned i = 0; i < d->format_->nb_streams; ++i)
    if (static_cast<int>(i) != d->stream_) d->format_->streams[i]->discard = AVDISCARD_ALL;
  d->codec_ = avcodec_alloc_context3(codec);
  if (d->codec_ == nullptr || avcodec_parameters_to_context(d->codec_, stream->codecpar) < 0) return nullptr;
  d->codec_->pkt_timebase = stream->time_base;
  if (avcodec_open2(d->codec_, codec, nullptr) < 0) return nullptr;

  const int channels = d->codec_->ch_layout.nb_channels;
  const int rate = d->codec_->sample_rate;
  if (channels < 1 || channels > kMaxChannels || rate <= 0 || rate > kMaxRate) return nullptr;
  d->fileChannels_ = static_cast<std::uint32_t>(channels);
  d->channels_ = std::min<std::uint32_t>(d->fileChannels_, 2);

  // The file is resampled to 48000 / speed and taken as 48 kHz material: the input is
  // declared at rate × speed. Both sides are scaled up so that speeds such as 1.1 stay exact enough.
  d->inRate_ = rate;
  d->outRate_ = 48000;
  int swrIn = rate, swrOut = 48000;
  if (speed != 1.0) {
    const double scaledIn = std::round(static_cast<double>(rate) * speed * 100.0);
    if (!(scaledIn >= 1.0 && scaledIn <= 2.0e9)) return nullptr;
    swrIn = static_cast<int>(scaledIn);
    swrOut = 4800000;
  }
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, channels);
  if (swr_alloc_set_opts2(&d->swr_, &layout, AV_SAMPLE_FMT_FLT, swrOut, &layout, d->codec_->sample_fmt, swrIn, 0,
                          nullptr) < 0) {
    av_channel_layout_uninit(&layout);
    return nullptr;
  }
  av_channel_layout_uninit(&layout);
  av_opt_set(d->swr_, "resampler", "soxr", 0);  // libsoxr when FFmpeg has it, else its own
  av_opt_set_int(d->swr_, "precision", 28, 0);
  if (swr_init(d->swr_) < 0) return nullptr;

  d->packet_ = av_packet_alloc();
  d->frame_ = av_frame_alloc();
  if (d->packet_ == nullptr || d->frame_ == nullptr) return nullptr;

  // Estimated length: the container's duration in file frames, scaled to 48 kHz / speed.
  double seconds = 0;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
  else if (d->format_->duration != AV_NOPTS_VALUE && d->format_->duration > 0)
    seconds = static_cast<double>(d->format_->duration) / AV_TIME_BASE;
  const double fileFrames = std::round(seconds * rate);
  const double estimate = std::round(fileFrames * 48000.0 / speed / rate);
  d->estimated_ = (estimate >= 0 && estimate < 9.0e18) ? static_cast<std::uint64_t>(estimate) : 0;
  d->reader_ = std::thread([decoder = d.get()] { decoder->decodeAhead(); });
  status = CV_OK;
  return d;
}

Decoder::~Decoder() {
  if (reader_.joinable()) {
    {
      std::lock_guard held(lock_);
      stopping_ = true;
    }
    changed_.notify_all();
    reader_.join();
  }
  for (AVFrame* frame : ready_) av_frame_free(&frame);
  swr_free(&swr_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  if (format_ != nullptr) avformat_close_input(&format_);
}

bool Decoder::silenceNonFinite(AVFrame* frame) {
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const bool single = format == AV_SAMPLE_FMT_FLT || format == AV_SAMPLE_FMT_FLTP;
  const bool twice = format == AV_SAMPLE_FMT_DBL || format == AV_SAMPLE_FMT_DBLP;
  if (!single && !twice) return true;
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const int planes = planar ? frame->ch_layout.nb_channels : 1;
  const std::size_t count =
      static_cast<std::size_t>(frame->nb_samples) * static_cast<std::size_t>(planar ? 1 : frame->ch_layout.nb_channels);
  auto visit = [&](auto* samples, bool replace) {
    using Sample = std::remove_cvref_t<decltype(*samples)>;
    using Bits = std::conditional_t<sizeof(Sample) == 4, std::uint32_t, std::uint64_t>;
    if (!replace) {
      // Whether any is infinite or NaN, all its exponent bits set: one pass in lanes, without a
      // branch a sample (a mask, a comparison and an or, which every x86-64 vector unit has).
      constexpr Bits exponent = std::bit_cast<Bits>(std::numeric_limits<Sample>::infinity());
      constexpr std::size_t lanes = 64 / sizeof(Sample);
      Bits seen[lanes] = {};
      std::size_t i = 0;
      for (; i + lanes <= count; i += lanes)
        for (std::size_t l = 0; l < lanes; ++l) {
          Bits bits;
          std::memcpy(&bits, samples + i + l, sizeof bits);
          seen[l] |= (bits & exponent) == exponent ? Bits{1} : Bits{0};
        }
      for (; i < count; ++i) {
        Bits bits;
        std::memcpy(&bits, samples + i, sizeof bits);
        seen[0] |= (bits & exponent) == exponent ? Bits{1} : Bits{0};
      }
      Bits any = 0;
      for (Bits value : seen) any |= value;
      if (any == 0) return std::uint64_t{0};
    }
    std::uint64_t found = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (std::isfinite(samples[i])) continue;
      ++found;
      if (replace) samples[i] = 0;
    }
    return found;
  };
  auto each = [&](bool replace) {
    std::uint64_t found = 0;
    for (int p = 0; p < planes; ++p) {
      if (single)
        found += visit(reinterpret_cast<float*>(frame->extended_data[p]), replace);
      else
        found += visit(reinterpret_cast<double*>(frame->extended_data[p]), replace);
    }
    return found;
  };
  if (each(false) == 0) return true;
  if (av_frame_make_writable(frame) < 0) return false;
  replaced_ += each(true);
  return true;
}

bool Decoder::convert(AVFrame* frame) {
  if (frame != nullptr && !silenceNonFinite(frame)) return false;
  const int inSamples = frame != nullptr ? frame->nb_samples : 0;
  const int room = swr_get_out_samples(swr_, inSamples);
  if (room < 0) return false;
  if (room == 0) return true;
  const std::size_t old = pending_.size();
  pending_.resize(old + static_cast<std::size_t>(room) * fileChannels_);
  auto* out = reinterpret_cast<std::uint8_t*>(pending_.data() + old);
  const int got = swr_convert(
      swr_, &out, room, frame != nullptr ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr, inSamples);
  if (got < 0) {
    pending_.resize(old);
    return false;
  }
  pending_.resize(old + static_cast<std::size_t>(got) * fileChannels_);
  return true;
}

void Decoder::decodeAhead() {
  auto finish = [&](End end) {
    {
      std::lock_guard held(lock_);
      end_ = end;
    }
    changed_.notify_all();
  };
  for (;;) {
    {
      std::unique_lock held(lock_);
      // Once it is ahead by kAhead frames it waits until half of them are taken, so that it
      // is woken once for several frames rather than for each.
      if (ready_.size() >= kAhead) changed_.wait(held, [&] { return stopping_ || ready_.size() <= kAhead / 2; });
      if (stopping_) return;
    }
    int rc = avcodec_receive_frame(codec_, frame_);
    if (rc == 0) {
      // The decoded frame is handed over whole and the next is decoded into a new one.
      AVFrame* next = frame_->ch_layout.nb_channels == static_cast<int>(fileChannels_) ? av_frame_alloc() : nullptr;
      if (next == nullptr) {
        av_frame_unref(frame_);
        return finish(End::failed);
      }
      AVFrame* decoded = std::exchange(frame_, next);
      bool half;
      {
        std::lock_guard held(lock_);
        ready_.push_back(decoded);
        half = ready_.size() == kAhead / 2;
      }
      if (half) changed_.notify_all();
      continue;
    }
    if (rc == AVERROR_EOF) return finish(End::finished);
    if (rc != AVERROR(EAGAIN)) return finish(End::failed);
    if (inputDone_) return finish(End::failed);  // the decoder wants input after its flush
    rc = av_read_frame(format_, packet_);
    if (rc == AVERROR_EOF || (rc == AVERROR(EIO) && avio_feof(format_->pb))) {
      inputDone_ = true;
      if (avcodec_send_packet(codec_, nullptr) < 0) return finish(End::failed);
      continue;
    }
    if (rc < 0) return finish(End::failed);
    if (packet_->stream_index == stream_) {
      rc = avcodec_send_packet(codec_, packet_);
      // A damaged packet is skipped, as players do; other errors end the read.
      if (rc < 0 && rc != AVERROR_INVALIDDATA && rc != AVERROR(EAGAIN)) {
        av_packet_unref(packet_);
        return finish(End::failed);
      }
    }
    av_packet_unref(packet_);
  }
}

AVFrame* Decoder::nextDecoded() {
  AVFrame* next = nullptr;
  {
    std::unique_lock held(lock_);
    // Waiting, it waits for half of kAhead frames, as the reading thread waits for room for as many.
    if (ready_.empty()) changed_.wait(held, [&] { return ready_.size() >= kAhead / 2 || end_ != End::none; });
    if (ready_.empty()) return nullptr;
    next = ready_.front();
    ready_.pop_front();
    if (ready_.size() != kAhead / 2) return next;
  }
  changed_.notify_all();
  return next;
}

bool Decoder::fill(std::size_t frames) {
  while ((pending_.size() - pendingStart_) / fileChannels_ < frames && !flushed_) {
    AVFrame* frame = nextDecoded();
    if (frame != nullptr) {
      const bool ok = convert(frame);
      av_frame_free(&frame);
      if (!ok) return false;
      continue;
    }
    // Once the reading thread has ended, `end_` no longer changes.
    if (end_ != End::finished) return false;
    if (!convert(nullptr)) return false;
    flushed_ = true;
  }
  return true;
}

std::int64_t Decoder::read(float* out, std::uint32_t frames) {
  if (frames == 0) return 0;
  if (!fill(frames)) return -1;
  const std::size_t available = (pending_.size() - pendingStart_) / fileChannels_;
  const std::size_t n = std::min<std::size_t>(available, frames);
  const float* src = pending_.data() + pendingStart_;
  if (n == 0) {
  } else if (fileChannels_ == channels_) {
    std::memcpy(out, src, n * channels_ * sizeof(float));
  } else {
    for (std::size_t f = 0; f < n; ++f)
      for (std::uint32_t c = 0; c < channels_; ++c) out[f * channels_ + c] = src[f * fileChannels_ + c];
  }
  pendingStart_ += n * fileChannels_;
  // Drop what was handed out once it is most of the buffer, so it does not grow.
  if (pendingStart_ > 0 && pendingStart_ * 2 >= pending_.size()) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingStart_));
    pendingStart_ = 0;
  }
  return static_cast<std::int64_t>(n);
}

}  // namespace cv
