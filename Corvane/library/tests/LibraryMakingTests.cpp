/*
 * Runs the making of episodes on real files in a temporary folder: creating them with or without a
 * show's music, adding or discarding drafts, and failing without harm to what is there. The
 * fixture gives the library a pointer to the same StudioSetup that the tests change, so a show or
 * its music has to be set before the episode is created. Library calls are coroutines, which the
 * tests run to their end before they look at the packages on disk, the show's episodes and the
 * library's rows.
 */
#include "AudioCore/FileWriter.hpp"
#include "EpisodeMaking.hpp"
#include "Library.hpp"
#include "SoundLibrary.hpp"
#include "StudioSetup.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <qcoro/qcorotask.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;
using Package = std::expected<VezuveVor::EpisodePackage, LibraryError>;

namespace {

// The result of a task whose value has no empty state.
template <typename T>
T wait(QCoro::Task<T> task) {
  std::optional<T> out;
  // The lambda captures by reference, so it and the task must outlive the inner coroutine; they
  // do, as waitFor returns only once that has finished.
  QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
  return std::move(*out);
}

// Every entry under a folder, as paths relative to it.
std::set<std::string> tree(const fs::path& root) {
  std::set<std::string> found;
  std::error_code error;
  // A folder that cannot be opened gives the end iterator here, so the set is empty and nothing is
  // thrown.
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator(); ++it)
    found.insert(fs::relative(it->path(), root).string());
  return found;
}

// Writes a file of the given length at the constant level 0.1, one sample for each frame. A failed
// write marks the test as failed, but the path is returned all the same.
QString tone(const QString& folder, const QString& name, std::int64_t frames) {
  const QString path = QDir(folder).filePath(name);
  std::vector<float> samples(std::size_t(frames), 0.1f);
  auto writer = AudioCore::FileWriter::open(path.toStdString(), AudioCore::FileWriter::Kind::Wav(), 1);
  EXPECT_TRUE(writer && writer->write(samples.data(), frames) && writer->close());
  return path;
}

// The members are built in the order declared, and each needs those before it: the folder lies in
// dir, and the library points to setup. The folder is only named here, not made.
class Making : public ::testing::Test {
 protected:
  Making() : folder(QDir(dir.path()).filePath(u"Music/Corvane"_s)) {}

  QTemporaryDir dir;
  QString folder;
  StudioSetup setup{folder, nullptr};
  Library library{folder, Library::State::loaded, &setup, nullptr};
};

}  // namespace

TEST_F(Making, ANewEpisodeStartsWithTheShowsIntroAndOutro) {
  // A cohost is what gives the episode the two voice tracks counted below.
  setup.add(u"Night Shift"_s, StudioSetup::People::cohost);
  // The lengths differ so that the fades can be told apart: the intro of 96000 frames fades out
  // over 48000, the outro of 480000 over 144000.
  const QString intro = tone(dir.path(), u"intro.wav"_s, 96000), outro = tone(dir.path(), u"outro.wav"_s, 480000);
  const auto keptIntro = wait(setup.keep(intro)), keptOutro = wait(setup.keep(outro));
  ASSERT_TRUE(keptIntro && keptOutro);
  // The brand takes the values that keep returned, not the paths of the files handed to it.
  ASSERT_TRUE(setup.change(StudioSetup::BrandChange::music, [&](Brand& b) {
    b.intro = *keptIntro;
    b.outro = *keptOutro;
  }));
  const Package made = wait(library.create(u"First"_s));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->url.parent_path(), fs::path(folder.toStdString()));
  const auto episode = made->read();
  ASSERT_TRUE(episode);
  EXPECT_EQ(episode->title, "First");
  EXPECT_EQ(std::count_if(episode->tracks.begin(), episode->tracks.end(),
                          [](const auto& t) { return t.kind == VezuveVor::Track::Kind::voice; }),
            2);
  // The intro's clip comes first, anchored to the start, then the outro's, anchored to the end.
  ASSERT_EQ(episode->clips.size(), 2u);
  ASSERT_EQ(episode->sources.size(), 2u);
  const auto& first = episode->clips[0];
  const auto& last = episode->clips[1];
  EXPECT_EQ(first.anchor.kind(), VezuveVor::Anchor::Kind::start);
  EXPECT_EQ(last.anchor.kind(), VezuveVor::Anchor::Kind::end);
  EXPECT_EQ(first.fadeOut.length, 48000);
  EXPECT_EQ(last.fadeOut.length, 144000);
  EXPECT_EQ(first.duck, -1200);
  EXPECT_EQ(first.fadeIn, VezuveVor::Fade::none);
  // The show lists its episodes by the name of the package folder, not by its whole path.
  EXPECT_TRUE(setup.show()->episodes.contains(QString::fromStdString(made->url.filename().string())));
  ASSERT_EQ(library.rows().size(), 1);
}

