// Websocket frames as the realtime connection reads the server's and writes its own: messages
// whole however the bytes are cut, control frames between fragments, and each fault with the
// close code it calls for.

#include "Realtime/WebSocketFrames.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Tandry {
namespace {

using Frame = WebSocketReader::Frame;
using FrameKind = Frame::Kind;

// A frame as a server sends it (unmasked), with the header's bits given.
std::string frame(std::uint8_t first, std::string_view payload, int lengthBytes = -1) {
  std::string out(1, static_cast<char>(first));
  const std::uint64_t n = payload.size();
  if (lengthBytes == 2 || (lengthBytes < 0 && n >= 126 && n < 65536)) {
    out.push_back(126);
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(n));
  } else if (lengthBytes == 8 || (lengthBytes < 0 && n >= 65536)) {
    out.push_back(127);
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>(n >> shift));
  } else {
    out.push_back(static_cast<char>(n));
  }
  return out.append(payload);
}

std::string text(std::string_view payload) { return frame(0x81, payload); }

struct Read {
  std::vector<Frame> frames;
  std::size_t left = 0;  // bytes given and not used
};

// Reads the bytes in pieces of `step` (0: all at once), giving unused bytes again with the next.
Read readAll(const std::string& bytes, std::size_t step = 0, std::size_t largest = 1 << 20) {
  WebSocketReader reader(largest);
  Read read;
  std::string held;
  std::size_t at = 0;
  while (at < bytes.size() && !reader.failed()) {
    const std::size_t n = step == 0 ? bytes.size() : std::min(step, bytes.size() - at);
    held += bytes.substr(at, n);
    at += n;
    held.erase(0, reader.read(held, read.frames));
  }
  read.left = held.size();
  return read;
}

std::string summary(const std::vector<Frame>& frames) {
  std::string out;
  for (const auto& f : frames) {
    static const char* names[] = {"text", "binary", "ping", "pong", "close", "fault"};
    out += std::string(names[static_cast<int>(f.kind)]) + "(" + f.data + (f.code ? "," + std::to_string(f.code) : "") + ") ";
  }
  return out;
}

TEST(WebSocketFrames, MessagesComeWholeHoweverTheBytesAreCut) {
  const std::string accented = "caf\xC3\xA9";
  const std::string stream = text("[1]") + frame(0x82, std::string("\x00\x01", 2)) +
                             // A text cut inside a character, with a ping between its fragments.
                             frame(0x01, "caf\xC3") + frame(0x89, "hb") + frame(0x80, "\xA9") +
                             text(std::string(300, 'a')) + text(std::string(70000, 'b')) + text("") +
                             frame(0x8A, "") + frame(0x88, std::string("\x03\xE8", 2) + "bye");
  const std::string expected = "text([1]) binary(" + std::string("\x00\x01", 2) + ") ping(hb) text(" + accented +
                               ") text(" + std::string(300, 'a') + ") text(" + std::string(70000, 'b') +
                               ") text() pong() close(bye,1000) ";
  for (std::size_t step : {0, 1, 3, 13, 4096}) {
    SCOPED_TRACE(step);
    auto read = readAll(stream, step);
    EXPECT_EQ(summary(read.frames), expected);
    EXPECT_EQ(read.left, 0u);
  }
}

TEST(WebSocketFrames, AnIncompleteHeaderWaitsForTheRestAndAPayloadIsTakenAsItComes) {
  WebSocketReader reader(1 << 20);
  std::vector<Frame> frames;
  const std::string whole = text(std::string(200, 'x'));
  EXPECT_EQ(reader.read(whole.substr(0, 1), frames), 0u);
  // The header is there: the payload's first bytes are taken at once.
  EXPECT_EQ(reader.read(whole.substr(0, 10), frames), 10u);
  EXPECT_TRUE(frames.empty());
  EXPECT_EQ(reader.read(whole.substr(10), frames), whole.size() - 10);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].data, std::string(200, 'x'));
}

