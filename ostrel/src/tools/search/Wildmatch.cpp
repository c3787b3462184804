#include "tools/search/Wildmatch.hpp"

#include <cctype>
#include <string>

namespace ostrel::search {
namespace {

enum class Result { match, noMatch, abortAll };

bool classNamed(std::string_view name, unsigned char c) {
  if (name == "alnum") return std::isalnum(c);
  if (name == "alpha") return std::isalpha(c);
  if (name == "blank") return c == ' ' || c == '\t';
  if (name == "cntrl") return std::iscntrl(c);
  if (name == "digit") return std::isdigit(c);
  if (name == "graph") return std::isgraph(c);
  if (name == "lower") return std::islower(c);
  if (name == "print") return std::isprint(c);
  if (name == "punct") return std::ispunct(c);
  if (name == "space") return std::isspace(c);
  if (name == "upper") return std::isupper(c);
  if (name == "xdigit") return std::isxdigit(c);
  return false;
}

// Matches the class starting after "[" at p[i]; sets i past the closing "]". Returns whether c is
// in it (1 or 0), or -1 for a class without its closing bracket (then "[" is an ordinary character).
int matchClass(std::string_view p, std::size_t& i, unsigned char c) {
  std::size_t j = i;
  bool negate = false;
  if (j < p.size() && (p[j] == '!' || p[j] == '^')) {
    negate = true;
    ++j;
  }
  bool matched = false;
  bool first = true;
  while (j < p.size() && (first || p[j] != ']')) {
    first = false;
    unsigned char lo;
    if (p[j] == '[' && j + 1 < p.size() && p[j + 1] == ':') {
      std::size_t end = p.find(":]", j + 2);
      if (end != std::string_view::npos) {
        if (classNamed(p.substr(j + 2, end - j - 2), c)) matched = true;
        j = end + 2;
        continue;
      }
    }
    if (p[j] == '\\' && j + 1 < p.size()) ++j;
    lo = static_cast<unsigned char>(p[j]);
    ++j;
    if (j + 1 < p.size() && p[j] == '-' && p[j + 1] != ']') {
      ++j;
      if (p[j] == '\\' && j + 1 < p.size()) ++j;
      unsigned char hi = static_cast<unsigned char>(p[j]);
      ++j;
      if (lo <= c && c <= hi) matched = true;
    } else if (lo == c) {
      matched = true;
    }
  }
  if (j >= p.size()) return -1;
  i = j + 1;
  return (matched != negate) ? 1 : 0;
}

Result match(std::string_view p, std::size_t pi, std::string_view t, std::size_t ti) {
  while (pi < p.size()) {
    char pc = p[pi];
    if (pc == '*') {
      bool doubleStar = pi + 1 < p.size() && p[pi + 1] == '*';
      if (doubleStar) {
        std::size_t after = pi;
        while (after < p.size() && p[after] == '*') ++after;
        bool startsComponent = pi == 0 || p[pi - 1] == '/';
        if (startsComponent && (after == p.size() || p[after] == '/')) {
          if (after == p.size()) return Result::match;  // "/**" at the end: everything below
          // "**/": zero or more whole components.
          std::size_t rest = after + 1;
          for (std::size_t k = ti;;) {
            Result r = match(p, rest, t, k);
            if (r != Result::noMatch) return r;
            std::size_t slash = t.find('/', k);
            if (slash == std::string_view::npos) return Result::noMatch;
            k = slash + 1;
          }
        }
        pi = after;  // other runs of stars are one star
      } else {
        ++pi;
      }
      if (pi == p.size()) return t.find('/', ti) == std::string_view::npos ? Result::match : Result::noMatch;
      for (std::size_t k = ti; k <= t.size(); ++k) {
        Result r = match(p, pi, t, k);
        if (r != Result::noMatch) return r;
        if (k < t.size() && t[k] == '/') return Result::noMatch;
      }
      return Result::abortAll;
    }
    if (ti >= t.size()) return Result::abortAll;
    unsigned char tc = static_cast<unsigned char>(t[ti]);
    if (pc == '?') {
      if (tc == '/') return Result::noMatch;
      ++pi;
      ++ti;
      continue;
    }
    if (pc == '[') {
      std::size_t j = pi + 1;
      int in = matchClass(p, j, tc);
      if (in >= 0) {
        if (!in || tc == '/') return Result::noMatch;
        pi = j;
        ++ti;
        continue;
      }
      // An unclosed bracket stands for itself.
    }
    if (pc == '\\' && pi + 1 < p.size()) pc = p[++pi];
    if (static_cast<unsigned char>(pc) != tc) return Result::noMatch;
    ++pi;
    ++ti;
  }
  return ti == t.size() ? Result::match : Result::noMatch;
}

}  // namespace

bool wildmatch(std::string_view pattern, std::string_view text) { return match(pattern, 0, text, 0) == Result::match; }

}  // namespace ostrel::search
