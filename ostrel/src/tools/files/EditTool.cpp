/*
 * Replaces text in one file by building the changed content in memory and writing the file whole.
 * The arguments are checked first, then the path, then the content, and a failure before
 * writeWhole leaves the file untouched. Matches are counted in a pass of their own, because the
 * count decides between refusing and replacing.
 */
#include "tools/files/FileIo.hpp"
#include "tools/files/FileTools.hpp"
#include "tools/files/Arguments.hpp"
#include "tools/Texts.hpp"
#include "util/Json.hpp"

namespace ostrel::files {

namespace msg = ::ostrel::tools::text;

using event::ToolOutput;

ToolOutput edit(const fs::path& folder, const nlohmann::json& args, const std::vector<fs::path>& hidden) {
  auto given = text(args, {"path", "file_path", "file", "filename"});
  if (!given) return ToolOutput::failure(std::string(msg::editNeedsPath));
  auto oldText = text(args, {"old", "old_string", "old_str"});
  if (!oldText) return ToolOutput::failure(std::string(msg::editNeedsOld));
  auto newText = text(args, {"new", "new_string", "new_str", "replace"});
  if (!newText) return ToolOutput::failure(std::string(msg::editNeedsNew));
  auto resolved = resolve(folder, *given, hidden);
  if (!resolved) return ToolOutput::failure(resolved.error());
  if (keptFromWrites(folder, *resolved)) return ToolOutput::failure(msg::fill(msg::gitsOwn, {*given}));
  if (*oldText == *newText) return ToolOutput::failure(std::string(msg::sameTexts));

  auto fd = openPlainForReading(folder, *resolved);
  std::expected<std::string, std::error_code> content = fd ? readAll(fd->get()) : std::unexpected(fd.error());
  if (!content || !util::validUtf8(*content)) return ToolOutput::failure(msg::fill(msg::notTextFile, {*given}));
  // Has to come before the searches: find matches an empty text where it starts, and a step of 0
  // would keep the loop there forever.
  if (oldText->empty()) return ToolOutput::failure(std::string(msg::oldEmpty));

  std::size_t count = 0;
  // Resumes after each match, so matches do not overlap: "aa" is found once in "aaa" and twice in
  // "aaaa".
  for (std::size_t at = content->find(*oldText); at != std::string::npos;
       at = content->find(*oldText, at + oldText->size()))
    ++count;
  bool all = flag(args, "all", "replace_all");
  if (count == 0) return ToolOutput::failure(msg::fill(msg::oldMissing, {*given}));
  if (count > 1 && !all) return ToolOutput::failure(msg::fill(msg::oldAmbiguous, {*given, std::to_string(count)}));

  // From here on there is either a single match or all is set, so the loop below may replace each
  // match it finds.
  std::string changed;
  changed.reserve(content->size() + count * newText->size());
  std::size_t from = 0;
  for (std::size_t at = content->find(*oldText); at != std::string::npos;
       at = content->find(*oldText, at + oldText->size())) {
    // With "a-b-c", old "-" and new "+", the passes append "a+" and "b+", and the append after the
    // loop adds "c".
    changed.append(*content, from, at - from);
    changed += *newText;
    from = at + oldText->size();
  }
  changed.append(*content, from, std::string::npos);

  if (auto written = writeWhole(folder, *resolved, changed); !written)
    return ToolOutput::failure(msg::fill(msg::couldNotWrite, {*given, errorText(written.error())}));
  std::size_t replacements = all ? count : 1;
  return ToolOutput::ok(
      msg::fill(msg::edited, {shown(folder, *resolved), std::to_string(replacements), all && count >= 2 ? "s" : ""}));
}

}  // namespace ostrel::files