TEST(WebSocketFrames, EachFaultEndsReadingWithItsCloseCode) {
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"a masked frame", std::string("\x81\x81\x00\x00\x00\x00", 6) + "a", 1002},
      {"a reserved bit", frame(0xC1, "a"), 1002},
      {"an unknown data opcode", frame(0x83, "a"), 1002},
      {"an unknown control opcode", frame(0x8B, ""), 1002},
      {"a fragmented ping", frame(0x09, ""), 1002},
      {"a control frame over 125 bytes", frame(0x89, std::string(126, 'p')), 1002},
      {"a continuation with no message", frame(0x80, "a"), 1002},
      {"a new message inside a fragmented one", frame(0x01, "a") + text("b"), 1002},
      {"a length with its top bit set", std::string("\x81\x7F\x80\x00\x00\x00\x00\x00\x00\x00", 10), 1002},
      {"a close with one byte", frame(0x88, "\x03"), 1002},
      {"a close with a code that may not be sent", frame(0x88, std::string("\x03\xED", 2)), 1002},
      {"a close reason that is not UTF-8", frame(0x88, std::string("\x03\xE8\xFF", 3)), 1007},
      {"text that is not UTF-8", text("[\"\xFF\xFE\"]"), 1007},
      {"text cut short inside a character", text("caf\xC3"), 1007},
      {"a message over the limit", text(std::string(101, 'x')), 1009},
      {"fragments over the limit together", frame(0x01, std::string(60, 'x')) + frame(0x80, std::string(60, 'x')), 1009},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A good message first, so that it is clear what came before the fault is kept.
    auto read = readAll(text("ok") + c.bytes + text("after"), 0, 100);
    ASSERT_EQ(read.frames.size(), 2u) << summary(read.frames);
    EXPECT_EQ(read.frames[0].data, "ok");
    EXPECT_EQ(read.frames[1].kind, FrameKind::fault);
    EXPECT_EQ(read.frames[1].code, c.code);
  }
}

TEST(WebSocketFrames, AHugeMessageIsRefusedFromItsHeaderAlone) {
  WebSocketReader reader(4 << 20);
  std::vector<Frame> frames;
  // The header of 64 MiB with no payload after it yet.
  std::string header = frame(0x81, "", 8);
  header[6] = 0x04;
  reader.read(header, frames);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].code, 1009);
  // A message of exactly the limit is read.
  auto read = readAll(text(std::string(4 << 20, 'x')), 65536, 4 << 20);
  ASSERT_EQ(read.frames.size(), 1u);
  EXPECT_EQ(read.frames[0].kind, FrameKind::text);
}

TEST(WebSocketFrames, TheClientsFramesAreMaskedWithTheLengthInTheShortestForm) {
  for (std::size_t n : {0u, 125u, 126u, 65535u, 65536u}) {
    SCOPED_TRACE(n);
    std::string payload(n, 'q');
    const std::string made = WebSocketFrame::masked(WebSocketFrame::text, payload, 0x01020384);
    const std::size_t header = n < 126 ? 2 : n < 65536 ? 4 : 10;
    ASSERT_EQ(made.size(), header + 4 + n);
    EXPECT_EQ(static_cast<unsigned char>(made[0]), 0x81);
    EXPECT_EQ(static_cast<unsigned char>(made[1]) & 0x80, 0x80);
    EXPECT_EQ(static_cast<unsigned char>(made[1]) & 0x7F, n < 126 ? n : n < 65536 ? 126 : 127);
    // Unmasked, the server reads it as the reader here reads an unmasked frame.
    std::string plain = made.substr(0, header);
    plain[1] = static_cast<char>(plain[1] & 0x7F);
    const std::string key = made.substr(header, 4);
    for (std::size_t i = 0; i < n; ++i) plain.push_back(static_cast<char>(made[header + 4 + i] ^ key[i % 4]));
    auto read = readAll(plain, 0, 1 << 20);
    ASSERT_EQ(read.frames.size(), 1u);
    EXPECT_EQ(read.frames[0].data, payload);
  }
}

TEST(WebSocketFrames, TheAcceptValueIsTheStandardsExample) {
  EXPECT_EQ(WebSocketFrame::acceptFor("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

}  // namespace
}  // namespace Tandry
