// cvtool audio import IN PACKAGE: an outside audio file into the package as a 48 kHz
// float take ("media/ID.caf") with its peaks file ("peaks/ID.peaks"). The take is made in a run
// folder of the package's library and moved into folders reached beneath the package, so a
// "media" or "peaks" that links out of it is refused.
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "../CvtoolTexts.hpp"
#include "../SignalCancel.hpp"
#include "../TerminalProgress.hpp"
#include "AudioCommand.hpp"
#include "AudioCore/Importer.hpp"
#include "AudioFiles.hpp"
#include "VezuveVor/base/Folder.hpp"
#include "VezuveVor/base/RuleTexts.hpp"
#include "VezuveVor/package/RunFolders.hpp"

namespace audio_import {
namespace {

namespace fs = std::filesystem;
using VezuveVor::Folder;

// The id is "s" followed by 16 random hexadecimal digits, 17 characters in all. The distribution
// includes both ends, 0 and 15, so each index falls within the digit string.
std::string new_id() {
  std::random_device rd;
  std::uniform_int_distribution<int> hex(0, 15);
  std::string id = "s";
  for (int i = 0; i < 16; ++i) id += "0123456789abcdef"[hex(rd)];
  return id;
}

// The run folder the take is made in, removed with what is left in it.
struct Work {
  // Held open as long as the object lives, because the destructor reaches the run folder by its
  // name beneath this one.
  Folder library;
  std::string name;
  // Runs at each return after the object is built, so failed and cancelled imports clean up
  // without code of their own. After a success both files have already been moved out.
  ~Work() { VezuveVor::RunFolders::remove(library, name); }
};

// A folder of the package, made when missing; nothing after saying why it cannot be.
std::optional<Folder> packageFolder(const Folder& package, const char* name) {
  auto folder = package.folder(name, true);
  if (folder) return std::move(*folder);
  if (VezuveVor::leadsOutside(folder.error()))
    std::fprintf(stderr, "cvtool: %s%s\n", name, VezuveVor::ruleTexts::outsidePackage.data());
  else
    std::fprintf(stderr, "cvtool: %s/%s: %s\n", package.path().c_str(), name, folder.error().message().c_str());
  return std::nullopt;
}

int run(std::span<const std::string> args) {
  if (args.size() != 2) {
    std::fputs("usage: cvtool audio import IN PACKAGE\n", stderr);
    return 2;
  }
  const fs::path in = args[0], package = args[1];
  // Opened only to be closed again: a file that cannot be read is reported with the system's own
  // reason before any folder is made. O_NONBLOCK keeps the open from waiting where the path is a
  // FIFO without a writer.
  if (int fd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); fd < 0) {
    std::fprintf(stderr, "cvtool: ");
    std::fprintf(stderr, cvtool::texts::cannotRead.data(), in.c_str(), std::generic_category().message(errno).c_str());
    std::fputc('\n', stderr);
    return 1;
  } else {
    ::close(fd);
  }
  auto folder = Folder::open(package);
  if (!folder) {
    std::fprintf(stderr, "cvtool: %s is not a package folder\n", package.c_str());
    return 1;
  }
  // Both destination folders are opened before the long decode, so a refused one ends the command
  // early. The moves at the end go through these same open folders instead of looking the paths up
  // again.
  auto media = packageFolder(*folder, "media");
  if (!media) return 1;
  auto peaksFolder = packageFolder(*folder, "peaks");
  if (!peaksFolder) return 1;
  // The run folder is made beside the package: /a/b/show gives /a/b. The path is made absolute
  // first because a bare name such as "show" has an empty parent. Renames cannot cross
  // filesystems, so this place must share one with "media" and "peaks".
  fs::path parent = fs::absolute(package).lexically_normal().parent_path();
  auto library = Folder::open(parent);
  // A parent that cannot be opened passes its error on into name, so the one test below covers
  // both failures.
  auto name = library ? VezuveVor::RunFolders::make(*library, "import", 0700)
                      : std::expected<std::string, std::error_code>(std::unexpected(library.error()));
  if (!name) {
    std::fprintf(stderr, "cvtool: ");
    std::fprintf(stderr, cvtool::texts::cannotMake.data(), parent.c_str(), name.error().message().c_str());
    std::fputc('\n', stderr);
    return 1;
  }
  Work work{std::move(*library), std::move(*name)};
  auto workFolder = work.library.folder(work.name);
  if (!workFolder) return 1;

