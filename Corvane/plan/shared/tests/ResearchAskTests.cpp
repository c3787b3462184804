/*
 * Checks how the form's request becomes a research record and how that record becomes the prompts.
 * The tests build a ResearchAsk, turn it into a record with research() where needed and compare
 * whole sentences, so a change of wording in PlanTexts shows here. No files are touched: the paths
 * are mere names.
 */
#include "PlanTexts.hpp"
#include "ResearchAsk.hpp"
#include "ResearchRequest.hpp"

#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Corvane;
using Format = ResearchAsk::Format;
using Place = ResearchAsk::Place;

namespace {

// The long closing text is taken from its source, so the tests spell out only the part that
// varies.
const QString closing = QString::fromUtf8(PlanTexts::researchClose);

// A request with its defaults and the given topic.
ResearchAsk asking(QString topic) {
  ResearchAsk ask;
  ask.topic = std::move(topic);
  return ask;
}

}  // namespace

TEST(ResearchAsk, RecordIsTrimmedWithPlacesInOrderAndGuestOnlyForInterviews) {
  ResearchAsk ask = asking(QStringLiteral("  \n Why we dream\t\n"));
  // Given out of order on purpose: the record must list the web before the news.
  ask.places = {Place::news, Place::web, Place::notes};
  ask.guest = QStringLiteral("  Ada  ");
  ask.format = Format::cohost;
  const auto record = ask.research({});
  EXPECT_EQ(record.topic, "Why we dream");
  // Notes go without any notes kept.
  EXPECT_EQ(record.brief.places, (std::vector<Place>{Place::web, Place::news}));
  // The guest stays in the form while a co-host episode is chosen, but does not enter the record.
  EXPECT_EQ(record.brief.guest, "");
  EXPECT_EQ(record.read, 0);
  // A topic alone does not count as content.
  EXPECT_TRUE(record.isBlank());

  // The same request, changed only in format and with a note, now gives the guest, trimmed, and
  // the notes.
  ask.format = Format::interview;
  const auto interview = ask.research({{"notes/n_1.pdf", "a.pdf"}});
  EXPECT_EQ(interview.brief.guest, "Ada");
  EXPECT_EQ(interview.brief.places, (std::vector<Place>{Place::web, Place::news, Place::notes}));
  EXPECT_EQ(interview.brief.notes.size(), 1u);
}

TEST(ResearchAsk, FilesAreKeptOnceAndRemovedWhole) {
  ResearchAsk ask;
  const QUrl a = QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf"));
  const QUrl b = QUrl::fromLocalFile(QStringLiteral("/tmp/b.md"));
  // A file repeated within one call and one repeated by a later call are both kept once.
  ask.add({a, b, a});
  ask.add({b});
  EXPECT_EQ(ask.files, (QList<QUrl>{a, b}));
  ask.remove(a);
  // Removing a file that is not listed changes nothing.
  ask.remove(QUrl::fromLocalFile(QStringLiteral("/tmp/none")));
  EXPECT_EQ(ask.files, (QList<QUrl>{b}));
}

// The form lists the notes kept with the episode before the files still to copy, takes either off
// by that place in the list, and knows when the person's notes are all it is to read.
TEST(ResearchAsk, KeptNotesComeFirstAndOnlyNotesIsTold) {
  ResearchAsk ask;
  ask.kept = {{"notes/n_1.pdf", "Sleep.pdf"}, {"notes/n_2.rtf", "Dreams.rtf"}};
  ask.add({QUrl::fromLocalFile(QStringLiteral("/tmp/Night.docx"))});
  EXPECT_EQ(ask.fields()[QStringLiteral("files")].toStringList(),
            (QStringList{QStringLiteral("Sleep.pdf"), QStringLiteral("Dreams.rtf"), QStringLiteral("Night.docx")}));
  // Two kept notes come first, so index 2 is the first file still to copy.
  ask.removeAt(2);
  EXPECT_TRUE(ask.files.isEmpty());
  // Index 0 now falls among the kept notes; the other one moves up to take its place.
  ask.removeAt(0);
  ASSERT_EQ(ask.kept.size(), 1u);
  EXPECT_EQ(ask.kept[0].name, "Dreams.rtf");
  // An index past the end is ignored.
  ask.removeAt(5);
  EXPECT_EQ(ask.kept.size(), 1u);

  EXPECT_FALSE(ask.fields()[QStringLiteral("onlyNotes")].toBool());
  ask.places = {Place::notes};
  EXPECT_TRUE(ask.fields()[QStringLiteral("onlyNotes")].toBool());
  // No place at all is not the same as notes alone.
  ask.places = {};
  EXPECT_FALSE(ask.fields()[QStringLiteral("onlyNotes")].toBool());
}