TEST_F(Making, OneFileForBothSlotsIsBroughtInOnce) {
  setup.add(u"Solo"_s, StudioSetup::People::solo);
  const QString bed = tone(dir.path(), u"bed.wav"_s, 9600);
  const auto kept = wait(setup.keep(bed));
  ASSERT_TRUE(kept);
  ASSERT_TRUE(setup.change(StudioSetup::BrandChange::music, [&](Brand& b) { b.intro = b.outro = *kept; }));
  const Package made = wait(library.create({}));
  ASSERT_TRUE(made);
  const auto episode = made->read();
  // Two clips share the one source, so the same file in both slots is not stored twice.
  ASSERT_EQ(episode->sources.size(), 1u);
  ASSERT_EQ(episode->clips.size(), 2u);
  EXPECT_EQ(episode->clips[0].source, episode->clips[1].source);

  // A music file that cannot be read is left out, and nothing is reported.
  ASSERT_TRUE(setup.change(StudioSetup::BrandChange::music, [&](Brand& b) {
    // Names a file that was never written. The outro is cleared as well, since its clip would
    // otherwise remain and the episode would not be empty.
    b.intro = Brand::Music::own(u"gone.wav"_s, u"media/s_gone.caf"_s);
    b.outro.reset();
  }));
  const Package without = wait(library.create({}));
  ASSERT_TRUE(without);
  EXPECT_TRUE(without->read()->clips.empty());
}

TEST_F(Making, ADraftIsAddedOrThrownAwayTouchingNothingElse) {
  setup.add(u"Show"_s, StudioSetup::People::solo);
  QDir().mkpath(folder);
  QFile(QDir(folder).filePath(u"keep.txt"_s)).open(QIODevice::WriteOnly);
  // Taken after the show is added, so whatever that wrote belongs to the state that must come
  // back.
  const auto before = tree(folder.toStdString());

  const Package thrown = wait(library.draft());
  ASSERT_TRUE(thrown);
  EXPECT_TRUE(fs::exists(thrown->document()));
  // A draft is a full package on disk, yet has no row until it is added.
  EXPECT_TRUE(library.rows().isEmpty());
  QCoro::waitFor(library.discard(*thrown));
  EXPECT_FALSE(fs::exists(thrown->url));
  auto after = tree(folder.toStdString());
  // The drafts folder itself may stay behind. Only that one entry is forgiven: anything left
  // inside it has a longer path and would still fail the comparison.
  after.erase(".drafts");
  EXPECT_EQ(after, before);

  const Package kept = wait(library.draft());
  ASSERT_TRUE(kept);
  // Arguments are named first: g++ 12 mishandles temporaries passed to coroutines.
  const VezuveVor::Episode keptEpisode = *kept->read();
  const auto added = wait(library.add(*kept, keptEpisode));
  ASSERT_TRUE(added);
  EXPECT_EQ(added->url.parent_path(), fs::path(folder.toStdString()));
  // The folder that held the draft is gone too, not just the package moved out of it.
  EXPECT_FALSE(fs::exists(kept->url.parent_path()));
  EXPECT_EQ(library.rows().size(), 1);
  EXPECT_TRUE(setup.show()->episodes.contains(QString::fromStdString(added->url.filename().string())));

  // A package this library did not make as a draft is neither added nor removed.
  const fs::path stranger = fs::path(dir.path().toStdString()) / "elsewhere" / "x.corvane";
  fs::create_directories(stranger);
  const VezuveVor::EpisodePackage strangerPackage{stranger};
  EXPECT_EQ(wait(library.add(strangerPackage, keptEpisode)).error(), LibraryError::notWritten);
  QCoro::waitFor(library.discard(strangerPackage));
  EXPECT_TRUE(fs::exists(stranger));
}

TEST_F(Making, AddingOverAnExistingFolderFailsAndKeepsBoth) {
  const Package draft = wait(library.draft());
  ASSERT_TRUE(draft);
  // A folder with the draft's own name, in the place where adding would put it.
  const fs::path taken = fs::path(folder.toStdString()) / draft->url.filename();
  fs::create_directories(taken);
  const VezuveVor::Episode draftEpisode = *draft->read();
  EXPECT_EQ(wait(library.add(*draft, draftEpisode)).error(), LibraryError::notWritten);
  // The draft keeps its document, so the episode is not lost when adding fails, and nothing of it
  // has been written into the folder in the way.
  EXPECT_TRUE(fs::exists(draft->document()));
  EXPECT_TRUE(fs::is_directory(taken));
  EXPECT_TRUE(fs::is_empty(taken));
}

TEST_F(Making, WithoutAShowOneVoiceAndNoMusic) {
  const Package made = wait(library.create({}));
  ASSERT_TRUE(made);
  const auto episode = made->read();
  EXPECT_TRUE(episode->clips.empty());
  EXPECT_EQ(episode->sound, VezuveVor::StudioSound::standard());
  // An ordinary file stands where a parent folder would be needed, so the library folder below it
  // can be neither opened nor made.
  QFile blocker(QDir(dir.path()).filePath(u"file"_s));
  blocker.open(QIODevice::WriteOnly);
  Library blocked{QDir(dir.path()).filePath(u"file/Corvane"_s), Library::State::loaded, &setup, nullptr};
  EXPECT_EQ(wait(blocked.create({})).error(), LibraryError::folderUnavailable);
  EXPECT_EQ(wait(blocked.draft()).error(), LibraryError::folderUnavailable);
}
