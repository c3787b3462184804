// The turn engine over brains whose events the test writes: asking, one turn at a time, folding,
// stopping, notes, the save at the end and the usage events.
#include "EventRecorder.hpp"
#include "Events.hpp"
#include "ProducerTexts.hpp"
#include "ThreadStore.hpp"
#include "TurnFixture.hpp"

#include "Producer/Instructions.hpp"
#include "Producer/LocalModel.hpp"

using namespace Corvane;
using namespace Corvane::test;
using Producer::AgentEvent;
using Producer::AgentFailure;
using Producer::AgentStream;
using namespace Qt::Literals::StringLiterals;

namespace {

// Puts the test in the place of the brain. Each turn that starts adds one entry to starts and one
// to sinks, so the same index gives what the producer asked and the end through which the test
// answers.
class Turns : public TurnFixture {
 protected:
  Turns() {
    // Has to come first, since the hooks below are set on producer.
    make(nullptr);
    // Reads the member at each call, so a test changes the brain of the next turn by assigning to
    // brain.
    producer->setBrain([this] { return brain; });
    producer->setBrains([this](const ProducerData::TurnStart& start) {
      starts.push_back(start);
      auto [stream, sink] = AgentStream::make();
      sinks.push_back(sink);
      // The producer gets the only reading end; when it lets go of it, the sink kept here reports
      // itself cancelled.
      return std::move(stream);
    });
    // The recorder is shared by all tests in the process, so events of earlier ones would be
    // counted without this.
    Events::recorder().clear();
  }
  // Feeds the newest turn, then lets the event loop run, because the producer takes the events up
  // there and not inside yield.
  void say(std::initializer_list<AgentEvent> events) {
    for (const auto& event : events) sinks.back().yield(event);
    QTest::qWait(5);
    QCoreApplication::processEvents();
  }
  // Ends the newest turn as a brain would, with a finished event and then the end of the stream,
  // and returns only when the producer no longer works.
  void end(std::optional<AgentFailure> failure = std::nullopt) {
    sinks.back().yield(AgentEvent::finished(failure));
    sinks.back().finish();
    until([&] { return !producer->working(); });
  }
  QStringList eventNames() const {
    QStringList names;
    for (const auto& event : Events::recorder().events()) names << event.name;
    return names;
  }
  // Waits for pending saves first, so false means that nothing was written, not that it was still
  // on its way. The key must be one that has a file.
  bool onDisk(const QString& of) {
    QCoro::waitFor(producer->saved());
    return QFile::exists(*producer->file(of));
  }

