// The rich-text reader of research notes: a small walk over the control words that keeps the
// text of the document's groups and leaves out its tables of fonts, colours and styles, its
// pictures and every "\*" destination.
#include "NoteReaders.hpp"

#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <optional>
#include <cctype>
#include <climits>
#include <string>
#include <vector>

namespace Corvane::NoteReaders {

namespace {

// Groups whose content is no text of the document.
bool skipped(std::string_view word) {
  // Names are compared whole and with their case: "header" matches, "headery" (a distance) does
  // not.
  static constexpr std::array<std::string_view, 24> destinations{"fonttbl",
                                                                 "colortbl",
                                                                 "stylesheet",
                                                                 "info",
                                                                 "pict",
                                                                 "object",
                                                                 "header",
                                                                 "footer",
                                                                 "headerl",
                                                                 "headerr",
                                                                 "footerl",
                                                                 "footerr",
                                                                 "fldinst",
                                                                 "themedata",
                                                                 "colorschememapping",
                                                                 "datastore",
                                                                 "latentstyles",
                                                                 "listtable",
                                                                 "listoverridetable",
                                                                 "rsidtbl",
                                                                 "generator",
                                                                 "xmlnstbl",
                                                                 "filetbl",
                                                                 "revtbl"};
  for (const auto& each : destinations)
    if (each == word) return true;
  return false;
}

// One pass over the bytes. Plain bytes gather in pending_ and are decoded together by flush();
// characters named by control words go straight to out_. Good for one run(), as the position and
// the output are not reset.
class Walk {
 public:
  // Keeps a view, so the bytes must outlive the walk.
  explicit Walk(std::string_view bytes) : in_(bytes) {}

  QString run() {
    while (at_ < in_.size()) {
      const char c = in_[at_++];
      if (c == '{') {
        // The group starts with a copy of the outer state, so a group inside a skipped one is
        // skipped too.
        groups_.push_back(state_);
      } else if (c == '}') {
        // Restores what held before the group, which ends a skip begun inside it. A brace that
        // closes nothing is ignored.
        if (!groups_.empty()) {
          state_ = groups_.back();
          groups_.pop_back();
        }
      } else if (c == '\\') {
        control();
      } else if (c != '\r' && c != '\n') {
        byte(static_cast<unsigned char>(c));
      }
    }
    // Text after the last control word is still undecoded here.
    flush();
    return out_;
  }

 private:
  struct State {
    bool skip = false;
    int fallback = 1;  // characters that stand for a \u character in readers without Unicode
  };

