// The panel's models without a window: the composer's behaviour, the status card's lines and the
// thread's rows as a stream grows them.
#include "ComposerState.hpp"
#include "ProducerItems.hpp"
#include "TurnFixture.hpp"
#include "SignInState.hpp"
#include "StudioSettings.hpp"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>

using namespace Corvane;
using namespace Corvane::test;
using namespace Qt::Literals::StringLiterals;
using Producer::AgentEvent;
using Producer::AgentStream;

namespace {

// Checks the composer, the status texts and the thread's rows against a producer whose brain is
// played by the test. Each turn the producer starts asks the function given to setBrains for a
// stream; the other end is kept in sinks, so a test feeds events in with say() and closes the turn
// with end(). The number of sinks is therefore also the number of turns started, which tells a
// refused send from an accepted one. look() decides which brains are found, and comes before any
// text that depends on a brain being ready.
class Panel : public TurnFixture {
 protected:
  Panel() {
    // Cleared before Agents and the producer are built, so that settings stored by an earlier test
    // do not decide what is expected here.
    StudioSettings().clear();
    agents = std::make_unique<Agents>(folder(), std::nullopt);
    make(agents.get());
    producer->setBrain([this] { return brain; });
    producer->setBrains([this](const ProducerData::TurnStart&) {
      auto [stream, sink] = AgentStream::make();
      sinks.push_back(sink);
      // A structured binding is not moved on return by itself, so the stream is moved out by hand.
      return std::move(stream);
    });
  }
  // Feeds the newest turn, so one must have been started: back() on an empty vector is undefined.
  // The short wait runs the event loop, which lets the producer take the event before the test
  // goes on.
  void say(const AgentEvent& event) {
    sinks.back().yield(event);
    QTest::qWait(2);
  }
  // The finished event and the closing of the stream are both sent, then the event loop runs until
  // the producer has let go of the turn.
  void end() {
    sinks.back().yield(AgentEvent::finished());
    sinks.back().finish();
    until([&] { return !producer->working(); });
  }
  // With claude false the map of found brains stays empty, and local alone decides whether the
  // built-in model answers. Both answers are captured by value, since the functions stay with
  // agents after this call returns.
  void look(bool claude, Agents::Availability local = Agents::Availability::unavailable) {
    Agents::Found found;
    if (claude) found[Brain::claudeCode] = {u"/bin/true"_s, true};
    agents->setLookup([found]() -> QCoro::Task<Agents::Looked> { co_return Agents::Looked{{}, found}; });
    agents->setLocalCheck([local](Agents::LocalModel) -> QCoro::Task<Agents::Availability> { co_return local; });
    QCoro::waitFor(agents->look());
  }

