// Recovery of interrupted takes: notes found, their takes repaired and placed, and notes
// that are damaged, already placed, empty or outside the package's rules.
#include <gtest/gtest.h>

#include <atomic>

#include "RecordingSupport.hpp"
#include "StudioAudio/recording/Recovery.hpp"

namespace {

using namespace StudioTest;
using namespace VezuveVor;
using StudioAudio::Recovery;

// A studio whose package holds what a broken-off recording leaves: a note and a take file that the
// episode knows nothing of. The length is not passed to the note, so the lengths the tests expect
// have to come from the take file itself.
struct Interrupted : Studio {
  // A note and its interrupted take of `frames` frames (none written for -1).
  RecordingNote take(const EntityID& track, std::int64_t frames, std::int64_t at = 0) {
    auto n = note(track, at);
    writeNote(package, n);
    if (frames >= 0) interruptedTake(package.url / n.source.file, static_cast<std::uint32_t>(frames));
    return n;
  }
  // Throws when the edit is not an insert, which fails the test at that point.
  const Edit::Insert& insertOf(const Recovery::Found& found) { return std::get<Edit::Insert>(found.edit.value); }
};

TEST(Recovery, FindsRepairsAndPlacesEachInterruptedTakeInNoteOrder) {
  Interrupted s;
  EXPECT_EQ(Recovery::pending(s.package, s.episode), Recovery::Pending{}) << "no notes";
  const auto a = s.take(s.episode.tracks[0].id, 4800, 96000);
  const auto b = s.take(s.episode.tracks[1].id, 2400, 96000);
  // Atomic because the progress callback may run on another thread while the test waits for the
  // result.
  std::atomic<int> reports{0};
  auto pending = Recovery::find(s.package, s.episode, [&](std::int64_t, std::int64_t total) {
                   // The total counts notes, not frames: two notes were written, so each report
                   // carries 2.
                   EXPECT_EQ(total, 2);
                   ++reports;
                 }).get();
  EXPECT_GE(reports.load(), 2);
  EXPECT_TRUE(pending.unreadable.empty() && pending.unplaced.empty() && pending.refused.empty())
      << pending.unreadable.size() << " " << pending.unplaced.size() << " " << pending.refused.size();
  ASSERT_EQ(pending.found.size(), 2u);
  // Both takes of one start, in the order of the notes' names; the second was checked with
  // the first applied.
  auto order = std::vector{std::tuple{a, 4800, 0}, std::tuple{b, 2400, 1}};
  // The ids are made afresh on each run, so either note may sort first. The tuple moves as a
  // whole, keeping each note with its length and track index.
  if (b.source.id < a.source.id) std::swap(order[0], order[1]);
  Episode e = s.episode;
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& found = pending.found[i];
    const auto& [expected, frames, track] = order[i];
    EXPECT_EQ(found.source, expected.source.id);
    const auto& insert = s.insertOf(found);
    EXPECT_EQ(insert.sources[0].frames, frames);
    EXPECT_EQ(insert.takes[0].to, frames);
    EXPECT_EQ(insert.takes[0].start, 96000);
    EXPECT_EQ(insert.takes[0].track, s.episode.tracks[track].id);
    EXPECT_EQ(fakeFrames(s.package.url / expected.source.file), frames) << "repaired sample for sample";
    // Each edit goes onto the episode that already holds the ones before it, as a caller placing
    // them in turn would do.
    auto placed = e.applying(found.edit);
    ASSERT_TRUE(placed.has_value());
    e = *placed;
  }
  // The notes stay until the caller has kept the takes.
  EXPECT_EQ(s.package.recordingNotes().size(), 2u);
  Recovery::finish(a.source.id, s.package);
  Recovery::finish(b.source.id, s.package);
  Recovery::finish(b.source.id, s.package);  // already gone: ignored
  EXPECT_TRUE(s.package.recordingNotes().empty());
}

TEST(Recovery, NotesThatAreDamagedPlacedOrEmptyGoWithoutReport) {
  Interrupted s;
  // JSON that breaks off, under a file name that still looks like a note's.
  writeText(s.package.url / "recording-s_junk.json", "{\"source\": 3");
  const auto placed = s.add("placed", std::vector<float>(200, 0.1f), 0);
  RecordingNote already = note(s.episode.tracks[0].id);
  // The note now points at a source the episode already has, while its take id stays new. So it is
  // the source, not the take, that marks the recording as placed.
  already.source.id = placed.id;
  already.source.file = placed.file;
  already.take.source = placed.id;
  writeNote(s.package, already);
  const auto missing = s.take(s.episode.tracks[0].id, -1);
  const auto shortTake = s.take(s.episode.tracks[0].id, -1);
  // This take breaks off within its header and has no frame to save, so its audio and its peaks
  // file go along with the note.
  writeText(s.package.url / shortTake.source.file, "caff\0\1");
  writeText(s.package.url / shortTake.source.peaksFile(), "CVPK");
  // Equal to an empty result: the dropped notes are not listed as unreadable or refused either.
  EXPECT_EQ(Recovery::pending(s.package, s.episode), Recovery::Pending{});
  EXPECT_TRUE(s.package.recordingNotes().empty());
  EXPECT_TRUE(fs::exists(s.package.url / placed.file)) << "an already placed take keeps its audio";
  EXPECT_FALSE(fs::exists(s.package.url / shortTake.source.file));
  EXPECT_FALSE(fs::exists(s.package.url / shortTake.source.peaksFile()));
}

