/*
 * Reads a media file's length, sample rate and recording app from its headers, without decoding
 * the audio for the caller. The container is opened through libavformat, the first audio stream is
 * found, and metadata of the container and that stream is gathered for originIn() to match against
 * known app names. A file with no audio stream, sample rate or duration gives nothing.
 */
#include "StudioAudio/RecordingInfo.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "StudioAudio/StudioAudioTexts.hpp"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace StudioAudio {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct InputClose {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

// Metadata texts of the items whose key names the making software, one text per item.
void collect(const AVDictionary* metadata, std::vector<std::string>& texts) {
  const AVDictionaryEntry* entry = nullptr;
  // An empty key with the ignore-suffix flag matches every item, and passing the previous entry
  // moves on to the next.
  while ((entry = av_dict_get(metadata, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
    const std::string key = lower(entry->key != nullptr ? entry->key : "");
    const bool names = std::ranges::any_of(RecordingInfo::madeBy,
                                           [&](std::string_view fragment) { return key.contains(fragment); });
    if (names && entry->value != nullptr && *entry->value != '\0') texts.emplace_back(entry->value);
  }
}

}  // namespace

// The order of the texts decides first, then the order of the table. Only the text is folded, so
// the table's fragments must be in lower case to match.
std::optional<std::string> RecordingInfo::originIn(std::span<const std::string> texts) {
  for (const std::string& text : texts) {
    const std::string folded = lower(text);
    for (const auto& [fragment, name] : Texts::recordingApps)
      if (folded.contains(fragment)) return std::string(name);
  }
  return std::nullopt;
}

std::optional<RecordingInfo> RecordingInfo::read(const std::filesystem::path& file) {
  // This level is global to the process, not just to this read.
  av_log_set_level(AV_LOG_QUIET);
  AVDictionary* options = nullptr;
  // Local files only: no network, playlists or concat lists reach other files.
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVFormatContext* raw = nullptr;
  const int opened = avformat_open_input(&raw, file.c_str(), nullptr, &options);
  av_dict_free(&options);
  // On failure avformat_open_input has already freed the context, so there is nothing to own yet.
  if (opened < 0) return std::nullopt;
  std::unique_ptr<AVFormatContext, InputClose> context(raw);

  auto firstAudio = [&]() -> const AVStream* {
    for (unsigned i = 0; i < context->nb_streams; ++i)
      if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return context->streams[i];
    return nullptr;
  };
  const AVStream* audio = firstAudio();
  // Some containers name their tracks' rates and durations only in the stream headers.
  if (audio == nullptr || audio->codecpar->sample_rate <= 0 || context->duration == AV_NOPTS_VALUE) {
    if (avformat_find_stream_info(context.get(), nullptr) < 0) return std::nullopt;
    // Probing can add streams or fill in their parameters, so the first audio stream is looked up
    // again.
    audio = firstAudio();
  }
  if (audio == nullptr || audio->codecpar->sample_rate <= 0) return std::nullopt;

  // The container's duration is in microseconds, 90500000 being 90.5 seconds; failing that, the
  // stream's own is scaled by its time base, 4344000 ticks of 1/48000 giving the same.
  double seconds = 0;
  if (context->duration != AV_NOPTS_VALUE && context->duration >= 0)
    seconds = static_cast<double>(context->duration) / AV_TIME_BASE;
  else if (audio->duration != AV_NOPTS_VALUE && audio->duration >= 0)
    seconds = static_cast<double>(audio->duration) * av_q2d(audio->time_base);
  else
    return std::nullopt;

  std::vector<std::string> texts;
  // Container items come before the stream's, so they win when both name an app.
  collect(context->metadata, texts);
  collect(audio->metadata, texts);
  return RecordingInfo{seconds, static_cast<double>(audio->codecpar->sample_rate), originIn(texts)};
}

}  // namespace StudioAudio
