#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Tandry::Coding {

// Where a reader is inside a document: the keys and array positions from the top down, written
// as "user.roles[2]". Readers push on the way in; PathScope pops on the way out, also when a
// failure unwinds.
class CodingPath {
 public:
  void pushKey(std::string key) { segments_.push_back(std::move(key)); }
  void pushIndex(std::size_t index) { segments_.push_back("[" + std::to_string(index) + "]"); }
  void pop() { segments_.pop_back(); }
  bool empty() const { return segments_.empty(); }
  std::string text() const;

 private:
  std::vector<std::string> segments_;
};

class PathScope {
 public:
  PathScope(CodingPath& path, std::string key) : path_(path) { path_.pushKey(std::move(key)); }
  PathScope(CodingPath& path, std::size_t index) : path_(path) { path_.pushIndex(index); }
  ~PathScope() { path_.pop(); }
  PathScope(const PathScope&) = delete;
  PathScope& operator=(const PathScope&) = delete;

 private:
  CodingPath& path_;
};

}  // namespace Tandry::Coding
