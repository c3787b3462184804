// Decoder and import: outside files of many containers into 48 kHz float takes, and
// every kind of bad input refused without leaving files behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "SignalSupport.hpp"
#include "TestSupport.hpp"
#include "cv_caf.h"
#include "cv_files.h"
#include "cv_media.h"

namespace {

// Sources, each made on first use (every test runs in its own process): a 2-second
// stereo tone pair at 44.1 kHz (left 440 Hz at 0.5, right 660 Hz at 0.25) in several
// containers, and a few plain WAV files.
struct Sources {
  // The function-local static is built on the first call and kept until the process ends, so paths
  // handed out by at() stay valid and share one directory.
  static const cvtest::TempDir& dir() {
    static cvtest::TempDir d;
    return d;
  }

  static std::string at(const std::string& name) {
    const std::string path = dir() / name;
    // An existing file is reused, so asking for mono.wav again costs no second write and gives the
    // same path.
    if (!std::filesystem::exists(path)) make(name, path);
    return path;
  }

 private:
  static void make(const std::string& name, const std::string& path) {
    if (name == "tone.wav") {
      cvsig::Signal s{2, {}};
      // 88,200 frames at 44.1 kHz last 2 seconds, which become 2 * 48,000 = 96,000 frames in a
      // take. The two channels differ in pitch and level, so a swap or a mix of them shows.
      for (int n = 0; n < 88200; ++n) {
        s.samples.push_back(static_cast<float>(0.5 * std::sin(2 * M_PI * 440 * n / 44100.0)));
        s.samples.push_back(static_cast<float>(0.25 * std::sin(2 * M_PI * 660 * n / 44100.0)));
      }
      cvsig::write_float_wav(path, s, 44100);
    } else if (name == "six.wav") {
      cvsig::Signal six{6, {}};
      // Each channel holds its own constant, 0.1 for the first up to 0.6 for the sixth, so one
      // decoded sample tells which source channel it came from.
      for (int n = 0; n < 48000; ++n)
        for (int c = 0; c < 6; ++c) six.samples.push_back(static_cast<float>(0.1 * (c + 1)));
      cvsig::write_float_wav(path, six, 48000);
    } else if (name == "mono.wav") {
      // One second of a constant level: 44,100 frames here are 48,000 after rate conversion at
      // speed 1.
      cvsig::write_float_wav(path, cvsig::Signal{1, std::vector<float>(44100, 0.25f)}, 44100);
    } else if (name == "empty.wav") {
      cvsig::write_float_wav(path, cvsig::Signal{1, {}}, 48000);
    } else {
      // These options go between the tone input and the output path of the command below. The
      // movie recipes start with a second input, a generated picture, so the file carries video
      // beside the tone. tone-wav-named.mp3 has WAV content under another extension, so its
      // container has to be found from the bytes and not from the name.
      static const std::map<std::string, std::string> recipes = {
          {"tone.flac", "-c:a flac"},
          {"tone.mp3", "-c:a libmp3lame -b:a 192k"},
          {"tone.m4a", "-c:a aac -b:a 192k"},
          {"tone.opus", "-c:a libopus -b:a 128k"},
          {"tone.ogg", "-c:a libvorbis"},
          {"tone-wav-named.mp3", "-c:a pcm_s16le -f wav"},
          {"movie.mp4", "-f lavfi -i color=c=blue:s=64x48:r=10:d=2 -c:v libx264 -c:a aac -shortest"},
          {"movie.mov", "-f lavfi -i color=c=red:s=64x48:r=10:d=2 -c:v libx264 -c:a aac -shortest"},
      };
      // Goes back through at(), which writes tone.wav first if no test step has asked for it yet.
      // The recursion ends there, because tone.wav is made without ffmpeg. A name without a recipe
      // throws std::out_of_range from recipes.at().
      const std::string tone = at("tone.wav");
      cvtest::run("ffmpeg -nostdin -v error -y -i '" + tone + "' " + recipes.at(name) + " '" + path + "' 2>&1");
    }
  }
};

struct Imported {
  // Starts at 99 so that a begin call which writes no status cannot pass for CV_OK.
  cv_status begin = 99;
  std::uint32_t channels = 0;
  std::int64_t estimated = 0;
  std::int64_t frames = 0;
  std::vector<float> samples;  // read back from the take
};

// Imports `source` in steps of `step` frames, checks progress, and reads the take back.
Imported import_file(const std::string& source, const cvtest::TempDir& out, double speed = 1.0,
                     std::uint32_t step = 65536) {
  Imported r;
  const std::string audio = out / "take.caf", peaks = out / "take.peaks";
  cv_import* im =
      cv_import_begin(source.c_str(), audio.c_str(), peaks.c_str(), speed, &r.channels, &r.estimated, &r.begin);
  // On refusal the status is in r.begin and the other results are not to be used. The callers
  // therefore assert on begin before they index samples.
  if (im == nullptr) return r;
  std::int64_t done = 0, last = 0;
  cv_status st = CV_MORE;
  // Each CV_MORE must come with a larger frame count, so an import that stalls is reported. The
  // progress check sits inside the loop because the last step may finish without adding frames.
  while ((st = cv_import_step(im, step, &done)) == CV_MORE) {
    EXPECT_GT(done, last);
    last = done;
  }
  EXPECT_EQ(st, CV_OK);
  // Ending with true keeps the take and gives its final length. This has to come before the file
  // is opened below, where the count stored in the take is compared with the one reported here.
  EXPECT_EQ(cv_import_end(im, true, &r.frames), CV_OK);
  EXPECT_EQ(r.frames, done);
  uint32_t channels = 0;
  int64_t frames = 0;
  int known = 0;
  EXPECT_EQ(cv_take_info(audio.c_str(), &channels, &frames, &known), CV_OK);
  EXPECT_EQ(channels, r.channels);
  EXPECT_EQ(frames, r.frames);
  EXPECT_TRUE(known);
  const auto bytes = cvtest::bytes(audio);
  r.samples.resize(static_cast<std::size_t>(frames) * channels);
  // The samples are the last bytes of the file, so they are found from the end and the size of
  // what precedes them need not be known. A stereo take of 96,000 frames gives 96,000 * 2 * 4 =
  // 768,000 bytes. An empty take has nothing to copy and is passed over.
  if (!r.samples.empty())
    std::memcpy(r.samples.data(), bytes.data() + bytes.size() - r.samples.size() * 4, r.samples.size() * 4);
  EXPECT_GE(cvtest::file_size(peaks), 0);
  return r;
}

// Root mean square of one channel of interleaved samples, leaving out `skip` frames at both ends,
// where codec padding and filter edges would disturb the level. With 96,000 frames and a skip of
// 4,800 it covers frames 4,800 to 91,199.
double rms(const std::vector<float>& s, std::uint32_t channels, std::uint32_t channel, std::size_t skip) {
  double sum = 0;
  std::size_t n = 0;
  // Adding skip on the left avoids an unsigned subtraction that would wrap on a short signal. Such
  // a signal runs no iteration and gives 0.
  for (std::size_t f = skip; f + skip < s.size() / channels; ++f, ++n)
    sum += double(s[f * channels + channel]) * s[f * channels + channel];
  return n ? std::sqrt(sum / n) : 0;
}

struct SourceCase {
  const char* file;
  std::int64_t tolerance;  // frames of codec padding allowed around 96,000
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SourceCase. Failures then show the file name instead of raw bytes.
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.file; }

class ImportFormats : public ::testing::TestWithParam<SourceCase> {};

TEST_P(ImportFormats, BecomeStereoTakesAt48k) {
  const auto& c = GetParam();
  // tone.wav is written by the test code itself, so that case still runs on a machine without
  // ffmpeg.
  if (!cvtest::have_program("ffmpeg") && std::string(c.file) != "tone.wav") GTEST_SKIP() << "ffmpeg makes the sources";
  cvtest::TempDir out;
  const auto r = import_file(Sources::at(c.file), out);
  ASSERT_EQ(r.begin, CV_OK);
  EXPECT_EQ(r.channels, 2u);
  EXPECT_NEAR(static_cast<double>(r.frames), 96000, static_cast<double>(c.tolerance));
  // The estimate is given before anything is decoded, so it may be off by a further 1,200 frames,
  // which is 25 ms at 48 kHz.
  EXPECT_NEAR(static_cast<double>(r.estimated), 96000, static_cast<double>(c.tolerance) + 1200);
  // The channels keep their levels: 0.5 and 0.25 peak sines.
  EXPECT_NEAR(rms(r.samples, 2, 0, 4800), 0.5 / std::sqrt(2.0), 0.02);
  // A sine's RMS is its peak divided by the square root of 2: about 0.354 on the left and 0.177 on
  // the right. Both tolerances are far smaller than that gap, so swapped channels fail.
  EXPECT_NEAR(rms(r.samples, 2, 1, 4800), 0.25 / std::sqrt(2.0), 0.01);
}

// WAV and FLAC sources must give exactly 96,000 frames. The lossy codecs may add or drop up to
// 2,400 frames, or 50 ms.
INSTANTIATE_TEST_SUITE_P(Containers, ImportFormats,
                         ::testing::Values(SourceCase{"tone.wav", 0}, SourceCase{"tone.flac", 0},
                                           SourceCase{"tone.mp3", 2400}, SourceCase{"tone.m4a", 2400},
                                           SourceCase{"tone.opus", 2400}, SourceCase{"tone.ogg", 2400},
                                           SourceCase{"movie.mp4", 2400}, SourceCase{"movie.mov", 2400},
                                           SourceCase{"tone-wav-named.mp3", 0}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // tone-wav-named.mp3 becomes tone_wav_named_mp3. The names must stay
                           // distinct after the replacement. The cast keeps a negative char from
                           // reaching std::isalnum, where it would be undefined behaviour.
                           std::string n = info.param.file;
                           for (auto& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(Decoder, ChannelsAndEstimates) {
  struct Case {
    const char* file;
    double speed;
    std::uint32_t channels;
    std::uint64_t estimate;
  };
  // The estimate is the length at 48 kHz divided by the speed. The one-second mono file gives
  // 48,000 frames at 1.0, 24,000 at 2.0 and 96,000 at 0.5. Six channels come out as two.
  for (const Case c : {Case{"six.wav", 1.0, 2, 48000}, Case{"mono.wav", 1.0, 1, 48000}, Case{"mono.wav", 2.0, 1, 24000},
                       Case{"mono.wav", 0.5, 1, 96000}}) {
    std::uint32_t channels = 0;
    std::uint64_t frames = 0;
    cv_status st = 99;
    cv_decoder* d = cv_decoder_open(Sources::at(c.file).c_str(), c.speed, &channels, &frames, &st);
    ASSERT_NE(d, nullptr) << c.file;
    EXPECT_EQ(st, CV_OK);
    EXPECT_EQ(channels, c.channels) << c.file;
    EXPECT_EQ(frames, c.estimate) << c.file << " at " << c.speed;
    // Reads are counted in frames, so the buffer needs 4,096 times the channel count, which is
    // known only after the open.
    std::vector<float> buf(4096 * channels);
    std::int64_t total = 0, got = 0;
    std::vector<float> first;
    while ((got = cv_decoder_read(d, buf.data(), 4096)) > 0) {
      // Keeps one whole frame, number 1,000 of the first block, away from the onset where a rate
      // converter may still be settling. The sources are constant, so one frame is enough to judge
      // the level.
      if (first.empty()) first.assign(buf.begin() + 1000 * channels, buf.begin() + 1001 * channels);
      total += got;
    }
    // The loop also stops on a negative result, so this tells the end of the file from a failed
    // read.
    EXPECT_EQ(got, 0);
    EXPECT_NEAR(static_cast<double>(total), static_cast<double>(c.estimate), 2.0) << c.file;
    if (c.channels == 2) {
      // The first two of six channels, not a mix-down.
      EXPECT_NEAR(first[0], 0.1f, 1e-4);
      EXPECT_NEAR(first[1], 0.2f, 1e-4);
    } else {
      // The tolerance is wider than for six.wav because the mono file goes from 44.1 to 48 kHz,
      // while six.wav is already at 48 kHz.
      EXPECT_NEAR(first[0], 0.25f, 1e-3);
    }
    cv_decoder_close(d);
  }
  // Closing a null decoder has to be accepted, so callers may close after a failed open.
  cv_decoder_close(nullptr);
}

// NaN and infinite samples of a float file are counted and decoded as silence, in whatever
// lane of the check they fall; the largest finite values and the smallest are kept as they are.
TEST(Decoder, NonFiniteSamplesBecomeSilence) {
  const cvtest::TempDir dir;
  cvsig::Signal s = cvsig::sine(1.0, 440, 0.5, 2);
  // Indices into interleaved stereo samples: 0 is on the left, the other three are on the right.
  // Divided by 8 they leave 0, 1, 3 and 7, so they fall in different places of a check that takes
  // four or eight samples at once.
  const std::size_t bad[] = {0, 1001, 20003, 95999};
  s.samples[bad[0]] = std::numeric_limits<float>::quiet_NaN();
  s.samples[bad[1]] = std::numeric_limits<float>::infinity();
  s.samples[bad[2]] = -std::numeric_limits<float>::infinity();
  s.samples[bad[3]] = -std::numeric_limits<float>::quiet_NaN();
  s.samples[3] = std::numeric_limits<float>::max();
  s.samples[5] = std::numeric_limits<float>::denorm_min();
  const std::string bad_file = dir / "bad.wav", clean_file = dir / "clean.wav";
  ASSERT_TRUE(cvsig::write_float_wav(bad_file, s));
  // The reference differs from the bad file in these four samples alone. It keeps the huge and the
  // tiny value at 3 and 5, so its count of 0 also shows that those two are not taken for bad
  // samples.
  s.samples[bad[0]] = s.samples[bad[1]] = s.samples[bad[2]] = s.samples[bad[3]] = 0.0f;
  ASSERT_TRUE(cvsig::write_float_wav(clean_file, s));
  auto decoded = [](const std::string& path, std::uint64_t& replaced) {
    cv_status st = 99;
    cv_decoder* d = cv_decoder_open(path.c_str(), 1.0, nullptr, nullptr, &st);
    EXPECT_NE(d, nullptr);
    std::vector<float> out, buf(4096 * 2);
    // The last block is usually short, so just got * 2 samples are taken from the buffer. The rest
    // of it still holds the block before.
    for (std::int64_t got; (got = cv_decoder_read(d, buf.data(), 4096)) > 0;)
      out.insert(out.end(), buf.begin(), buf.begin() + got * 2);
    // Read after the last block, when all samples have been checked, and before the close ends the
    // decoder's life.
    replaced = cv_decoder_replaced(d);
    cv_decoder_close(d);
    return out;
  };
  // none starts at 1 so that the final check for 0 proves it was written.
  std::uint64_t replaced = 0, none = 1;
  const auto got = decoded(bad_file, replaced);
  EXPECT_EQ(replaced, 4u);
  // A NaN is not equal to itself, so one that survived decoding would make this comparison fail.
  EXPECT_EQ(got, decoded(clean_file, none));
  EXPECT_EQ(none, 0u);
}

TEST(Decoder, BadInputIsRefused) {
  cvtest::TempDir dir;
  cvtest::write_bytes(dir / "empty.mp3", {});
  const std::string text = "This is not audio, just a few words of text.\n";
  cvtest::write_bytes(dir / "notes.wav", std::vector<unsigned char>(text.begin(), text.end()));
  auto wav = cvtest::bytes(Sources::at("mono.wav"));
  // Thirty bytes end inside the format description, just after the sample rate held in bytes 24 to
  // 27, so no audio data follows.
  cvtest::write_bytes(dir / "cut.wav", std::vector<unsigned char>(wav.begin(), wav.begin() + 30));
  auto huge = wav;
  huge[22] = 0xFF;  // 65,535 channels
  huge[23] = 0xFF;
  cvtest::write_bytes(dir / "channels.wav", huge);
  auto rate = wav;
  for (int i = 24; i < 28; ++i) rate[i] = 0xFF;  // a sample rate of 4,294,967,295
  cvtest::write_bytes(dir / "rate.wav", rate);
  // The playlists name a real, decodable file. A reader that followed them would succeed, so a
  // refusal shows that the list itself was turned down, whether its extension is its own or that
  // of an audio file.
  const std::string concat = "ffconcat version 1.0\nfile '" + Sources::at("mono.wav") + "'\n";
  cvtest::write_bytes(dir / "list.wav", std::vector<unsigned char>(concat.begin(), concat.end()));
  cvtest::write_bytes(dir / "list.ffconcat", std::vector<unsigned char>(concat.begin(), concat.end()));
  const std::string hls =
      "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:1.0,\n" + Sources::at("mono.wav") + "\n#EXT-X-ENDLIST\n";
  cvtest::write_bytes(dir / "play.m3u8", std::vector<unsigned char>(hls.begin(), hls.end()));
  cvtest::write_bytes(dir / "play.mp3", std::vector<unsigned char>(hls.begin(), hls.end()));
  if (cvtest::have_program("ffmpeg")) {
    // Writes img001.png to img003.png, 0.3 s at 10 pictures a second. No file is literally called
    // img%03d.png, so the table expects CV_ERR_IO for it: the path is a plain name and not a
    // pattern for a picture sequence.
    cvtest::run("ffmpeg -nostdin -v error -f lavfi -i color=c=red:s=16x16:d=0.3:r=10 '" + (dir / "img%03d.png") + "'");
    cvtest::run("cp '" + (dir / "img001.png") + "' '" + (dir / "picture.wav") + "'");
  }
  struct Case {
    std::string path;
    double speed;
    cv_status status;
  };
  // CV_ERR_IO stands for a path with nothing behind it. What exists but holds no usable audio, a
  // directory included, gives CV_ERR_FORMAT, and so does a good file with a speed of zero or
  // below.
  const Case cases[] = {
      {dir / "missing.wav", 1, CV_ERR_IO},         {dir / "empty.mp3", 1, CV_ERR_FORMAT},
      {dir / "notes.wav", 1, CV_ERR_FORMAT},       {dir / "cut.wav", 1, CV_ERR_FORMAT},
      {dir / "channels.wav", 1, CV_ERR_FORMAT},    {dir / "rate.wav", 1, CV_ERR_FORMAT},
      {dir / "list.wav", 1, CV_ERR_FORMAT},        {dir / "list.ffconcat", 1, CV_ERR_FORMAT},
      {dir / "play.m3u8", 1, CV_ERR_FORMAT},       {dir / "play.mp3", 1, CV_ERR_FORMAT},
      {dir / "img%03d.png", 1, CV_ERR_IO},         {dir / "img001.png", 1, CV_ERR_FORMAT},
      {dir / "picture.wav", 1, CV_ERR_FORMAT},     {dir.path.string(), 1, CV_ERR_FORMAT},
      {Sources::at("mono.wav"), 0, CV_ERR_FORMAT}, {Sources::at("mono.wav"), -1, CV_ERR_FORMAT},
  };
  for (const auto& c : cases) {
    cv_status st = 99;
    std::uint32_t channels = 7;
    EXPECT_EQ(cv_decoder_open(c.path.c_str(), c.speed, &channels, nullptr, &st), nullptr) << c.path;
    EXPECT_EQ(st, c.status) << c.path;
    EXPECT_EQ(channels, 7u) << "untouched on failure";
    // The import gives the same status and leaves nothing behind.
    cvtest::TempDir out;
    // Reset, or the status left by the decoder above would satisfy the check even if the import
    // wrote none.
    st = 99;
    EXPECT_EQ(cv_import_begin(c.path.c_str(), (out / "a.caf").c_str(), (out / "a.peaks").c_str(), c.speed, nullptr,
                              nullptr, &st),
              nullptr);
    EXPECT_EQ(st, c.status) << c.path;
    EXPECT_TRUE(std::filesystem::is_empty(out.path)) << c.path;
  }
  // The media probe opens containers by the same rules.
  const Case containers[] = {
      {dir / "missing.wav", 1, CV_ERR_IO},       {dir / "list.wav", 1, CV_ERR_FORMAT},
      {dir / "list.ffconcat", 1, CV_ERR_FORMAT}, {dir / "play.m3u8", 1, CV_ERR_FORMAT},
      {dir / "img%03d.png", 1, CV_ERR_IO},       {dir / "img001.png", 1, CV_ERR_FORMAT},
      {dir.path.string(), 1, CV_ERR_FORMAT},
  };
  // The speed in these rows is unused, since cv_media_open takes none.
  for (const auto& c : containers) {
    cv_status st = 99;
    EXPECT_EQ(cv_media_open(c.path.c_str(), nullptr, &st), nullptr) << c.path;
    EXPECT_EQ(st, c.status) << c.path;
  }
}

TEST(MediaProbe, ReadsDurationRateTagsAndPictureWithoutDecoding) {
  if (!cvtest::have_program("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  cvtest::TempDir dir;
  const std::string song = dir / "song.m4a", movie = dir / "movie.avi";
  cvtest::run("ffmpeg -nostdin -v error -f lavfi -i sine=f=440:r=44100:d=0.5 -metadata title=Morning -c:a aac '" +
              song + "'");
  cvtest::run(
      "ffmpeg -nostdin -v error -f lavfi -i color=c=red:s=32x16:d=0.4:r=10 -f lavfi -i "
      "sine=f=440:r=32000:d=0.4 -shortest -c:v mpeg4 -c:a pcm_s16le '" +
      movie + "'");
  struct Case {
    std::string path;
    double rate;
    double seconds;
    bool picture;
  };
  // Neither rate is 48 kHz, so the probe has to report the rate of the source and not that of a
  // take.
  const Case cases[] = {{song, 44100, 0.5, false}, {movie, 32000, 0.4, true}};
  for (const auto& c : cases) {
    cv_media_info info{};
    cv_status st = 99;
    cv_media* media = cv_media_open(c.path.c_str(), &info, &st);
    ASSERT_NE(media, nullptr) << c.path;
    EXPECT_EQ(st, CV_OK);
    EXPECT_TRUE(info.has_audio && info.has_duration) << c.path;
    EXPECT_EQ(info.audio_rate, c.rate) << c.path;
    // The margin leaves room for codec padding: one AAC packet of 1,024 frames at 44.1 kHz already
    // lasts 23 ms.
    EXPECT_NEAR(info.seconds, c.seconds, 0.05) << c.path;
    EXPECT_EQ(info.has_picture != 0, c.picture) << c.path;
    std::map<std::string, std::string> tags;
    for (std::uint32_t i = 0; i < info.tags; ++i) {
      const char* key = nullptr;
      const char* value = nullptr;
      ASSERT_EQ(cv_media_tag(media, i, &key, &value), CV_OK);
      // The map stores its own copies of the strings, so they do not depend on the media handle.
      tags[key] = value;
    }
    // Valid indices run from 0 to tags - 1, so the count itself is the first one out of range.
    // With no tags at all this asks for index 0.
    EXPECT_EQ(cv_media_tag(media, info.tags, nullptr, nullptr), CV_ERR_ARGUMENT);
    if (c.path == song) {
      EXPECT_EQ(tags["title"], "Morning");
    }
    cv_media_close(media);
  }
}

TEST(Import, EmptySourceGivesAnEmptyTake) {
  cvtest::TempDir out;
  const auto r = import_file(Sources::at("empty.wav"), out);
  ASSERT_EQ(r.begin, CV_OK);
  EXPECT_EQ(r.frames, 0);
  // With no frames the file ends where the audio would begin, so this also pins the number of
  // bytes before the audio.
  EXPECT_EQ(cvtest::file_size(out / "take.caf"), 68);
}

TEST(Import, AbandonedOrUnwritableLeavesNothing) {
  cvtest::TempDir out;
  const std::string audio = out / "a.caf", peaks = out / "a.peaks";
  cv_status st = 99;
  cv_import* im =
      cv_import_begin(Sources::at("tone.wav").c_str(), audio.c_str(), peaks.c_str(), 1, nullptr, nullptr, &st);
  ASSERT_NE(im, nullptr);
  std::int64_t done = 0;
  // 10,000 of about 96,000 frames leave the import unfinished, which is the state that abandoning
  // has to clean up.
  EXPECT_EQ(cv_import_step(im, 10000, &done), CV_MORE);
  EXPECT_GT(done, 0);
  // Shows that the file is really there during the import, so its absence after the end means it
  // was removed.
  EXPECT_TRUE(std::filesystem::exists(audio));
  EXPECT_EQ(cv_import_end(im, false, nullptr), CV_OK);
  EXPECT_FALSE(std::filesystem::exists(audio));
  EXPECT_FALSE(std::filesystem::exists(peaks));

  st = 99;
  // The folder `no` does not exist, so the audio file cannot be created. The peaks path is a good
  // one, and the empty folder shows that no peaks file stays behind on its own.
  EXPECT_EQ(cv_import_begin(Sources::at("tone.wav").c_str(), (out / "no/dir.caf").c_str(), peaks.c_str(), 1, nullptr,
                            nullptr, &st),
            nullptr);
  EXPECT_EQ(st, CV_ERR_IO);
  EXPECT_TRUE(std::filesystem::is_empty(out.path));
  EXPECT_EQ(cv_import_end(nullptr, true, nullptr), CV_ERR_ARGUMENT);
}

TEST(Import, SpeedScalesLengthAndPitch) {
  cvtest::TempDir out;
  // Steps of 5,000 frames split the 48,000 into about ten calls, so the result also covers the
  // joins between steps.
  const auto r = import_file(Sources::at("tone.wav"), out, 2.0, 5000);
  ASSERT_EQ(r.begin, CV_OK);
  EXPECT_EQ(r.estimated, 48000);
  EXPECT_NEAR(static_cast<double>(r.frames), 48000, 2);
  // 440 Hz played twice as fast: count zero crossings of the left channel over 0.5 s.
  int crossings = 0;
  // Covers 24,000 frames from 12,000 on, well inside the take. Each test compares a frame with the
  // one before it, hence the start at 12,001, and the factor 2 picks the left channel.
  for (std::size_t f = 12001; f < 36000; ++f)
    if ((r.samples[(f - 1) * 2] < 0) != (r.samples[f * 2] < 0)) ++crossings;
  // A sine crosses zero twice a cycle, so 880 Hz gives about 880 crossings in half a second: 880 /
  // 2 / 0.5 = 880. An unchanged pitch would give 440.
  EXPECT_NEAR(crossings / 2.0 / 0.5, 880, 5);
}

}  // namespace
