#pragma once
// The rules of one ignore file (.gitignore, .ignore, info/exclude, the global file), read as git
// reads them. Paths are matched relative to the folder the rules belong to.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::search {

class IgnoreFile {
 public:
  // Parses the text of an ignore file.
  static IgnoreFile parse(std::string_view text);
  // Reads and parses a file; an unreadable file has no rules.
  static IgnoreFile read(int dirFd, const char* name);
  static IgnoreFile readPath(const std::string& path);

  // The decision of the last rule that matches: true = ignored, false = kept again by a "!"
  // rule, nullopt = no rule speaks. relative has "/" separators and no leading slash.
  std::optional<bool> decide(std::string_view relative, bool isFolder) const;

  bool empty() const { return rules_.empty(); }

 private:
  enum class Kind { literal, suffix, wild };
  struct Rule {
    std::string pattern;  // without "!", leading "/" and trailing "/"
    Kind kind = Kind::wild;
    bool negated = false;
    bool folderOnly = false;
    bool anchored = false;  // matched against the whole relative path, else against the name
  };
  std::vector<Rule> rules_;
};

}  // namespace ostrel::search