// Pins the defaults as well: solo, 30 minutes, deep, and the web, papers and news as places.
TEST(ResearchRequest, TheStandardRequestReadsInFull) {
  const auto record = asking(QStringLiteral("Why we dream")).research({});
  EXPECT_EQ(
      ResearchRequest::research(record),
      QString::fromUtf8("Research this for the episode: \u201CWhy we dream\u201D. It is a solo episode of about 30 "
                        "minutes. Go deep: read widely, fifteen sources or more, and give every finding its "
                        "source. Look in the web, research papers, and the news.\n") +
          closing);
}

TEST(ResearchRequest, SentencesFollowTheRecord) {
  // The fields a case varies; topic and minutes stay the same throughout.
  struct Case {
    Format format;
    bool deep;
    std::set<Place> places;
    std::vector<VezuveVor::Note> notes;
    QString guest;
    const char* middle;  // from "It is " up to the line feed
  };
  const std::vector<VezuveVor::Note> one{{"notes/n_1.txt", "mine.txt"}};
  // In order: a guest and a single place; a blank guest left out and two places joined by "and";
  // notes chosen with none kept, which leaves no sentence about places, and a guest dropped from a
  // story; notes with one kept, which brings the instruction to read them.
  const Case cases[] = {
      {Format::interview,
       false,
       {Place::web},
       {},
       QStringLiteral("Ada"),
       "an interview of about 30 minutes, with Ada as the guest. A quick scan: read six to ten good sources. Look in "
       "the web."},
      {Format::interview,
       true,
       {Place::news, Place::web},
       {},
       QStringLiteral("  "),
       "an interview of about 30 minutes. Go deep: read widely, fifteen sources or more, and give every finding its "
       "source. Look in the web and the news."},
      {Format::story,
       false,
       {Place::notes},
       {},
       QStringLiteral("Ada"),
       "a story of about 30 minutes. A quick scan: read six to ten good sources."},
      {Format::cohost,
       false,
       {Place::notes},
       one,
       {},
       "an episode with a co-host of about 30 minutes. A quick scan: read six to ten good sources. Read the person's "
       "notes first with read_note; a finding from one names its note."},
  };
  for (const Case& c : cases) {
    ResearchAsk ask = asking(QStringLiteral("T"));
    ask.format = c.format;
    ask.deep = c.deep;
    ask.places = c.places;
    ask.guest = c.guest;
    const QString prompt = ResearchRequest::research(ask.research(c.notes));
    // The whole prompt is compared, so an extra or missing sentence fails too; the message names
    // the case.
    EXPECT_EQ(prompt, QString::fromUtf8("Research this for the episode: \u201CT\u201D. It is ") +
                          QString::fromUtf8(c.middle) + u'\n' + closing)
        << c.middle;
  }
}

TEST(ResearchRequest, ThePlanInstructionFitsTheBriefWhenThereIsOne) {
  ResearchAsk ask = asking(QStringLiteral("T"));
  ask.minutes = 45;
  ask.format = Format::story;
  const QString with = ResearchRequest::script(ask.research({}));
  // The words on both sides of the fitted part are included, to show that it joins the fixed text
  // without a gap or a doubled space.
  EXPECT_TRUE(with.contains(QStringLiteral("read_plan. Fit it for a story of about 45 minutes: a cold open")));
  const QString without = ResearchRequest::script(std::nullopt);
  EXPECT_TRUE(without.contains(QStringLiteral("read_plan. Fit it: a cold open"))) << without.toStdString();
}
