/*
 * Builds the folder of files for publishing one episode, with audio in three formats, cover, show
 * notes, captions and video, and puts it in the place of an earlier one. make() is the way in: it
 * checks the target path and whose folder is there, lets fill() write into a hidden working folder
 * beside the target, adds the mark and then swaps the folders by way of the Trash. fill() exports
 * the audio first, because tagging, describing and the video all work on those files. The export
 * and the video run through the Steps that the caller passes in. Until the swap the earlier folder
 * stays untouched, so a failure or a stop costs only the working folder.
 */
#include "HostFiles.hpp"

#include "ClipBase.hpp"
#include "ClipFileName.hpp"
#include "CoverRender.hpp"
#include "EpisodeVideo.hpp"
#include "Palette.hpp"
#include "PublishTexts.hpp"
#include "ShowCoverPainter.hpp"

#include "StudioAudio/export/ExportFormat.hpp"
#include "VezuveVor/base/Blank.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QBuffer>
#include <QUuid>

#include "Ffmpeg.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace Corvane::HostFiles {

namespace fs = std::filesystem;
using StudioAudio::ExportFormat;

namespace {

constexpr std::size_t chunk = 1'048'576;
constexpr std::int64_t framesPerSecond = 48'000;
constexpr std::int64_t hourFrames = 3600 * framesPerSecond;

Failure filesFailure(const QString& detail) { return {Failure::Kind::files, std::nullopt, detail}; }
Failure systemFailure(int code) { return filesFailure(QString::fromStdString(std::generic_category().message(code))); }
Failure stopped() { return {Failure::Kind::cancelled, std::nullopt, {}}; }

QString avText(int code) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  av_strerror(code, text.data(), text.size());
  return QString::fromUtf8(text.data());
}

// One file descriptor, closed on every way out; errors of closing are ignored.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int d) : fd(d) {}
  // A copy would close the same descriptor a second time, when its number may already belong to
  // another open file.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// A single write may take only part of the data, so this goes on from where the last one ended.
// After false, errno holds the reason and must be read before any other call.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      // A signal interrupted the call before anything was written, so the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// renameat2 with flags: RENAME_NOREPLACE never replaces a folder.
int renameWith(const fs::path& from, const fs::path& to, unsigned flags) {
  // Called by number through syscall(), which gives -1 and sets errno on failure, just as a
  // library wrapper would.
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags));
}

// For cleaning up on paths that already have a result to report, so its own errors are dropped. A
// symbolic link is removed itself, not what it leads to.
void removeQuietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// A working folder of an earlier run beside the target: "." + the target's name + "." + a UUID.
bool isWorkingFolder(const std::string& name, const std::string& target) {
  // For the target "Dreams", ".Dreams." followed by a UUID matches, while ".Dreams.old" doesn't,
  // as its rest parses to a null UUID.
  const std::string lead = "." + target + ".";
  if (!name.starts_with(lead)) return false;
  return !QUuid::fromString(QString::fromStdString(name.substr(lead.size()))).isNull();
}

// Names with a leading dot are turned down too; working folders are named that way, so a target
// can't be taken for one.
bool plainSegment(const fs::path& name) {
  const std::string text = name.string();
  return !text.empty() && text != "." && text != ".." && !text.starts_with('.') && text.find('/') == std::string::npos;
}

// A path such as "Show/Dreams/" has an empty last name; its parent path is "Show/Dreams", the same
// folder without the slash.
fs::path withoutSlash(const fs::path& path) { return path.has_filename() ? path : path.parent_path(); }

std::expected<fs::path, Failure> write(const fs::path& file, const QByteArray& bytes) {
  QFile out(QString::fromStdString(file.string()));
  // Flushing here brings out errors of buffered data, such as a full disk, while they can still be
  // returned; closing in the destructor would lose them. A file that fails may stay behind half
  // written, for the caller to remove.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush())
    return std::unexpected(filesFailure(out.errorString()));
  return file;
}

// The hour appears only from one hour on: 75 s gives "1:15", one frame short of an hour "59:59",
// and the hour itself "1:00:00". Negative positions count as 0.
QString clock(std::int64_t at) {
  const std::int64_t s = std::max<std::int64_t>(at, 0) / framesPerSecond;
  if (at < hourFrames) return QString::asprintf("%lld:%02lld", (long long)(s / 60 % 60), (long long)(s % 60));
  return QString::asprintf("%lld:%02lld:%02lld", (long long)(s / 3600), (long long)(s / 60 % 60), (long long)(s % 60));
}

