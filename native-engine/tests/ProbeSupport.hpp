#pragma once
// Reading files back with the peer tools ffprobe and mediainfo.
#include <map>
#include <sstream>
#include <string>

#include "TestSupport.hpp"

namespace cvprobe {

// The first audio stream's fields as ffprobe prints them (key=value), plus format fields
// prefixed with "format.".
inline std::map<std::string, std::string> ffprobe(const std::string& file) {
  std::map<std::string, std::string> out;
  const std::string text = cvtest::run(
      "ffprobe -v error -select_streams a:0 -show_entries "
      "stream=codec_name,sample_rate,channels,channel_layout,duration_ts,duration,bit_rate:format=format_name,"
      "duration,bit_rate -of default=nw=1 '" +
      file + "' 2>/dev/null");
  std::istringstream in(text);
  std::string line;
  bool inFormat = false;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    if (key == "format_name") inFormat = true;
    if (inFormat || out.count(key)) key = "format." + key;
    out[key] = line.substr(eq + 1);
  }
  return out;
}

}  // namespace cvprobe
