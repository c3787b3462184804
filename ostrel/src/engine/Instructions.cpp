/*
 * Builds one text from up to two parts, the session's own instructions first and the folder's file
 * after them. Each part is trimmed, and a blank one is left out.
 */
#include "engine/Instructions.hpp"

#include "engine/Texts.hpp"
#include "util/Json.hpp"
#include "util/Text.hpp"

#include <fstream>
#include <sstream>

namespace ostrel::engine {

namespace {
constexpr std::size_t agentsLimit = 32768;
}

std::optional<std::string> instructions(const std::optional<std::string>& session, const std::filesystem::path& folder,
                                        const event::Emit& emit) {
  std::vector<std::string> parts;
  if (session) {
    std::string trimmed = util::trim(*session);
    if (!trimmed.empty()) parts.push_back(std::move(trimmed));
  }
  std::ifstream file(folder / "AGENTS.md", std::ios::binary);
  if (file) {
    std::ostringstream content;
    content << file.rdbuf();
    std::string text = content.str();
    // A file that is not valid UTF-8 adds nothing, and the cut below relies on this check.
    if (!file.bad() && util::validUtf8(text)) {
      std::string trimmed = util::trim(text);
      if (!trimmed.empty()) {
        if (trimmed.size() > agentsLimit) {
          if (emit)
            emit(event::Event::notice("The folder's AGENTS.md is " + std::to_string(trimmed.size()) +
                                      " bytes; the agent is given its first " + std::to_string(agentsLimit) + "."));
          // Steps back over continuation bytes so that no character is split. If a three-byte
          // character starts at 32767, byte 32768 is a continuation, so the cut moves to 32767 and
          // drops the whole character.
          std::size_t cut = agentsLimit;
          while (cut > 0 && (static_cast<unsigned char>(trimmed[cut]) & 0xC0) == 0x80) --cut;
          trimmed.resize(cut);
        }
        parts.push_back(std::string(texts::agentsHeading) + "\n\n" + trimmed);
      }
    }
  }
  // No value, rather than an empty text, when neither part has content.
  if (parts.empty()) return std::nullopt;
  std::string out = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) out += "\n\n" + parts[i];
  return out;
}

}  // namespace ostrel::engine