QString chapterTitle(const VezuveVor::Chapter& chapter, std::size_t place) {
  return VezuveVor::isBlank(chapter.title) ? PublishTexts::part + QString::number(place)
                                           : QString::fromStdString(chapter.title);
}

// Whole seconds and the rest are converted apart, so that multiplying by 1000 can't overflow on
// large counts. For example, 72,001 frames are 1000 ms plus 24,001 * 1000 / 48,000 = 500 ms. The
// result is held to the largest 32-bit value instead of wrapping around.
std::uint32_t milliseconds(std::int64_t frames) {
  const std::int64_t value = std::max<std::int64_t>(frames, 0) / framesPerSecond * 1000 +
                             std::max<std::int64_t>(frames, 0) % framesPerSecond * 1000 / framesPerSecond;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(value, 4294967295LL));
}

// Moves the folder to the Trash, recorded under its own path; gives where it lies in the Trash.
std::optional<QString> trash(const fs::path& folder) {
  QString inTrash;
  if (!QFile::moveToTrash(QString::fromStdString(folder.string()), &inTrash)) return std::nullopt;
  return inTrash;
}

// Takes a folder back out of the Trash to where it was, with its note there; false when it can't.
bool untrash(const QString& inTrash, const fs::path& folder) {
  // Anything that has taken the old place in the meantime is left alone, and the note is removed
  // only once the folder is really back.
  if (renameWith(inTrash.toStdString(), folder, RENAME_NOREPLACE) != 0) return false;
  // The Trash keeps "files/NAME" and its note "info/NAME.trashinfo" side by side.
  const QFileInfo file(inTrash);
  // For "files/Dreams" this is "info/Dreams.trashinfo"; left there, the Trash would keep a note
  // about a folder it no longer holds.
  QFile::remove(QDir(file.dir().filePath(QStringLiteral("../info"))).filePath(file.fileName() + ".trashinfo"));
  return true;
}

}  // namespace

// Tells whether the target is taken by something that isn't this episode's. A mark decides by
// itself; without one, the names of the files have to tell. make() asks before any work and again
// just before the swap.
bool holdsAnother(const fs::path& folder, const std::string& episode, const QString& base) {
  std::error_code error;
  // The link itself is looked at, not its target: a symbolic link or a plain file at this path
  // counts as another's, and nothing at all counts as free.
  if (!fs::is_directory(fs::symlink_status(folder, error))) return fs::exists(fs::symlink_status(folder, error));
  QFile mark(QString::fromStdString((folder / markName).string()));
  // Trimmed because make() writes the id with a line feed after it.
  if (mark.open(QIODevice::ReadOnly)) return mark.readAll().trimmed().toStdString() != episode;
  const std::string own = base.toStdString();
  // These names are the same for all episodes, so they say nothing about whose folder this is.
  const std::string fixed[] = {PublishTexts::cover.toStdString() + ".jpg", PublishTexts::showNotes.toStdString() + ".txt",
                               EpisodeVideo::thumbnailName};
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const fs::path name = entry.path().filename();
    const std::string text = name.string();
    if (text.starts_with('.') || std::ranges::find(fixed, text) != std::end(fixed)) continue;
    // With the base name "Dreams", "Dreams.mp3" and "Dreams.srt" are this episode's, while
    // "Waves.mp3" or any visible subfolder makes the folder another's. An empty folder is free.
    if (entry.is_directory(error) || name.stem().string() != own) return true;
  }
  return false;
}

// The result names the audio and caption files, and holdsAnother() compares against it, so both
// have to take it from here.
QString baseName(const ClipRender::Look& look) {
  const QString name = ClipRender::fileName(look.title);
  return name.isEmpty() ? PublishTexts::untitled : name;
}

std::vector<VezuveVor::ID3Tag::Chapter> id3Chapters(const std::vector<VezuveVor::Chapter>& chapters,
                                                    std::int64_t length) {
  std::vector<VezuveVor::ID3Tag::Chapter> tagged;
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    const std::int64_t at = chapters[i].at;
    // A chapter lasts until the next one starts, and the last until the episode ends. With
    // chapters at 0 and 96,000 frames and a length of 480,000, they run from 0 to 2000 ms and from
    // 2000 to 10,000 ms.
    const std::int64_t end = i + 1 < chapters.size() ? chapters[i + 1].at : length;
    // A chapter that starts past the end of the episode gets a length of zero instead of an end
    // before its start.
    tagged.push_back({chapterTitle(chapters[i], i + 1).toStdString(), milliseconds(at), milliseconds(std::max(end, at))});
  }
  return tagged;
}

