#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Tandry::Testing {

// The scripted HTTPS backend (tests/backend/tandry_backend.py), started for one test on
// 127.0.0.1 with a certificate authority of its own in a private temporary folder.
class TestBackend {
 public:
  // names: the certificate's subject names (default localhost and 127.0.0.1).
  explicit TestBackend(const std::vector<std::string>& names = {});
  ~TestBackend();
  TestBackend(const TestBackend&) = delete;
  TestBackend& operator=(const TestBackend&) = delete;

  // Empty when it started; otherwise why not (for GTEST_SKIP).
  const std::string& problem() const { return problem_; }
  int port() const { return port_; }
  std::string base() const { return "https://localhost:" + std::to_string(port_); }
  std::string caFile() const { return folder_ + "/ca.pem"; }

  nlohmann::json command(const nlohmann::json& command);
  void answer(const nlohmann::json& answers) { command({{"cmd", "answer"}, {"answers", answers}}); }
  nlohmann::json requests() { return command({{"cmd", "requests"}})["requests"]; }
  // Header value of a recorded request, compared without regard to case; empty when absent.
  static std::string header(const nlohmann::json& request, const std::string& name);
  static std::string body(const nlohmann::json& request);

 private:
  std::string folder_;
  std::string problem_;
  pid_t child_ = -1;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
  int port_ = 0;
};

}  // namespace Tandry::Testing
