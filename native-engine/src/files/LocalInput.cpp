/*
 * Checks the path with stat, then has FFmpeg open it with the allowed protocol and demuxers passed
 * as options.
 */
#include "files/LocalInput.hpp"

#include "Ffmpeg.hpp"

#include <cerrno>
#include <string>


namespace cv {
namespace {

// Demuxers of plain audio and movie containers.
constexpr const char* kContainers =
    "wav,w64,rf64,aiff,caf,flac,mp3,aac,ogg,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,au,amr,ac3,eac3,wv,ape,tak,mpc,"
    "mpc8,dts,truehd,mlp,avi,asf,mpeg,mpegts,flv,opus,voc,sds,ircam,w64";

}  // namespace

cv_status open_local_input(const char* path, AVFormatContext** format) {
  *format = nullptr;
  if (path == nullptr || *path == '\0') return CV_ERR_IO;
  struct stat st {};
  if (::stat(path, &st) != 0) return errno == ENOENT ? CV_ERR_IO : CV_ERR_FORMAT;
  // Directories, pipes and devices stop here, before an open that could block on a pipe.
  if (!S_ISREG(st.st_mode)) return CV_ERR_FORMAT;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", kContainers, 0);
  const std::string url = std::string("file:") + path;
  const int rc = avformat_open_input(format, url.c_str(), nullptr, &options);
  // FFmpeg leaves unused options in the dictionary, so it is freed on success and failure alike.
  av_dict_free(&options);
  if (rc < 0) {
    *format = nullptr;
    // The file can still vanish between stat and open.
    return rc == AVERROR(ENOENT) ? CV_ERR_IO : CV_ERR_FORMAT;
  }
  return CV_OK;
}

}  // namespace cv
