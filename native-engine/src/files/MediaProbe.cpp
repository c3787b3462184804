// The media probe: container facts and metadata of a local file.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Ffmpeg.hpp"

#include "cv_media.h"
#include "files/LocalInput.hpp"

// Owns the tag strings; pointers from cv_media_tag hold only until cv_media_close.
struct cv_media {
  cv_media_info info{};
  std::vector<std::pair<std::string, std::string>> tags;
};

namespace {

// Lets unique_ptr close an input; only the local copy of the pointer is nulled.
struct InputClose {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

// The first in the container's own order, or null when it has no audio.
const AVStream* first_audio(const AVFormatContext* context) {
  for (unsigned i = 0; i < context->nb_streams; ++i)
    if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return context->streams[i];
  return nullptr;
}

// Cover art is stored as a video stream but does not count as a picture, nor does a video track
// whose size is still unknown.
bool sized_picture(const AVFormatContext* context) {
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    const AVStream* stream = context->streams[i];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) continue;
    if (stream->codecpar->width > 0 && stream->codecpar->height > 0) return true;
  }
  return false;
}

// Rate and duration of the first audio track; false while either is unknown.
bool read_audio(const AVFormatContext* context, cv_media_info& info) {
  const AVStream* audio = first_audio(context);
  info.has_audio = audio != nullptr && audio->codecpar->sample_rate > 0;
  info.audio_rate = info.has_audio ? static_cast<double>(audio->codecpar->sample_rate) : 0;
  info.has_duration = 1;
  // The container's duration is in microseconds: 2,500,000 gives 2.5 s. Failing that, the track's
  // own time base applies: 96,000 ticks of 1/48000 give 2 s.
  if (context->duration != AV_NOPTS_VALUE && context->duration >= 0)
    info.seconds = static_cast<double>(context->duration) / AV_TIME_BASE;
  else if (audio != nullptr && audio->duration != AV_NOPTS_VALUE && audio->duration >= 0)
    info.seconds = static_cast<double>(audio->duration) * av_q2d(audio->time_base);
  else
    info.has_duration = 0, info.seconds = 0;
  // Asks for the container's duration alone. One taken from the track fills `seconds` but still
  // returns false, so the caller goes on to read the streams.
  return info.has_audio && context->duration != AV_NOPTS_VALUE;
}

void collect(const AVDictionary* metadata, cv_media& media) {
  const AVDictionaryEntry* entry = nullptr;
  // Each lookup resumes behind the previous entry until null; a null dictionary adds nothing.
  while ((entry = av_dict_get(metadata, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr)
    media.tags.emplace_back(entry->key != nullptr ? entry->key : "", entry->value != nullptr ? entry->value : "");
}

}  // namespace

extern "C" {

cv_media* cv_media_open(const char* path, cv_media_info* out_info, cv_status* out_status) {
  try {
    AVFormatContext* raw = nullptr;
    const cv_status opened = cv::open_local_input(path, &raw);
    if (out_status != nullptr) *out_status = opened;
    if (opened != CV_OK) return nullptr;
    // From here the input is closed on every way out, exceptions included.
    std::unique_ptr<AVFormatContext, InputClose> context(raw);
    auto media = std::make_unique<cv_media>();
    // Some containers name their tracks' rates, durations and picture sizes only in the
    // stream headers; those are read only when the container leaves something unknown,
    // and then only for what it left unknown.
    const bool audioKnown = read_audio(context.get(), media->info);
    bool pictureKnown = sized_picture(context.get());
    if (!audioKnown || !pictureKnown) {
      // Failing here does not fail the probe: the handle is still returned with CV_OK, but audio
      // facts that were incomplete are withdrawn.
      if (avformat_find_stream_info(context.get(), nullptr) < 0) {
        if (!audioKnown) media->info.has_audio = 0, media->info.has_duration = 0;
      } else {
        if (!audioKnown) read_audio(context.get(), media->info);
        if (!pictureKnown) pictureKnown = sized_picture(context.get());
      }
    }
    media->info.has_picture = pictureKnown ? 1 : 0;
    // Container tags come before those of the audio track. A key present in both is kept twice,
    // and this order is the index order of cv_media_tag.
    collect(context->metadata, *media);
    if (const AVStream* audio = first_audio(context.get())) collect(audio->metadata, *media);
    // The count has to be stored before the info is copied out to the caller.
    media->info.tags = static_cast<std::uint32_t>(media->tags.size());
    if (out_info != nullptr) *out_info = media->info;
    return media.release();
  } catch (...) {
    if (out_status != nullptr) *out_status = CV_ERR_IO;
    return nullptr;
  }
}

// Valid indexes run from 0 to `info.tags` - 1. Either output may be null, and the strings stay the
// handle's property.
cv_status cv_media_tag(const cv_media* media, uint32_t index, const char** out_key, const char** out_value) {
  try {
    if (media == nullptr || index >= media->tags.size()) return CV_ERR_ARGUMENT;
    if (out_key != nullptr) *out_key = media->tags[index].first.c_str();
    if (out_value != nullptr) *out_value = media->tags[index].second.c_str();
    return CV_OK;
  } catch (...) {
    return CV_ERR_IO;
  }
}

void cv_media_close(cv_media* media) { delete media; }
}