  const std::string id = new_id();
  const cvtool::SignalCancel cancel;
  // The importer writes under fixed names, which the moves below repeat; the id enters the file
  // names only on moving.
  auto importer = AudioCore::Importer::create(in, work.library.path() / work.name / "audio.caf",
                                              work.library.path() / work.name / "audio.peaks");
  if (!importer) {
    std::fprintf(stderr, "cvtool: %s: %s\n", in.c_str(), cvtool_audio::describe(importer.error()));
    return 1;
  }
  // more starts as true so that the loop takes its first step.
  AudioCore::Importer::Step step{true, 0};
  const std::int64_t estimate = importer->estimatedFrames;
  {
    // The block ends the progress display before the cancel message or the results are printed.
    cvtool::TerminalProgress shown(cvtool::texts::importing);
    // Cancellation is looked at between steps, so a signal waits for the step in hand to return.
    while (step.more && !cancel.cancelled()) {
      auto s = importer->step(65536);
      if (!s) {
        importer->finish(false);
        std::fprintf(stderr, "cvtool: %s: %s\n", in.c_str(), cvtool_audio::describe(s.error()));
        return 1;
      }
      step = *s;
      // An estimate of zero or less shows no progress, which also keeps the division from having a
      // zero divisor.
      if (estimate > 0) shown.show(static_cast<double>(step.done) / static_cast<double>(estimate));
    }
  }
  // Tested again because a signal may arrive during the last step; the import is then dropped
  // although all of it was read. 130 is the shell convention of 128 plus 2, the number of SIGINT.
  if (cancel.cancelled()) {
    importer->finish(false);
    std::fputs("cvtool: import cancelled; nothing was kept\n", stderr);
    return 130;
  }
  auto frames = importer->finish(true);
  if (!frames) {
    std::fprintf(stderr, "cvtool: %s\n", cvtool_audio::describe(frames.error()));
    return 1;
  }
  const std::string audioName = id + ".caf", peaksName = id + ".peaks";
  // The peaks go in first and the audio last, so the take does not appear in "media" before its
  // peaks exist. If the second move fails, the peaks file is taken out again, and the package
  // keeps neither half.
  bool moved = ::renameat(workFolder->fd(), "audio.peaks", peaksFolder->fd(), peaksName.c_str()) == 0;
  if (moved && ::renameat(workFolder->fd(), "audio.caf", media->fd(), audioName.c_str()) != 0) {
    ::unlinkat(peaksFolder->fd(), peaksName.c_str(), 0);
    moved = false;
  }
  if (!moved) {
    std::fprintf(stderr, "cvtool: cannot move the import into %s: %s\n", package.c_str(),
                 std::generic_category().message(errno).c_str());
    return 1;
  }
  if (importer->replaced() > 0) {
    std::fputs("cvtool: ", stderr);
    std::fprintf(stderr, cvtool::texts::replacedSamples.data(), static_cast<unsigned long long>(importer->replaced()),
                 in.c_str());
    std::fputc('\n', stderr);
  }
  // The take is at 48 kHz, so 72000 frames print as 1.500 seconds.
  std::printf("id: %s\nfile: media/%s.caf\npeaks: peaks/%s.peaks\nchannels: %d\nframes: %lld\nseconds: %.3f\n",
              id.c_str(), id.c_str(), id.c_str(), importer->channels, static_cast<long long>(*frames),
              static_cast<double>(*frames) / 48000.0);
  return 0;
}

AudioSubcommandRegistration reg{AudioSubcommand{"import", "import IN PACKAGE", &run}};

}  // namespace
}  // namespace audio_import
