/*
 * Imports small generated audio and movie files into a temporary package with importAudio and
 * checks the returned Source against the files on disk. Library supplies the package and makes
 * inputs with sox and ffmpeg, which must be installed; the inputs lie outside the library folder.
 * For failures the tests list that folder before and after the import, so a stray file, a work
 * folder or a removed folder shows up as a difference.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "StudioAudio/import/MediaImport.hpp"
#include "../StudioTestSupport.hpp"

using namespace StudioAudio;
using namespace StudioTest;
using VezuveVor::EpisodePackage;
using VezuveVor::Source;

namespace {

// Every file below the folder, relative, sorted.
std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> out;
  // Folders are listed too, so an empty leftover folder counts. A linked folder appears but is not
  // entered.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    out.push_back(fs::relative(entry.path(), folder).string());
  std::ranges::sort(out);
  return out;
}

struct Library {
  TempDir dir;
  EpisodePackage package{dir.path / "library" / "e_test.corvane"};
  Library() {
    fs::create_directories(package.media());
    fs::create_directories(package.peaks());
  }
  void make(const std::string& name, const std::string& command) {
    // The command is a printf format whose one %s becomes the quoted path, so a literal percent
    // sign has to be doubled. The finished text must fit in 600 bytes with its closing null, as a
    // longer one is cut.
    char text[600];
    std::snprintf(text, sizeof text, command.c_str(), quoted(dir.path / name).c_str());
    ASSERT_EQ(std::system(text), 0) << text;
  }
  // Only the package in the library folder: no work folder left beside it.
  std::vector<std::string> libraryListing() const { return listing(dir.path / "library"); }
};

TEST(MediaImport, AudioAndMoviesBecomeSourcesWithTheirFiles) {
  Library library;
  library.make("talk.wav", "sox -n -r 44100 -c 2 %s synth 1 sine 300");
  library.make("talk.mp3", "ffmpeg -v quiet -f lavfi -i sine=r=44100:d=1 -c:a libmp3lame %s");
  library.make("talk.m4a", "ffmpeg -v quiet -f lavfi -i sine=r=48000:d=1 -c:a aac %s");
  library.make("Clip.MOV",
               "ffmpeg -v quiet -f lavfi -i color=s=64x48:d=1 -f lavfi -i sine=r=48000:d=1 -shortest -c:v mpeg4 "
               "-c:a aac -f mov %s");
  library.make("clip",
               "ffmpeg -v quiet -f lavfi -i color=s=64x48:d=1 -f lavfi -i sine=r=48000:d=1 -shortest "
               "-c:v mpeg4 -c:a aac -f mp4 %s");
  struct Case {
    const char* name;
    bool picture;
    int channels;
    std::optional<std::string> extension;  // of the kept movie
  };
  // Asking for the picture of an audio file gives no video, and a movie imported without it gives
  // audio only. The kept movie's extension is mov both for upper-case MOV and for the name without
  // an extension.
  const Case cases[] = {
      {"talk.wav", true, 2, std::nullopt},
      {"talk.mp3", true, 1, std::nullopt},
      {"talk.m4a", false, 1, std::nullopt},
      {"Clip.MOV", true, 1, "mov"},
      {"clip", true, 1, "mov"},
      {"Clip.MOV", false, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> fractions;
    auto source = importAudio(library.dir.path / c.name, library.package, Source::Kind::imported, std::nullopt, 1.0,
                              c.picture, [&](double f) { fractions.push_back(f); });
    ASSERT_TRUE(source.has_value()) << source.error().description();
    EXPECT_EQ(source->id.value.substr(0, 2), "s_");
    EXPECT_EQ(source->file, "media/" + source->id.value + ".caf");
    EXPECT_EQ(source->name, c.name);
    EXPECT_EQ(source->channels, c.channels);
    // One second becomes about 48000 frames whatever the input rate, so the 44100 Hz files are
    // resampled. The margin of 1200 frames, or 25 ms, leaves room for what lossy coding adds or
    // drops.
    EXPECT_NEAR(static_cast<double>(source->frames), 48000, 1200);
    EXPECT_TRUE(fs::exists(library.package.url / source->file));
    EXPECT_TRUE(fs::exists(library.package.url / source->peaksFile()));
    ASSERT_FALSE(fractions.empty());
    for (double f : fractions) EXPECT_LE(f, 1.0);
    if (c.extension) {
      ASSERT_TRUE(source->video.has_value());
      EXPECT_EQ(source->video->file, "media/" + source->id.value + "-video." + *c.extension);
      EXPECT_EQ(source->video->pace, Source::Video::asIs);
      EXPECT_EQ(fs::file_size(library.package.url / source->video->file), fs::file_size(library.dir.path / c.name));
    } else {
      EXPECT_FALSE(source->video.has_value());
    }
  }
  // Each import has its own identifier and files; no work folder remains.
  EXPECT_EQ(listing(library.package.media()).size(), 8u);
  for (const auto& name : library.libraryListing()) EXPECT_EQ(name.find(".corvane-import"), std::string::npos);
}

TEST(MediaImport, TheNameAndSpeedAreKept) {
  Library library;
  library.make("m.mp4",
               "ffmpeg -v quiet -f lavfi -i color=s=64x48:d=1 -f lavfi -i sine=r=48000:d=1 -shortest "
               "-c:v mpeg4 -c:a aac %s");
  auto source = importAudio(library.dir.path / "m.mp4", library.package, Source::Kind::library,
                            std::string("Interview"), 1.001, true);
  ASSERT_TRUE(source.has_value());
  EXPECT_EQ(source->name, "Interview");
  EXPECT_EQ(source->kind, Source::Kind::library);
  ASSERT_TRUE(source->video.has_value());
  // The speed is stored as whole billionths: 1.001 * 1000000000 = 1001000000.
  EXPECT_EQ(source->video->pace, 1001000000);
}

TEST(MediaImport, BadFilesAndStoppingLeaveThePackageAsItWas) {
  Library library;
  std::ofstream(library.dir.path / "text.wav") << "this is no audio file, only words";
  std::ofstream(library.dir.path / "empty.mp3");
  library.make("long.wav", "sox -n -r 48000 -c 1 %s synth 8 sine 200");
  const auto before = library.libraryListing();

  struct Case {
    const char* name;
    bool stop;
    ImportError expected;
  };
  const Case cases[] = {
      {"missing.wav", false, ImportError::fromAudio(AudioCore::AudioError::io)},
      {"text.wav", false, ImportError::fromAudio(AudioCore::AudioError::format)},
      {"empty.mp3", false, ImportError::fromAudio(AudioCore::AudioError::format)},
      {"long.wav", true, ImportError::cancel()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::stop_source stop;
    int steps = 0;
    auto source = importAudio(
        library.dir.path / c.name, library.package, Source::Kind::imported, std::nullopt, 1.0, true,
        [&](double) {
          // Stopping from inside the second progress call cancels an import that is already under
          // way. The eight-second take has to yield at least two calls, or no stop is requested
          // and the import succeeds.
          if (c.stop && ++steps == 2) stop.request_stop();
        },
        stop.get_token());
    ASSERT_FALSE(source.has_value());
    EXPECT_EQ(source.error(), c.expected) << source.error().description();
    EXPECT_EQ(library.libraryListing(), before);
  }
}

TEST(MediaImport, AFailedMoveTakesBackWhatWasMoved) {
  Library library;
  library.make("a.wav", "sox -n -r 48000 -c 1 %s synth 0.5 sine 200");
  // The audio's destination folder is not there: the peaks file moved before it goes again.
  fs::remove(library.package.media());
  // Taken after the folder is removed, so the expected state is a package without media and with
  // nothing added to peaks.
  const auto before = library.libraryListing();
  auto source =
      importAudio(library.dir.path / "a.wav", library.package, Source::Kind::imported, std::nullopt, 1.0, false);
  ASSERT_FALSE(source.has_value());
  EXPECT_EQ(source.error().kind, ImportError::Kind::files);
  EXPECT_EQ(library.libraryListing(), before);
}

TEST(MediaImport, PutsNothingBehindAFolderThatLinksOutOfThePackage) {
  for (const char* linked : {"media", "peaks"}) {
    SCOPED_TRACE(linked);
    Library library;
    library.make("a.wav", "sox -n -r 48000 -c 1 %s synth 0.5 sine 200");
    const fs::path outside = library.dir.path / "outside";
    fs::create_directories(outside);
    // Removing a folder this way works only while it is empty, as it is in a new Library; each
    // round builds its own because the link stays in place.
    fs::remove(library.package.url / linked);
    fs::create_symlink(outside, library.package.url / linked);
    const auto before = library.libraryListing();
    auto source =
        importAudio(library.dir.path / "a.wav", library.package, Source::Kind::imported, std::nullopt, 1.0, false);
    ASSERT_FALSE(source.has_value());
    EXPECT_EQ(source.error().kind, ImportError::Kind::outside);
    EXPECT_EQ(source.error().description(), std::string(linked) + " is outside the package");
    // The listing does not follow the link, so the link's target is checked by itself.
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(library.libraryListing(), before);
  }
}

}  // namespace
