/*
 * Filters a list of name and value pairs into a new list, judging each pair by its name alone and
 * keeping the survivors in their order. The shell policy asks two predicates that match
 * differently, a loose search for secret-looking words and an exact list of socket names. The
 * agent policy has its own exact list and adds PATH last.
 */
#include "process/Environment.hpp"

namespace ostrel::process {

// Upper-cases a copy and looks for the words anywhere in it, so github_token is held back by
// TOKEN, and KEYBOARD_LAYOUT too, by KEY.
bool secretName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const char* word : {"KEY", "SECRET", "TOKEN", "PASSWORD", "PASSWD", "CREDENTIAL"})
    if (upper.find(word) != std::string::npos) return true;
  return false;
}

// Compares whole names and minds case, unlike secretName: DISPLAY matches, display and DISPLAY_2
// do not.
bool socketName(std::string_view name) {
  for (const char* n : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS", "SSH_AUTH_SOCK", "SSH_AGENT_PID",
                        "GPG_AGENT_INFO", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY", "DOCKER_HOST",
                        "XDG_RUNTIME_DIR", "PULSE_SERVER", "PIPEWIRE_REMOTE", "ATSPI_BUS_ADDRESS"})
    if (name == n) return true;
  return false;
}

util::Env shellEnvironment(const util::Env& env, bool sandboxed) {
  util::Env out;
  for (const auto& pair : env) {
    if (secretName(pair.first)) continue;
    if (sandboxed && socketName(pair.first)) continue;
    out.push_back(pair);
  }
  return out;
}

util::Env agentEnvironment(const util::Env& env, const std::string& path) {
  static const char* const dropped[] = {"PATH",
                                        "ANTHROPIC_API_KEY",
                                        "ANTHROPIC_AUTH_TOKEN",
                                        "OPENAI_API_KEY",
                                        "CODEX_API_KEY",
                                        "CLAUDECODE",
                                        "CLAUDE_CODE_ENTRYPOINT",
                                        "CLAUDE_CODE_SESSION_ID",
                                        "CLAUDE_CODE_SSE_PORT",
                                        "CLAUDE_CODE_MESSAGING_SOCKET",
                                        "CLAUDE_CODE_MESSAGING_TOKEN",
                                        "CLAUDE_CODE_CHILD_SESSION",
                                        "CLAUDE_CODE_SESSION_ATTENDED",
                                        "CLAUDE_CODE_EXECPATH",
                                        "CLAUDE_PID",
                                        "CLAUDE_EFFORT"};
  util::Env out;
  for (const auto& pair : env) {
    bool drop = false;
    for (const char* name : dropped) drop = drop || pair.first == name;
    if (!drop) out.push_back(pair);
  }
  // PATH is on the dropped list so that this entry is the only one, even when the incoming list
  // had its own.
  out.emplace_back("PATH", path);
  return out;
}

}  // namespace ostrel::process