  // Reads what follows a backslash: a word of letters with an optional number, or a single symbol.
  // A backslash that ends the input is ignored.
  void control() {
    if (at_ >= in_.size()) return;
    const char c = in_[at_];
    if (std::isalpha(static_cast<unsigned char>(c))) {
      const std::size_t start = at_;
      while (at_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[at_]))) ++at_;
      const std::string_view word = in_.substr(start, at_ - start);
      std::optional<long> parameter;
      const std::size_t digits = at_;
      if (at_ < in_.size() && in_[at_] == '-') ++at_;
      while (at_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[at_])) && at_ - digits < 10) ++at_;
      if (at_ > digits && std::isdigit(static_cast<unsigned char>(in_[at_ - 1])))
        parameter = std::stol(std::string(in_.substr(digits, at_ - digits)));
      else
        at_ = digits;
      // One space after a word only ends it and is no text: "\b open" gives "open". A second space
      // would be kept.
      if (at_ < in_.size() && in_[at_] == ' ') ++at_;
      onWord(word, parameter);
      return;
    }
    ++at_;
    switch (c) {
      case '\'': {
        if (at_ + 2 > in_.size()) return;
        const std::string hex(in_.substr(at_, 2));
        at_ += 2;
        char* end = nullptr;
        const long value = std::strtol(hex.c_str(), &end, 16);
        // "\'e9" gives byte 0xE9, an "é" in windows-1252. If either character is no hex digit, as
        // in "\'e?", both are passed over and nothing is added.
        if (end == hex.c_str() + 2) byte(static_cast<unsigned char>(value));
        return;
      }
      case '*':
        // Lasts until the group closes and its outer state returns.
        state_.skip = true;
        return;
      case '~':
        character(0x00A0);
        return;
      case '_':
        character(0x2011);
        return;
      // An optional hyphen marks where a word may break, so it leaves no text.
      case '-':
        return;
      // A backslash at the end of a line counts as a paragraph break, unlike a bare line end,
      // which run() drops.
      case '\r':
      case '\n':
        character(u'\n');
        return;
      default:
        byte(static_cast<unsigned char>(c));  // \\ \{ \} and any other symbol stand for themselves
    }
  }

  void onWord(std::string_view word, std::optional<long> parameter) {
    if (skipped(word)) {
      state_.skip = true;
      return;
    }
    if (word == "ansicpg" && parameter) {
      // Bytes gathered so far belong to the old code page and must be decoded before it changes.
      flush();
      codepage_ = *parameter == 65001 ? std::string("UTF-8") : "windows-" + std::to_string(*parameter);
    } else if (word == "uc" && parameter) {
      // The clamp keeps a wild number from swallowing the text that follows.
      state_.fallback = int(std::clamp<long>(*parameter, 0, 8));
    } else if (word == "u" && parameter) {
      long value = *parameter;
      // The number is a signed 16-bit value: -10179 stands for 55357 (0xD83D). A character beyond
      // 16 bits comes as two such words, whose halves join in out_.
      if (value < 0) value += 65536;
      if (value >= 0 && value <= 0xFFFF) character(char16_t(value));
      pass_ = state_.fallback;
    } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
      character(u'\n');
    } else if (word == "tab" || word == "cell") {
      // Cells are set apart by tabs and rows end with a line feed, so a table stays readable as
      // text.
      character(u'\t');
    } else if (word == "row") {
      character(u'\n');
    } else if (word == "emdash") {
      character(0x2014);
    } else if (word == "endash") {
      character(0x2013);
    } else if (word == "lquote") {
      character(0x2018);
    } else if (word == "rquote") {
      character(0x2019);
    } else if (word == "ldblquote") {
      character(0x201C);
    } else if (word == "rdblquote") {
      character(0x201D);
    } else if (word == "bullet") {
      character(0x2022);
    }
  }

  void byte(unsigned char value) {
    if (state_.skip) return;
    if (pass_ > 0) {
      --pass_;
      return;
    }
    // Held back rather than decoded singly, as a character of a double-byte code page takes two
    // bytes.
    pending_.push_back(char(value));
  }

  void character(char16_t value) {
    if (state_.skip) return;
    // The bytes before this character must reach out_ first, or "open\par" would put the line feed
    // before the word.
    flush();
    out_ += QChar(value);
  }

  void flush() {
    if (pending_.empty()) return;
    // ICU takes a 32-bit length.
    if (pending_.size() <= std::size_t(INT32_MAX)) {
      const icu::UnicodeString text(pending_.data(), int32_t(pending_.size()), codepage_.c_str());
      // A code page ICU can't convert leaves the string bogus, and that run of bytes adds nothing.
      if (!text.isBogus()) out_ += QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
    }
    pending_.clear();
  }

  std::string_view in_;
  std::size_t at_ = 0;
  State state_;
  std::vector<State> groups_;
  std::string pending_;
  // Used until the document names its own with "\ansicpg".
  std::string codepage_ = "windows-1252";
  int pass_ = 0;
  QString out_;
};

}  // namespace

QString rtf(std::string_view bytes) {
  // Anything before the opening brace, even a space, makes this no RTF; the empty text then counts
  // as a failed read.
  if (!bytes.starts_with("{\\rtf")) return {};
  return Walk(bytes).run();
}

}  // namespace Corvane::NoteReaders
