/*
 * Takes a file through three stages, parsing, a round trip through the named record and encoding,
 * and stops at the first that fails. Failures of the content go to standard output with status 1,
 * while wrong words, an unreadable file or an unknown record name go to standard error with status
 * 2.
 */
#include "Command.hpp"

#include "Tandry/AuthAPI/RecordCatalogue.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

// Reads a file as one auth record and prints the record as it writes it again, or the reader's
// error exactly.
int decodeCommand(const Arguments& arguments) {
  if (arguments.size() != 2) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  const auto& name = arguments[0];
  std::ifstream file(arguments[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "tandry-probe: cannot read %s\n", arguments[1].c_str());
    return 2;
  }
  std::ostringstream text;
  text << file.rdbuf();
  auto json = Tandry::TandryJSON::parse(text.str());
  if (!json) {
    std::printf("%s\n", json.error().message.c_str());
    return 1;
  }
  auto decoded = Tandry::AuthAPI::RecordCatalogue::roundTrip(name, *json);
  // The result has two layers: the outer is empty when the name matches no record, the inner holds
  // the record's JSON or the reader's error.
  if (!decoded) {
    std::fprintf(stderr, "tandry-probe: %s is no auth record\n", name.c_str());
    return 2;
  }
  if (!*decoded) {
    std::printf("%s\n", decoded->error().what());
    return 1;
  }
  auto written = Tandry::TandryJSON::encode(**decoded);
  if (!written) {
    std::printf("%s\n", written.error().message.c_str());
    return 1;
  }
  std::printf("%s\n", written->c_str());
  return 0;
}
