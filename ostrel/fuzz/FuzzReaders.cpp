// libFuzzer target over the engine's two readers of outside input: the request reader (lines of
// the line server, the params records and the application's tool answers) and the record reader.
#include "record/Record.hpp"
#include "serve/Params.hpp"
#include "serve/Wire.hpp"
#include "util/Json.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  // Requests, line by line, as the line server reads them.
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    nlohmann::json message;
    if (ostrel::util::validUtf8(line) && ostrel::util::parse(line, message) && message.is_object()) {
      nlohmann::json params = message.contains("params") ? message["params"] : nlohmann::json::object();
      (void)ostrel::serve::readStart(params);
      (void)ostrel::serve::readSessionOptions(params);
      (void)ostrel::serve::readNamed(params);
      (void)ostrel::serve::readMessage(params);
      (void)ostrel::serve::readResume(params);
      if (message.contains("result")) (void)ostrel::serve::Wire::readOutput(message["result"]);
      (void)ostrel::util::compact(message);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  // The same bytes as a session's record file.
  auto folded = ostrel::record::fold(text);
  for (const auto& turn : folded.turns) (void)ostrel::record::turnJson(turn);
  return 0;
}