// Puts the parts together line by line, each with an empty line before it only when it has
// something to say, so missing notes or chapters leave no gap.
QString showNotes(const Source& source, const std::vector<VezuveVor::Chapter>& chapters) {
  QStringList lines{source.look.title};
  QStringList show;
  if (!source.look.show.isEmpty()) show << source.look.show;
  if (source.number) show << PublishTexts::episodeLead + QString::number(*source.number);
  if (!show.isEmpty()) lines << show.join(PublishTexts::separator);
  const QString notes = QString::fromStdString(source.audio.episode.packaging.notes).trimmed();
  if (!notes.isEmpty()) lines << QString() << notes;
  if (!chapters.empty()) {
    lines << QString() << PublishTexts::chapters;
    for (std::size_t i = 0; i < chapters.size(); ++i)
      lines << clock(chapters[i].at) + u' ' + chapterTitle(chapters[i], i + 1);
  }
  return lines.join(u'\n') + u'\n';
}

// Gives nothing when the picture can't be painted. fill() then goes on without a cover instead of
// failing.
std::optional<QByteArray> cover(const ClipRender::Look& look, int side) {
  const QImage image = ShowCoverPainter::render(
      ClipBase::picture(look, false, {CoverRender::bars.begin(), CoverRender::bars.end()}), side);
  if (image.isNull()) return std::nullopt;
  return CoverRender::jpeg(image, 0.88);
}