  std::unique_ptr<Agents> agents;
  // Read through the lambda at every ask, so a test can change it midway without building the
  // producer again.
  Brain brain = Brain::claudeCode;
  // One for each turn started, oldest first.
  std::vector<AgentStream::Sink> sinks;
};

TEST_F(Panel, TheComposerSendsStopsAndRefuses) {
  ComposerState composer;
  composer.setProducer(producer.get());
  EXPECT_EQ(composer.buttonLabel(), u"Send"_s);
  EXPECT_EQ(composer.buttonIcon(), u"sf:arrow.up"_s);
  producer->setDraft(u"  \n "_s);
  // The button and Return are separate ways in, so both are tried on a blank draft: neither may
  // start a turn or trim the text.
  composer.press();
  composer.submit();
  EXPECT_TRUE(sinks.empty());
  EXPECT_EQ(producer->draft(), u"  \n "_s);  // white space stays where it is
  producer->setDraft(u"Take out the fillers"_s);
  composer.submit();
  ASSERT_EQ(sinks.size(), 1u);
  EXPECT_EQ(producer->draft(), QString());
  EXPECT_TRUE(composer.working());
  EXPECT_EQ(composer.buttonLabel(), u"Stop"_s);
  EXPECT_EQ(composer.buttonIcon(), u"sf:stop.fill"_s);
  // While it works, Return sends nothing and keeps the text; the button stops.
  producer->setDraft(u"And the pauses"_s);
  composer.submit();
  EXPECT_EQ(sinks.size(), 1u);
  composer.press();
  // Checked without waiting: the stop has taken effect by the time press() returns.
  EXPECT_FALSE(producer->working());
  EXPECT_EQ(producer->draft(), u"And the pauses"_s);
  EXPECT_EQ(composer.buttonLabel(), u"Send"_s);
  composer.press();  // a stop drawn as the turn ended: nothing more happens
  // The label is back to Send and the draft still holds its text, so the last press starts a
  // second turn, the one end() closes.
  ASSERT_EQ(sinks.size(), 2u);
  end();
}

TEST_F(Panel, ATurnForAnotherThreadShowsSendYetRefuses) {
  ComposerState composer;
  composer.setProducer(producer.get());
  (void)producer->run(ProducerJob::script, u"x"_s, std::nullopt, episode);  // the episode's thread, not the shown
  // The composer's working() is about the thread on show, while the producer runs one turn for
  // another thread. So the button reads Send, and the press is still refused: the draft stays and
  // the one sink is from run().
  EXPECT_FALSE(composer.working());
  EXPECT_EQ(composer.buttonLabel(), u"Send"_s);
  producer->setDraft(u"Hello"_s);
  composer.press();
  EXPECT_EQ(producer->draft(), u"Hello"_s);
  EXPECT_EQ(sinks.size(), 1u);
  end();
}

TEST_F(Panel, TextFromElsewhereAsksForTheFocusAndAnEmptiedDraftForgetsTyping) {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nTextEdit {}", QUrl());
  // Declared after the engine and component, and before the composer, so the composer goes first,
  // then the field, then what made it.
  std::unique_ptr<QObject> field(component.create());
  ASSERT_TRUE(field) << component.errorString().toStdString();
  QTextDocument* document = field->property("textDocument").value<QQuickTextDocument*>()->textDocument();

  ComposerState composer;
  QSignalSpy wanted(&composer, &ComposerState::focusWanted);
  composer.setField(field.get());
  composer.setProducer(producer.get());
  producer->setDraft(u"Shorter description"_s);  // a suggestion picked
  EXPECT_EQ(wanted.count(), 1);
  // Focus decides what a changed draft means: without it the text came from elsewhere and the
  // field asks for focus; with it the person is typing and the count stays at 1.
  composer.setFocused(true);
  producer->setDraft(u"Shorter description, please"_s);  // typing in the focused field
  EXPECT_EQ(wanted.count(), 1);

  // Written straight into the document, to give it an undo step that emptying the draft must then
  // remove.
  QTextCursor(document).insertText(u"typed"_s);
  ASSERT_TRUE(document->isUndoAvailable());
  producer->setDraft(QString());
  // Gives the event loop a turn before the history is looked at, as the clearing need not happen
  // inside setDraft().
  QTest::qWait(5);
  EXPECT_FALSE(document->isUndoAvailable());
  // Another editor's history is never touched: only the composer's own field is known here.
}

TEST_F(Panel, TheStatusCardAndTheShowCardSayWhetherAndOnWhat) {
  // Before the brains have been looked at, nothing says the Producer is missing.
  EXPECT_EQ(producer->statusTitle(), QString::fromUtf8("Looking for the Producer\u2026"));
  EXPECT_EQ(producer->statusDetail(), QString());
  EXPECT_EQ(producer->startNote(), QString());
  // Looking and finding nothing is a different state from not having looked: the texts now say
  // that a brain is missing.
  look(false);
  EXPECT_FALSE(producer->ready());
  EXPECT_EQ(producer->statusTitle(), u"Producer isn't set up"_s);
  EXPECT_EQ(producer->statusDetail(), u"Choose a brain in Settings"_s);
  // The panel's header names no brain while none is ready, as the status card says.
  EXPECT_EQ(producer->brainName(), u"Not set up"_s);
  EXPECT_EQ(producer->answering(), std::nullopt);
  EXPECT_EQ(producer->startNote(),
            u"Your Producer needs a brain: choose Claude Code, Codex, a local model or the hosted Producer in Settings."_s);
  look(true);
  EXPECT_TRUE(producer->ready());
  EXPECT_EQ(producer->statusTitle(), u"Producer is ready"_s);
  EXPECT_EQ(producer->statusDetail(), QString::fromUtf8("Claude Code \u00b7 on this computer"));
  EXPECT_EQ(producer->brainName(), u"Claude Code"_s);
  EXPECT_FALSE(producer->brainHosted());
  EXPECT_EQ(producer->startNote(), u"Your Producer starts on Claude Code. Choose another later, in Settings."_s);
  // The local model named in Settings, answering, is the built-in model the card names.
  brain = Brain::builtIn;
  // Claude Code is no longer found, so the note can rest on the local model alone.
  look(false, Agents::Availability::ready);
  EXPECT_EQ(producer->startNote(), u"Your Producer starts on this computer's built-in model: free and private. Use "
                                   u"Claude Code, Codex or the hosted Producer later, in Settings."_s);
}

TEST_F(Panel, TheShowCardNamesTheHostedProducerOnlyWhereThisCopyHasOne) {
  class NoHosted : public SignInState {
   public:
    bool isSignedIn() const override { return false; }
    bool hasHostedService() const override { return false; }
  } session;
  // The session is a local of this test and agents belongs to the fixture, so it is unhooked at
  // the end, before the session is destroyed.
  agents->follow(&session);
  struct Case {
    bool claude;
    Brain brain;
    Agents::Availability local;
    const char16_t* note;
  };
  for (const Case& c : {
           Case{false, Brain::claudeCode, Agents::Availability::unavailable,
                u"Your Producer needs a brain: choose Claude Code, Codex or a local model in Settings."},
           Case{false, Brain::builtIn, Agents::Availability::ready,
                u"Your Producer starts on this computer's built-in model: free and private. Use Claude Code or "
                u"Codex later, in Settings."},
       }) {
    brain = c.brain;
    look(c.claude, c.local);
    EXPECT_EQ(producer->startNote(), QString::fromUtf16(c.note));
    EXPECT_FALSE(producer->startNote().contains(u"hosted"_s));
  }
  agents->follow(nullptr);
}

TEST_F(Panel, RowsAreAddedAndARowGrowsAlone) {
  ProducerItems rows;
  rows.setProducer(producer.get());
  EXPECT_EQ(rows.rowCount(), 0);
  // The spies are attached after setProducer(), so signals from the first filling are not counted.
  QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
  producer->send(u"Hello"_s, {});
  // What grows within a frame is redrawn once.
  sinks.back().yield(AgentEvent::textPart(u"**Bold**"_s));
  say(AgentEvent::textPart(u" words"_s));
  EXPECT_EQ(rows.rowCount(), 2);
  // Row 0 is the person's message and row 1 the reply. The second piece of text lengthens row 1
  // and adds no row.
  EXPECT_EQ(inserted.count(), 2);
  EXPECT_EQ(reset.count(), 0);
  // The redraw is put off, so it has to be waited for; two pieces of text then give one
  // dataChanged.
  ASSERT_TRUE(until([&] { return changed.count() >= 1; }));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 1);
  // A row that comes while the last one's growth waits: the grown row is redrawn first.
  std::vector<std::string> order;
  QObject::connect(&rows, &QAbstractItemModel::dataChanged, [&](const QModelIndex& at) { order.push_back("grew " + std::to_string(at.row())); });
  QObject::connect(&rows, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first) { order.push_back("row " + std::to_string(first)); });
  sinks.back().yield(AgentEvent::textPart(u" and more"_s));
  sinks.back().yield(AgentEvent::paragraph());
  say(AgentEvent::textPart(u"Next"_s));
  // The paragraph ends row 1 while its redraw is still pending, and "Next" opens row 2. Were the
  // insertion signalled first, a view would lay out the new row below one of outdated height.
  EXPECT_EQ(order, (std::vector<std::string>{"grew 1", "row 2"}));
  const QModelIndex reply = rows.index(1);
  EXPECT_EQ(rows.data(reply, ProducerItems::kindRole).toString(), u"reply"_s);
  EXPECT_EQ(rows.data(reply, ProducerItems::textRole).toString(), u"**Bold** words and more"_s);  // as written
  EXPECT_EQ(rows.data(rows.index(0), ProducerItems::textRole).toString(), u"Hello"_s);
  end();
  // Three rows have the indexes 0 to 2, so index 3 is invalid and data() answers with nothing.
  EXPECT_EQ(rows.data(rows.index(3), ProducerItems::kindRole).toString(), QString());  // no fourth row
}

}  // namespace