TEST(Recovery, TakesLoseAGoneTrackOrPartAndRefusedOnesKeepTheirNotes) {
  Interrupted s;
  // Both the track and the part are ids made here, so the episode has neither.
  RecordingNote gone = note(EntityID::make('t'), 0, EntityID::make('p'));
  writeNote(s.package, gone);
  interruptedTake(s.package.url / gone.source.file, 960);
  // A take whose id the episode already has is refused on every track.
  const auto placed = s.add("placed", std::vector<float>(200, 0.1f), 0);
  const auto clash = s.take(s.episode.tracks[1].id, 960);
  // The source id stays the same, so writing the twin replaces the note of the clash. Its source
  // is new to the episode and just the take id collides, which makes it unplaced instead of
  // already placed.
  RecordingNote twin = clash;
  twin.take.id = s.episode.takes[0].id;
  writeNote(s.package, twin);
  const auto pending = Recovery::pending(s.package, s.episode);
  ASSERT_EQ(pending.found.size(), 1u);
  const auto& take = s.insertOf(pending.found[0]).takes[0];
  EXPECT_EQ(take.track, s.episode.tracks[0].id) << "on the first voice track";
  // A part that is gone is dropped from the take; it does not keep the take from being placed.
  EXPECT_FALSE(take.part.has_value());
  EXPECT_EQ(pending.unplaced, std::vector<EntityID>{clash.source.id});
  EXPECT_TRUE(fs::exists(*s.package.recordingNote(clash.source.id))) << "tried again next time";
  (void)placed;
}

TEST(Recovery, NotesOutsideThePackagesRulesAreRefusedAndTouchNothing) {
  Interrupted s;
  TempDir outside;
  const fs::path victim = outside.path / "x.caf";
  const std::string bytes = "outside bytes, not a take";
  writeText(victim, bytes);
  struct Case {
    std::string name;
    std::function<void(RecordingNote&)> change;
  };
  const fs::path up = fs::relative(victim, s.package.url);  // "../../..." to the outside file
  const Case cases[] = {
      {"a path out of the package", [&](RecordingNote& n) { n.source.file = up.string(); }},
      {"an absolute path", [&](RecordingNote& n) { n.source.file = victim.string(); }},
      {"a linked take", [&](RecordingNote& n) { fs::create_symlink(victim, s.package.url / n.source.file); }},
      {"an id that is not a name", [&](RecordingNote& n) { n.take.source = n.source.id = EntityID{".."}; }},
  };
  for (const auto& c : cases) {
    RecordingNote n = note(s.episode.tracks[0].id);
    fs::create_directories(s.package.takes());
    // Worked out before the change, because the last case sets the id to \"..\", from which no
    // note name should be derived. For the same reason the note is written by path below and not
    // through writeNote.
    const fs::path noteFile = *s.package.recordingNote(n.source.id);
    c.change(n);
    writeText(noteFile, n.toJson().dump());
    const auto pending = Recovery::pending(s.package, s.episode);
    // Refused notes are listed by file name, since the id inside may be the very thing that breaks
    // the rules.
    EXPECT_EQ(pending.refused, std::vector<std::string>{noteFile.filename().string()}) << c.name;
    EXPECT_TRUE(pending.found.empty()) << c.name;
    EXPECT_EQ(readText(victim), bytes) << c.name;
    EXPECT_TRUE(fs::exists(noteFile)) << c.name;
    // Without this the next case would find two refused notes and its comparison with a single
    // name would fail.
    fs::remove(noteFile);
  }
  // A linked folder leads out as well.
  fs::remove_all(s.package.takes());
  fs::create_directory_symlink(outside.path, s.package.takes());
  RecordingNote n = note(s.episode.tracks[0].id);
  writeNote(s.package, n);
  // A file now lies where the note's path leads through the link, so the refusal cannot come from
  // a missing take. The note itself is an ordinary one; the folder alone breaks the rules.
  fs::copy_file(victim, outside.path / (n.source.id.value + ".caf"));
  EXPECT_EQ(Recovery::pending(s.package, s.episode).refused.size(), 1u);
  EXPECT_EQ(readText(outside.path / (n.source.id.value + ".caf")), bytes);
}

TEST(Recovery, JoinedInsertsKeepTheirOrder) {
  std::vector<Edit> edits;
  std::vector<EntityID> sources;
  for (int i = 0; i < 3; ++i) {
    const auto n = note(EntityID::make('t'));
    sources.push_back(n.source.id);
    // The lengths 100, 101 and 102 tell the inserts apart, so a take paired with the wrong source
    // would show in the last loop.
    edits.push_back(Recovery::insert(n, 100 + i));
  }
  // No edits give no joined edit, and a single one comes back equal to what went in.
  EXPECT_FALSE(Recovery::joined({}).has_value());
  EXPECT_EQ(Recovery::joined({edits[1]}), edits[1]);
  const auto joined = Recovery::joined(edits);
  ASSERT_TRUE(joined.has_value());
  const auto& insert = std::get<Edit::Insert>(joined->value);
  ASSERT_EQ(insert.sources.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(insert.sources[i].id, sources[i]);
    EXPECT_EQ(insert.takes[i].to, 100 + i);
  }
}

}  // namespace