  Brain brain = Brain::claudeCode;
  std::vector<ProducerData::TurnStart> starts;
  std::vector<AgentStream::Sink> sinks;
};

TEST_F(Turns, SendFoldsTheRepliesAndSavesOnceAtTheEnd) {
  producer->setDraft(QStringLiteral("  Tidy it up \n"));
  producer->send(producer->draft(), QStringLiteral("Answer briefly."));
  ASSERT_EQ(starts.size(), 1u);
  // The draft is emptied as soon as the turn has taken it, before any reply.
  EXPECT_EQ(producer->draft(), QString());
  EXPECT_EQ(producer->working(), QStringLiteral("studio"));
  EXPECT_EQ(producer->step(), QString::fromUtf8("Thinking\u2026"));
  // The prompt byte for byte: the place, the message, the instruction the thread does not show.
  EXPECT_EQ(starts[0].prompt, Producer::Instructions::place(producer->place()) +
                                  QStringLiteral("\n\nTidy it up\n\nAnswer briefly."));
  EXPECT_EQ(starts[0].brain, Brain::claudeCode);
  ASSERT_EQ(items(u"studio"_s).size(), 1u);
  EXPECT_EQ(std::get<ProducerItem::Mine>(items(u"studio"_s)[0].kind).text, "Tidy it up");

  // The place tag echoed in three chunks.
  say({AgentEvent::started(QStringLiteral("s1")), AgentEvent::textPart(QStringLiteral("[The person is on: x"))});
  // Until the bracket closes, the text could be an ordinary reply, so it is shown; the closing
  // bracket in the next chunk makes it a tag and takes it away.
  EXPECT_EQ(replyText(items(u"studio"_s).back()), "[The person is on: x");
  say({AgentEvent::textPart(QStringLiteral("]"))});
  EXPECT_EQ(replyText(items(u"studio"_s).back()), "");
  say({AgentEvent::textPart(QStringLiteral("\n\nHello")), AgentEvent::textPart(QStringLiteral(" there"))});
  EXPECT_EQ(replyText(items(u"studio"_s).back()), "\n\nHello there");
  say({AgentEvent::tool(QStringLiteral("set_clip"))});
  EXPECT_EQ(producer->step(), QString::fromUtf8("Changing the clip\u2026"));
  // White space right after a tool starts nothing; the next word starts a new reply.
  say({AgentEvent::textPart(QStringLiteral(" \n\t")), AgentEvent::textPart(QStringLiteral("Next")),
       AgentEvent::paragraph(), AgentEvent::textPart(QStringLiteral("[1] stays")),
       AgentEvent::textPart(QStringLiteral(" here\n"))});
  // The message, the reply before the tool, Next, and the reply after the paragraph break. The
  // chunk of white space has left no item.
  ASSERT_EQ(items(u"studio"_s).size(), 4u);
  EXPECT_EQ(replyText(items(u"studio"_s)[2]), "Next");
  EXPECT_FALSE(QFile::exists(*producer->file(u"studio"_s)));  // nothing is written while a turn streams
  end();
  EXPECT_EQ(replyText(items(u"studio"_s)[1]), "\n\nHello there");
  // Only the newline at the end of this last reply is gone; the first reply keeps its leading line
  // breaks.
  EXPECT_EQ(replyText(items(u"studio"_s)[3]), "[1] stays here");  // the last reply is trimmed
  EXPECT_FALSE(producer->working());
  EXPECT_TRUE(onDisk(u"studio"_s));
  const auto stored = producer->store().read(u"studio"_s);
  // The stored thread equals the one in memory, so the save came after the trimming.
  EXPECT_EQ(stored.items, items(u"studio"_s));
  EXPECT_EQ(eventNames(), (QStringList{u"producer_started"_s, u"producer_finished"_s}));
  EXPECT_EQ(Events::recorder().events()[1].properties[u"job"_s].toString(), u"chat"_s);
  EXPECT_EQ(Events::recorder().events()[1].properties[u"brain"_s].toString(), u"claudeCode"_s);
}

TEST_F(Turns, OneTurnAtATime) {
  // A job turn for the episode's thread refuses every other request.
  (void)producer->run(ProducerJob::script, u"x"_s, std::nullopt, episode);
  ASSERT_EQ(starts.size(), 1u);
  producer->setDraft(u"Second"_s);
  producer->send(producer->draft(), {});
  producer->brief(u"A briefing"_s);
  EXPECT_FALSE(QCoro::waitFor(producer->run(ProducerJob::research, u"x"_s, u"Asked"_s, episode)));
  EXPECT_EQ(starts.size(), 1u);
  // A refused send leaves the draft for the person to send later.
  EXPECT_EQ(producer->draft(), u"Second"_s);
  EXPECT_EQ(items(key).size(), 0u);  // the refused job touched no thread
  // Neither the refused message nor the refused briefing so much as created the studio thread.
  EXPECT_FALSE(producer->threads().contains(u"studio"_s));
  end();
  producer->send(u" \n "_s, {});  // nothing but white space
  EXPECT_EQ(starts.size(), 1u);
  // A message of white space alone is turned away before the draft is touched.
  EXPECT_EQ(producer->draft(), u"Second"_s);
  producer->brief(u"A briefing"_s);
  ASSERT_EQ(starts.size(), 2u);
  // The closing bracket belongs to the line that names the place; the briefing follows it
  // directly.
  EXPECT_TRUE(starts[1].prompt.endsWith(u"]\n\nA briefing"_s));
  EXPECT_EQ(items(u"studio"_s).size(), 0u);  // a briefing adds nothing before the reply
  end();
}

TEST_F(Turns, AJobShowsWhatWasAskedAndRunsUntilItsTurnEnds) {
  bool returned = false;
  // Held in a named variable because the coroutine reaches its captures through the lambda object
  // each time it resumes, so that object must live until the job is over.
  auto job = [&]() -> QCoro::Task<> {
    returned = co_await producer->run(ProducerJob::research, u"Find three sources."_s, u"Research: dreams"_s, episode);
  };
  job();
  // The call runs straight through to the start of the turn before it first suspends, so no wait
  // is needed here.
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_TRUE(starts[0].prompt.endsWith(u"]\n\nResearch: dreams\n\nFind three sources."_s));
  EXPECT_EQ(starts[0].about, episode);
  EXPECT_TRUE(producer->runs(ProducerJob::research, *episode));
  EXPECT_FALSE(producer->runs(ProducerJob::script, *episode));
  EXPECT_EQ(std::get<ProducerItem::Mine>(items(key)[0].kind).text, "Research: dreams");
  say({AgentEvent::textPart(u"Found them."_s)});
  EXPECT_FALSE(returned);
  end();
  // The waiting coroutine may resume a little after working() has cleared, so this too is waited
  // for.
  EXPECT_TRUE(until([&] { return returned; }));
  EXPECT_FALSE(producer->runs(ProducerJob::research, *episode));
  EXPECT_EQ(Events::recorder().events().back().properties[u"job"_s].toString(), u"research"_s);
  // Notes without a turn: never two in a row.
  producer->say(ProducerNote(ProducerNote::Kind::needsWeb), *episode);
  producer->say(ProducerNote(ProducerNote::Kind::needsWeb), *episode);
  // What was asked, the reply and one note; the second identical note was dropped.
  EXPECT_EQ(items(key).size(), 3u);
}

TEST_F(Turns, ChangesOfTheCurrentTurnOnly) {
  (void)producer->run(ProducerJob::script, u"x"_s, std::nullopt, episode);
  say({AgentEvent::textPart(u"Renaming"_s)});
  // Calls the tool through the set handed to this turn, the same way a brain would.
  auto result = QCoro::waitFor(starts[0].tools.call(u"rename_episode"_s, R"({"title": "Night trains"})"));
  EXPECT_FALSE(result.failed);
  say({AgentEvent::textPart(u"Done"_s)});
  // The job was started without a text to show, so the thread begins with the reply: Renaming, the
  // change record, Done.
  ASSERT_EQ(items(key).size(), 3u);
  const auto& change = std::get<ProducerChange>(items(key)[1].kind);
  EXPECT_EQ(std::get<ProducerChange::Renamed>(change.made).title, "Night trains");
  EXPECT_TRUE(episode->history().holds(change.step));
  EXPECT_EQ(replyText(items(key)[2]), "Done");  // a change record ends the reply before it
  producer->stop();
  // A change reported after the stop stays applied but is not recorded.
  (void)QCoro::waitFor(starts[0].tools.call(u"remove_marks"_s, "{}"));
  EXPECT_EQ(noteKind(items(key).back()), ProducerNote::Kind::stopped);
  // Still four: the three items from before and the stopped note. The late call added no record.
  EXPECT_EQ(items(key).size(), 4u);
  // The episode itself did take the late change, and it can be undone.
  EXPECT_EQ(episode->history().undoName(), Change::removeMarked);
}

TEST_F(Turns, StopKeepsTheReplyAndDropsWhatStillArrives) {
  producer->stop();  // nothing runs: no note
  // Not even an empty thread is created by stopping when nothing runs.
  EXPECT_EQ(producer->threads().size(), 0u);
  producer->send(u"Go"_s, {});
  say({AgentEvent::textPart(u"Half a sentence "_s)});
  producer->stop();
  EXPECT_FALSE(producer->working());
  EXPECT_TRUE(sinks[0].cancelled());  // the brain's stream was dropped, which stops the brain
  // yield returns false once the reading end is gone, which is how a brain learns that nobody
  // listens.
  EXPECT_FALSE(sinks[0].yield(AgentEvent::textPart(u"more"_s)));
  // Leaves time for a late piece to reach the thread, so the count below would catch it.
  QTest::qWait(20);
  ASSERT_EQ(items(u"studio"_s).size(), 3u);
  EXPECT_EQ(replyText(items(u"studio"_s)[1]), "Half a sentence ");  // not trimmed: the note follows it
  EXPECT_EQ(noteKind(items(u"studio"_s)[2]), ProducerNote::Kind::stopped);
  EXPECT_TRUE(onDisk(u"studio"_s));
  EXPECT_EQ(producer->store().read(u"studio"_s).items.size(), 3u);
  // The next turn is a new one.
  producer->send(u"Again"_s, {});
  EXPECT_EQ(starts.size(), 2u);
  end();
}

TEST_F(Turns, EachFailureBecomesItsNote) {
  using K = ProducerNote::Kind;
  struct Case {
    Brain brain;
    AgentFailure failure;
    K note;
  };
  // The brains alternate so that the note is checked against the brain of its own turn and not one
  // left from the turn before.
  const Case cases[] = {
      {Brain::codex, AgentFailure::missing(), K::missing},
      {Brain::claudeCode, AgentFailure::signedOut(), K::signedOut},
      {Brain::codex, AgentFailure::limit(), K::limit},
      {Brain::claudeCode, AgentFailure::unreachable(), K::unreachable},
      {Brain::codex, AgentFailure::other(u"crashed"_s), K::failed},
      {Brain::claudeCode, AgentFailure::other(Producer::LocalModel::tooLong()), K::failed},
  };
  for (const auto& c : cases) {
    brain = c.brain;
    producer->send(u"Go"_s, {});
    end(c.failure);
    // All the turns share the studio thread, so the note of the latest one is its last item.
    ASSERT_TRUE(noteKind(items(u"studio"_s).back())) << int(c.note);
    const auto& note = std::get<ProducerNote>(items(u"studio"_s).back().kind);
    EXPECT_EQ(note.kind(), c.note);
    EXPECT_EQ(note.brain(), c.brain);
  }
  // A Claude Code conversation the program no longer holds is forgotten, in any letter case.
  producer->thread(u"studio"_s)->claude = "abc";
  producer->thread(u"studio"_s)->claudeBegan = true;
  brain = Brain::codex;
  producer->send(u"Go"_s, {});
  // The same words from Codex must not clear the Claude Code conversation: the brain of the turn
  // counts as well as the text.
  end(AgentFailure::other(u"No Conversation Found with session ID: abc"_s));
  EXPECT_EQ(producer->thread(u"studio"_s)->claude, "abc");
  brain = Brain::claudeCode;
  producer->send(u"Go"_s, {});
  end(AgentFailure::other(u"NO CONVERSATION FOUND with session ID: abc"_s));
  EXPECT_EQ(producer->thread(u"studio"_s)->claude, std::nullopt);
  EXPECT_FALSE(producer->thread(u"studio"_s)->claudeBegan);
  // Sessions the brains report are kept for the next turn.
  producer->send(u"Go"_s, {});
  say({AgentEvent::started(u"cc"_s)});
  end();
  // For Claude Code a reported start sets the flag; for Codex, below, the reported id itself is
  // kept.
  EXPECT_TRUE(producer->thread(u"studio"_s)->claudeBegan);
  brain = Brain::codex;
  producer->send(u"Go"_s, {});
  say({AgentEvent::started(u"thread-9"_s)});
  end();
  EXPECT_EQ(producer->thread(u"studio"_s)->codex, "thread-9");
}

TEST_F(Turns, UsageEventsNameTheReason) {
  producer->send(u"Go"_s, {});
  say({AgentEvent::finished(AgentFailure::limit())});
  // The turn runs on until its stream ends, so the second finished event is still read; it must
  // not wipe out the limit.
  end();  // a later finish without a failure keeps the reason
  producer->send(u"Go"_s, {});
  end(AgentFailure::other(u"hosted:busy:now"_s));
  producer->send(u"Go"_s, {});
  end(AgentFailure::other(u"something"_s));
  QStringList reasons;
  for (const auto& event : Events::recorder().events())
    if (event.name == u"producer_failed"_s) reasons << event.properties[u"reason"_s].toString();
  // Colons become underscores in the hosted reason, so hosted:busy:now is sent as hosted_busy_now,
  // while a text that isn't recognised is sent only as other.
  EXPECT_EQ(reasons, (QStringList{u"limit"_s, u"hosted_busy_now"_s, u"other"_s}));
}

TEST_F(Turns, NoLocalModelStartsNoTurnAndSaysWhatTheProducerNeeds) {
  brain = Brain::builtIn;
  producer->send(u"Hello"_s, {});
  // The turn is refused before the hook that makes streams is asked.
  EXPECT_TRUE(starts.empty());
  EXPECT_FALSE(producer->working());
  // The message is kept and the note follows it; the thread is saved although no turn ran, and no
  // usage event is sent.
  ASSERT_EQ(items(u"studio"_s).size(), 2u);
  EXPECT_EQ(noteKind(items(u"studio"_s)[1]), ProducerNote::Kind::noLocalModel);
  EXPECT_EQ(std::get<ProducerNote>(items(u"studio"_s)[1].kind).text(),
            "The Producer needs Claude Code or Codex installed on this computer, or a local chat server such as "
            "llama.cpp or Ollama named under Local model in Settings.");
  EXPECT_TRUE(onDisk(u"studio"_s));
  EXPECT_TRUE(Events::recorder().events().isEmpty());
}

TEST(TurnTexts, TagsAndProgressLines) {
  struct Case {
    const char* text;
    const char* kept;
  };
  // A bracket at the very start, closed on the same line, is cut with the white space after it, as
  // in [Note], also when its first letter is accented. It stays when it holds a number like [1],
  // spans two lines, is not closed yet or comes later in the text.
  const Case cases[] = {
      {"[The person is on: Studio]\n\nHi", "Hi"}, {"[The person is on: Studio]", ""},
      {"[1] first", "[1] first"},                 {"[Note] what follows", "what follows"},
      {"[two\nlines] x", "[two\nlines] x"},         {"[still arriving", "[still arriving"},
      {"[", "["},                                   {"plain [tag] x", "plain [tag] x"},
      {"[\u00c9t\u00e9] ok", "ok"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProducerData::untagged(QString::fromUtf8(c.text)), QString::fromUtf8(c.kept)) << c.text;
  EXPECT_EQ(ProducerData::stepFor(u"set_clip"_s), QString::fromUtf8("Changing the clip\u2026"));
  EXPECT_EQ(ProducerData::stepFor(u"web.fetch"_s), QString::fromUtf8("Reading a source\u2026"));
  // Tool names are matched by exact case, so Set_Clip gets the general line and not the one for
  // set_clip.
  EXPECT_EQ(ProducerData::stepFor(u"Set_Clip"_s), QString::fromUtf8("Working\u2026"));
  EXPECT_EQ(ProducerData::stepFor(u"anything"_s), QString::fromUtf8("Working\u2026"));
}

}  // namespace