// Writes the tag and then the whole MP3 into a hidden file beside it, which then replaces the MP3.
// The tag belongs at the front, so it can't be put in without moving all of the audio; until the
// rename the MP3 stays as it was.
std::expected<void, QString> tag(const fs::path& mp3, const VezuveVor::ID3Tag& tag) {
  const auto bytes = tag.bytes();
  if (!bytes) return std::unexpected(QString::fromStdString(bytes.error()));
  const fs::path working = mp3.parent_path() / ("." + mp3.filename().string() + ".tagged");
  {
    // The block around the copying closes both files before the rename below.
    Descriptor out(::open(working.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.fd < 0) return std::unexpected(QString::fromStdString(std::generic_category().message(errno)));
    Descriptor in(::open(mp3.c_str(), O_RDONLY | O_CLOEXEC));
    // Takes the code as an argument, so errno is read before unlink can change it.
    auto fail = [&](int code) {
      ::unlink(working.c_str());
      return std::unexpected(QString::fromStdString(std::generic_category().message(code)));
    };
    if (in.fd < 0) return fail(errno);
    if (!writeAll(out.fd, reinterpret_cast<const char*>(bytes->data()), bytes->size())) return fail(errno);
    std::vector<char> buffer(chunk);
    while (true) {
      const ssize_t read = ::read(in.fd, buffer.data(), buffer.size());
      if (read < 0) {
        if (errno == EINTR) continue;
        return fail(errno);
      }
      if (read == 0) break;
      if (!writeAll(out.fd, buffer.data(), static_cast<std::size_t>(read))) return fail(errno);
    }
  }
  std::error_code error;
  // Both names lie in the same folder, so this replaces the MP3 in one step without copying.
  fs::rename(working, mp3, error);
  if (error) {
    ::unlink(working.c_str());
    return std::unexpected(QString::fromStdString(error.message()));
  }
  return {};
}

// Copies the audio packets unchanged into a new M4A with title, show and cover, so nothing is
// encoded again and no quality is lost. As in tag(), the result replaces the original only once it
// is complete.
std::expected<void, QString> describe(const fs::path& m4a, const ClipRender::Look& look,
                                      const std::optional<QByteArray>& cover) {
  const fs::path working = m4a.parent_path() / ("." + m4a.filename().string() + ".described.m4a");
  AVFormatContext* in = nullptr;
  AVFormatContext* out = nullptr;
  AVPacket* packet = av_packet_alloc();
  // Every way out after this point goes through here once. The pointers stay null until their
  // objects are made, so it also works half way through the setup. The output file is closed
  // before its context is freed, because the context holds the handle.
  auto done = [&](int code) -> std::expected<void, QString> {
    if (out) {
      if (out->pb) avio_closep(&out->pb);
      avformat_free_context(out);
    }
    if (in) avformat_close_input(&in);
    av_packet_free(&packet);
    if (code < 0) {
      ::unlink(working.c_str());
      return std::unexpected(avText(code));
    }
    return {};
  };
  if (!packet) return done(AVERROR(ENOMEM));
  int code = avformat_open_input(&in, m4a.c_str(), nullptr, nullptr);
  if (code < 0) return done(code);
  if ((code = avformat_find_stream_info(in, nullptr)) < 0) return done(code);
  if ((code = avformat_alloc_output_context2(&out, nullptr, "ipod", working.c_str())) < 0) return done(code);
  // The first audio stream is the episode; anything else in the file is left behind.
  int audio = -1;
  AVStream* sound = nullptr;
  for (unsigned i = 0; i < in->nb_streams; ++i)
    if (in->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      audio = static_cast<int>(i);
      break;
    }
  if (audio < 0) return done(AVERROR_STREAM_NOT_FOUND);
  sound = avformat_new_stream(out, nullptr);
  if (!sound) return done(AVERROR(ENOMEM));
  if ((code = avcodec_parameters_copy(sound->codecpar, in->streams[audio]->codecpar)) < 0) return done(code);
  // The tag comes from the input's container; zero lets the muxer choose the one that suits its
  // own.
  sound->codecpar->codec_tag = 0;
  sound->time_base = in->streams[audio]->time_base;
  AVStream* picture = nullptr;
  if (cover) {
    // Reads the size from the JPEG's header without decoding the picture; the stream has to state
    // it before the file's header is written.
    const QSize size = [&] {
      QBuffer buffer;
      buffer.setData(*cover);
      return QImageReader(&buffer, "jpeg").size();
    }();
    picture = avformat_new_stream(out, nullptr);
    if (!picture) return done(AVERROR(ENOMEM));
    picture->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    picture->codecpar->codec_id = AV_CODEC_ID_MJPEG;
    picture->codecpar->width = size.width();
    picture->codecpar->height = size.height();
    // Marks the stream as cover art, so players show it as a picture and don't treat the file as a
    // video.
    picture->disposition = AV_DISPOSITION_ATTACHED_PIC;
    picture->time_base = {1, 90000};
  }
  // The dictionary copies its strings, so the temporary UTF-8 bytes may go right after the call.
  av_dict_set(&out->metadata, "title", look.title.toUtf8().constData(), 0);
  if (!look.show.isEmpty()) {
    av_dict_set(&out->metadata, "artist", look.show.toUtf8().constData(), 0);
    av_dict_set(&out->metadata, "album", look.show.toUtf8().constData(), 0);
  }
  if ((code = avio_open(&out->pb, working.c_str(), AVIO_FLAG_WRITE)) < 0) return done(code);
  if ((code = avformat_write_header(out, nullptr)) < 0) return done(code);
  if (picture) {
    // The same packet serves for the audio below: the interleaved write takes over its data and
    // leaves it blank.
    if ((code = av_new_packet(packet, static_cast<int>(cover->size()))) < 0) return done(code);
    std::memcpy(packet->data, cover->constData(), static_cast<std::size_t>(cover->size()));
    packet->stream_index = picture->index;
    packet->flags |= AV_PKT_FLAG_KEY;
    packet->pts = packet->dts = 0;
    if ((code = av_interleaved_write_frame(out, packet)) < 0) return done(code);
  }
  while ((code = av_read_frame(in, packet)) >= 0) {
    if (packet->stream_index != audio) {
      // Packets that are written are emptied by the writing; those passed over have to be released
      // here, before the next read fills the packet again.
      av_packet_unref(packet);
      continue;
    }
    // Writing the header may have changed the time base of the output stream, so the times are
    // converted to what it holds now, not to what was set above.
    av_packet_rescale_ts(packet, in->streams[audio]->time_base, sound->time_base);
    packet->stream_index = sound->index;
    packet->pos = -1;
    if ((code = av_interleaved_write_frame(out, packet)) < 0) return done(code);
  }
  // The loop ends on any negative code, and only the end of the file means that all of the audio
  // was copied.
  if (code != AVERROR_EOF) return done(code);
  if ((code = av_write_trailer(out)) < 0) return done(code);
  // Closed here and not in done(), which ignores errors of closing: a last write that fails must
  // not let the file replace the original. The handle is null afterwards, so done() doesn't close
  // it again.
  if ((code = avio_closep(&out->pb)) < 0) return done(code);
  if (auto ended = done(0); !ended) return ended;
  std::error_code error;
  fs::rename(working, m4a, error);
  if (error) {
    ::unlink(working.c_str());
    return std::unexpected(QString::fromStdString(error.message()));
  }
  return {};
}

// Fits the way fill() calls steps.video. A cancelled run stays a cancellation, and all other
// errors become a video failure with their detail.
std::expected<std::vector<fs::path>, Failure> episodeVideo(const Source& source, const fs::path& wav,
                                                           const fs::path& m4a, const fs::path& folder,
                                                           const QString& name, const Progress& progress,
                                                           std::stop_token stop) {
  const EpisodeVideo::Source video{source.audio.episode, source.length, source.look, source.number, source.words};
  auto made = EpisodeVideo::make(video, wav, m4a, folder, name, progress, stop);
  if (made) return std::vector<fs::path>{made->video, made->thumbnail};
  if (made.error().kind == EpisodeVideo::Failure::Kind::cancelled) return std::unexpected(stopped());
  return std::unexpected(Failure{Failure::Kind::video, std::nullopt, made.error().detail});
}

// Writes all the files into the folder and gives their paths there. It removes nothing when it
// fails; make() deletes the whole working folder. Progress runs to 0.3 for the audio, to 0.98 for
// the video and then to 1.
std::expected<std::vector<fs::path>, Failure> fill(const Source& source, const fs::path& folder,
                                                   const Progress& progress, std::stop_token stop,
                                                   const Steps& steps) {
  const QString base = baseName(source.look);
  const std::string name = base.toStdString();
  std::vector<StudioAudio::ExportFile> audio;
  for (ExportFormat format : {ExportFormat::mp3, ExportFormat::m4a, ExportFormat::wav})
    audio.push_back({folder / (name + "." + std::string(StudioAudio::fileExtension(format))), format});
  // These refer into the vector, in the order of the formats above, so nothing may be added to it
  // from here on.
  const fs::path &mp3 = audio[0].url, &m4a = audio[1].url, &wav = audio[2].url;

  const auto exported = steps.audio(
      source.audio, audio, [&progress](const StudioAudio::ExportProgress& report) { progress(report.done * 0.3); },
      stop);
  if (!exported) {
    if (exported.error().kind == StudioAudio::ExportError::Kind::cancelled) return std::unexpected(stopped());
    return std::unexpected(Failure{Failure::Kind::audio, exported.error(), {}});
  }
  // The export may end well just as a stop is asked for, so this is checked before the next long
  // piece of work.
  if (stop.stop_requested()) return std::unexpected(stopped());

  const std::vector<VezuveVor::Chapter> chapters = source.audio.episode.chapters();
  // The large cover becomes a file of its own, and the small one goes inside the MP3 and the M4A.
  const auto large = HostFiles::cover(source.look, 3000);
  const auto small = HostFiles::cover(source.look, 1400);
  std::optional<std::vector<std::uint8_t>> smallBytes;
  if (small) smallBytes.emplace(small->begin(), small->end());
  const VezuveVor::ID3Tag id3{source.look.title.toStdString(), source.look.show.toStdString(), source.number,
                              smallBytes, id3Chapters(chapters, source.length)};
  // Both files are finished here, before the M4A is handed to the video step.
  if (auto tagged = tag(mp3, id3); !tagged) return std::unexpected(filesFailure(tagged.error()));
  if (auto described = describe(m4a, source.look, small); !described)
    return std::unexpected(filesFailure(described.error()));

  std::vector<fs::path> files{mp3, m4a, wav};
  if (large) {
    auto written = write(folder / (PublishTexts::cover.toStdString() + ".jpg"), *large);
    if (!written) return std::unexpected(written.error());
    files.push_back(*written);
  }
  auto notes = write(folder / (PublishTexts::showNotes.toStdString() + ".txt"), showNotes(source, chapters).toUtf8());
  if (!notes) return std::unexpected(notes.error());
  files.push_back(*notes);
  if (source.words) {
    const std::string captions = source.words->subRip();
    auto written = write(folder / (name + ".srt"), QByteArray::fromStdString(captions));
    if (!written) return std::unexpected(written.error());
    files.push_back(*written);
  }
  if (stop.stop_requested()) return std::unexpected(stopped());
  // A missing video step is a failure of the whole run, not a folder without a video.
  if (!steps.video) return std::unexpected(Failure{Failure::Kind::video, std::nullopt, {}});
  // Half of the video gives 0.3 + 0.68 * 0.5 = 0.64 of the whole.
  auto video = steps.video(source, wav, m4a, folder, base, [&progress](double p) { progress(0.3 + 0.68 * p); }, stop);
  if (!video) return std::unexpected(video.error());
  files.insert(files.end(), video->begin(), video->end());
  progress(1.0);
  return files;
}

std::expected<std::vector<fs::path>, Failure> make(const Source& source, const fs::path& target,
                                                   const fs::path& exports, const Progress& progress,
                                                   std::stop_token stop, const Steps& steps) {
  // Only an episode's folder in a show's folder right under the exports folder is ever replaced.
  const fs::path folder = withoutSlash(target.lexically_normal());
  const fs::path parent = folder.parent_path();
  if (!plainSegment(folder.filename()) || !plainSegment(parent.filename()) ||
      parent.parent_path() != withoutSlash(exports.lexically_normal()))
    return std::unexpected(Failure{Failure::Kind::refused, std::nullopt, {}});
  std::error_code error;
  fs::create_directories(parent, error);
  if (error) return std::unexpected(systemFailure(error.value()));
  // The check above goes by the text of the path alone; a symbolic link could still lead somewhere
  // else.
  if (fs::is_symlink(parent) || fs::is_symlink(folder))
    return std::unexpected(Failure{Failure::Kind::refused, std::nullopt, {}});

  const std::string name = folder.filename().string();
  // Another episode's folder is left as it is, before anything is made.
  if (holdsAnother(folder, source.audio.episode.id.value, baseName(source.look)))
    return std::unexpected(Failure{Failure::Kind::taken, std::nullopt, QString::fromStdString(name)});
  // Clears what an interrupted run for the same target left behind. A run still at work would lose
  // its folder too, so two runs for one target must not overlap.
  for (const auto& entry : fs::directory_iterator(parent, error))
    if (isWorkingFolder(entry.path().filename().string(), name)) removeQuietly(entry.path());

  // It lies beside the target because a rename can't cross file systems, and the swap at the end
  // has to be a rename.
  const fs::path working =
      parent / ("." + name + "." + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
  fs::create_directories(working, error);
  if (error) return std::unexpected(systemFailure(error.value()));
  auto filled = fill(source, working, progress, stop, steps);
  // A stop that comes after the last file was made still counts, as nothing has been put in place
  // yet.
  if (!filled || stop.stop_requested()) {
    removeQuietly(working);
    return std::unexpected(filled ? stopped() : filled.error());
  }

  // The mark names the episode the folder is made for.
  const std::string& episode = source.audio.episode.id.value;
  // Written before the folder is moved, so the finished folder never stands at its place without a
  // mark.
  if (auto marked = write(working / markName, QByteArray::fromStdString(episode + "\n")); !marked) {
    removeQuietly(working);
    return std::unexpected(marked.error());
  }

  // The earlier folder goes to the Trash under its own name, then the new one takes its place;
  // should that fail, the earlier one comes back.
  std::optional<QString> trashed;
  // Making the files takes long, and what lies at the target may have changed since the first
  // check, so it is asked again right before the Trash.
  if (fs::exists(fs::symlink_status(folder))) {
    if (holdsAnother(folder, episode, baseName(source.look))) {
      removeQuietly(working);
      return std::unexpected(Failure{Failure::Kind::taken, std::nullopt, QString::fromStdString(name)});
    }
    trashed = trash(folder);
    if (!trashed) {
      removeQuietly(working);
      return std::unexpected(filesFailure(PublishTexts::notTrashed));
    }
  }
  // Should something have appeared at the target since it was cleared, this fails instead of
  // replacing it.
  if (renameWith(working, folder, RENAME_NOREPLACE) != 0) {
    // Kept at once, because the cleanup below makes calls that may change errno.
    const int code = errno;
    removeQuietly(working);
    if (trashed) untrash(*trashed, folder);
    return std::unexpected(systemFailure(code));
  }
  // The paths from fill() point into the working folder, which no longer exists under that name,
  // so each file name is joined to the final folder.
  std::vector<fs::path> placed;
  for (const fs::path& file : *filled) placed.push_back(folder / file.filename());
  return placed;
}

}  // namespace Corvane::HostFiles
