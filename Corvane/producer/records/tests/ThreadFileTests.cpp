// The thread file: the whole file round trip with byte-identical saves, the keys it requires and
// ignores, and bad input that fails as a whole with its first problem's text.
#include "ProducerThread.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using N = ProducerNote::Kind;

namespace {

// Builds one item of each of the five kinds, with every other field of the thread filled in too.
// make() gives each item a new id, so two calls return unequal threads and a test has to keep the
// one it built.
ProducerThread everyKind() {
  ProducerThread thread;
  thread.items = {
      ProducerItem::make(ProducerItem::Mine{"Take out the fillers"}),
      ProducerItem::make(ProducerItem::Reply{"Done: see https://example.org/a \"quoted\"\n"}),
      ProducerItem::make(ProducerChange{ProducerChange::Marks{3, 0, 2, 0, 72000}, VezuveVor::UUID::random()}),
      ProducerItem::make(ProducerNote(N::failed, Brain::claudeCode)),
      ProducerItem::make(ProducerRehearsal{"Intro", 1, 480000, 150, "um", 3}),
  };
  // Kept as plain text: its lower case comes out of a save unchanged, unlike item ids, which are
  // written in upper case.
  thread.claude = "3f1c2a64-2b7e-4b8e-9a51-0c2d6f7e8a90";
  thread.claudeBegan = true;
  thread.codex = "codex-1";
  thread.ostrel = "s_2";
  // The slash is there to show that escaping also applies outside the items.
  thread.hostedChat = "chat/3";
  return thread;
}

TEST(ThreadFile, NewThreadHoldsOnlyItemsAndClaudeBegan) {
  const ProducerThread fresh;
  // Absent optionals leave no key behind, whereas an empty list and a false flag are still
  // written. "claudeBegan" comes first because keys are sorted.
  EXPECT_EQ(fresh.encode(), R"({"claudeBegan":false,"items":[]})");
  // The keys stand in the other order here, since reading doesn't depend on it.
  EXPECT_EQ(ProducerThread::decode(R"({"items":[],"claudeBegan":false})"), fresh);
}

TEST(ThreadFile, WholeThreadRoundTripsAndSavesTheSameBytes) {
  const ProducerThread thread = everyKind();
  const std::string bytes = thread.encode().value();
  EXPECT_EQ(ProducerThread::decode(bytes), thread);
  // Saving a thread that was just read must not change a byte, which requires a fixed key order
  // and one spelling for each value.
  EXPECT_EQ(ProducerThread::decode(bytes)->encode(), bytes);
  // Compact, with slashes escaped and ids in upper case.
  EXPECT_TRUE(bytes.starts_with(R"({"claude":"3f1c2a64-2b7e-4b8e-9a51-0c2d6f7e8a90","claudeBegan":true,"codex":"codex-1",)"
                                R"("hostedChat":"chat\/3","items":[{"id":")"))
      << bytes;
  // The reply's text ends in a line break, so this also shows that it is stored as an escape and
  // not as a raw newline.
  EXPECT_EQ(bytes.find('\n'), std::string::npos);
  EXPECT_NE(bytes.find(R"(https:\/\/example.org\/a)"), std::string::npos);
  EXPECT_NE(bytes.find(R"("hostedChat":"chat\/3")"), std::string::npos);
  EXPECT_NE(bytes.find(RecordCodec::uuidText(thread.items[0].id)), std::string::npos);
  // The id's own text() must not appear: ids in the file are spelled by uuidText, and the two
  // spellings differ.
  EXPECT_EQ(bytes.find(thread.items[0].id.text()), std::string::npos);
}

TEST(ThreadFile, KeysRequiredAndIgnored) {
  const std::string id = "7d444840-9dc0-41b2-8f7c-6e0a1d9f2b3a";  // lower case is read
  // One valid item as text, reused below both for decoding and for the save that follows.
  const std::string mine = R"({"id":")" + id + R"(","kind":{"mine":{"_0":"hi"}}})";
  struct Case {
    std::string json;
    std::string problem;  // empty: decodes
  };
  // Unknown keys are ignored in the thread, in an item and beside the item's one known kind, and a
  // null "codex" reads as absent. In the refusals the path grows with depth and counts items from
  // zero, as in "items[0].kind.mine._0". A note inside an item follows the same one-key rule as a
  // note by itself.
  const Case cases[] = {
      {R"({"items":[],"claudeBegan":false,"codex":null,"later":{"x":1}})", ""},
      {R"({"items":[)" + mine + R"(],"claudeBegan":true})", ""},
      {R"({"items":[{"id":")" + id + R"(","kind":{"mine":{"_0":"hi"},"other":{}},"extra":1}],"claudeBegan":true})", ""},
      {R"({"items":[]})", "claudeBegan: missing"},
      {R"({"claudeBegan":false})", "items: missing"},
      {R"({"items":{},"claudeBegan":false})", "items: expected an array"},
      {R"({"items":[],"claudeBegan":"no"})", "claudeBegan: expected true or false"},
      {R"({"items":[],"claudeBegan":false,"codex":5})", "codex: expected a string"},
      {R"({"items":[{"id":"nope","kind":{"mine":{"_0":"hi"}}}],"claudeBegan":false})", "items[0].id: not a UUID"},
      {R"({"items":[{"id":")" + id + R"("}],"claudeBegan":false})", "items[0].kind: missing"},
      {R"({"items":[{"id":")" + id + R"(","kind":{"said":{"_0":"hi"}}}],"claudeBegan":false})",
       "items[0].kind: Invalid number of keys found, expected one."},
      {R"({"items":[{"id":")" + id + R"(","kind":{"mine":{"_0":"a"},"reply":{"_0":"b"}}}],"claudeBegan":false})",
       "items[0].kind: Invalid number of keys found, expected one."},
      {R"({"items":[{"id":")" + id + R"(","kind":{"mine":{}}}],"claudeBegan":false})", "items[0].kind.mine._0: missing"},
      {R"({"items":[{"id":")" + id + R"(","kind":{"note":{"_0":{"stopped":{},"tooLong":{}}}}}],"claudeBegan":false})",
       "items[0].kind.note._0: Invalid number of keys found, expected one."},
  };
  for (const auto& c : cases) {
    const auto thread = ProducerThread::decode(c.json);
    if (c.problem.empty()) {
      // error() is evaluated only if the expectation fails, which is when the result holds one.
      EXPECT_TRUE(thread) << c.json << ": " << thread.error();
    } else {
      ASSERT_FALSE(thread) << c.json;
      EXPECT_EQ(thread.error(), c.problem) << c.json;
    }
  }
  // Read in lower case, written back in upper case; unknown top-level keys are gone after a save.
  const auto read = ProducerThread::decode(R"({"items":[)" + mine + R"(],"claudeBegan":true,"later":1})").value();
  const std::string saved = read.encode().value();
  EXPECT_NE(saved.find("7D444840-9DC0-41B2-8F7C-6E0A1D9F2B3A"), std::string::npos);
  EXPECT_EQ(saved.find("later"), std::string::npos);
  // Equal kinds under different ids are different items.
  EXPECT_NE(ProducerItem::make(ProducerItem::Mine{"a"}), ProducerItem::make(ProducerItem::Mine{"a"}));
}

TEST(ThreadFile, BadInputFailsAsAWholeWithItsFirstProblem) {
  // 20 MB of well-formed items, the last one with a number where its text belongs.
  std::string big = R"({"claudeBegan":false,"items":[)";
  const std::string item = R"({"id":"7D444840-9DC0-41B2-8F7C-6E0A1D9F2B3A","kind":{"reply":{"_0":")" +
                           std::string(1000, 'w') + R"("}}},)";
  std::size_t count = 0;
  // Each item takes a little over 1000 bytes, so the loop runs more than 18,000 times. All items
  // share one id, and the problem expected is still the last item's text, so repeated ids are not
  // refused before it.
  while (big.size() < 20'000'000) {
    big += item;
    ++count;
  }
  big += R"({"id":"7D444840-9DC0-41B2-8F7C-6E0A1D9F2B3A","kind":{"reply":{"_0":12}}}]})";
  // Good items before the bad one don't rescue the result. With items counted from zero, the
  // number of good ones is also the index of the bad one.
  EXPECT_EQ(ProducerThread::decode(big).error(), "items[" + std::to_string(count) + "].kind.reply._0: expected a string");

  // The brackets balance, so depth alone is what makes this fail.
  const std::string deep = std::string(10000, '[') + std::string(10000, ']');
  EXPECT_EQ(ProducerThread::decode(deep).error(), "nesting deeper than 64");
  // The bytes FF and FE never occur in UTF-8. They sit in an ordinary literal between the raw
  // ones, because a raw literal would keep the backslashes as text.
  EXPECT_EQ(ProducerThread::decode(R"({"items":[{"id":"7D444840-9DC0-41B2-8F7C-6E0A1D9F2B3A","kind":{"mine":{"_0":")"
                                   "\xff\xfe"
                                   R"("}}}],"claudeBegan":false})")
                .error(),
            "not JSON");
  EXPECT_EQ(ProducerThread::decode("").error(), "not JSON");
  // Valid JSON, so it passes the parser and fails at the next stage with a different text from the
  // empty input above.
  EXPECT_EQ(ProducerThread::decode("[]").error(), "expected an object");

  // A value that has no JSON form fails to encode rather than writing a broken file.
  ProducerThread broken;
  // C3 opens a two-byte UTF-8 sequence whose second byte is absent, so the text can't be written
  // as JSON.
  broken.items.push_back(ProducerItem::make(ProducerItem::Mine{"\xc3"}));
  EXPECT_FALSE(broken.encode());
}

}  // namespace
