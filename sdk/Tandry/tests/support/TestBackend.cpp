/*
 * Starts the scripted backend as a child process, talks to it in lines of JSON and decodes the
 * requests it reports. startScript() connects two pipes to the child's standard input and output;
 * the constructor then waits for a READY line with the port, and command() writes one line and
 * reads one back. The destructor closes the input, waits for the child and removes the folder. A
 * failed start is kept in `problem_` rather than thrown.
 */
#include "support/TestBackend.hpp"

#include "support/RunTask.hpp"
#include "support/ScriptProcess.hpp"

#include <openssl/evp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <strings.h>

extern char** environ;

namespace Tandry::Testing {

#ifndef TANDRY_TEST_DATA
#define TANDRY_TEST_DATA "/tmp/tandry-test-data"
#endif

namespace {

// The clients of these tests keep their debug consoles under the build folder, never in the
// user's data folder; a test that looks at a console sets a folder of its own.
const bool consolesInBuildFolder = [] {
  ::setenv("XDG_DATA_HOME", TANDRY_TEST_DATA, 1);
  return true;
}();

}  // namespace

TestBackend::TestBackend(const std::vector<std::string>& names) {
  // Writing to a child that has exited would otherwise raise SIGPIPE and end the test process;
  // with it ignored, the write just fails. The setting holds for the whole process.
  signal(SIGPIPE, SIG_IGN);
  char folder[] = "/tmp/tandry-backend-XXXXXX";
  if (!mkdtemp(folder)) {
    problem_ = "no temporary folder";
    return;
  }
  folder_ = folder;
  std::vector<std::string> args{"python3", TANDRY_TEST_BACKEND, "--dir", folder_};
  for (const auto& name : names) {
    args.push_back("--name");
    args.push_back(name);
  }
  ScriptProcess process;
  problem_ = startScript(args, process);
  child_ = process.child;
  to_ = process.to;
  from_ = process.from;
  if (!problem_.empty()) return;
  char* line = nullptr;
  size_t size = 0;
  if (getline(&line, &size, from_) > 0 && std::string(line).rfind("READY ", 0) == 0) {
    port_ = std::atoi(line + 6);
  } else {
    problem_ = "the test backend did not start (python3 and openssl are needed)";
  }
  std::free(line);
}

TestBackend::~TestBackend() {
  if (to_) std::fclose(to_);
  if (child_ > 0) {
    int status = 0;
    // Closing its input stops it; a backend that hangs is killed.
    for (int i = 0; i < 200 && waitpid(child_, &status, WNOHANG) == 0; ++i) usleep(10000);
    if (waitpid(child_, &status, WNOHANG) == 0) {
      kill(child_, SIGKILL);
      waitpid(child_, &status, 0);
    }
  }
  if (from_) std::fclose(from_);
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

nlohmann::json TestBackend::command(const nlohmann::json& command) {
  if (!to_ || !from_) throw std::runtime_error("the test backend is not running");
  std::string line = command.dump() + "\n";
  std::fputs(line.c_str(), to_);
  std::fflush(to_);
  char* reply = nullptr;
  size_t size = 0;
  ssize_t got = getline(&reply, &size, from_);
  std::string text = got > 0 ? std::string(reply, static_cast<size_t>(got)) : "";
  std::free(reply);
  // getline gives nothing at end of output, so a stopped backend throws here instead of reaching
  // the JSON parser.
  if (text.empty()) throw std::runtime_error("the test backend stopped");
  return nlohmann::json::parse(text);
}

// Compares names without regard to case and gives the first match; a missing header and one with
// an empty value both give an empty string.
std::string TestBackend::header(const nlohmann::json& request, const std::string& name) {
  for (const auto& pair : request["headers"])
    if (strcasecmp(pair[0].get<std::string>().c_str(), name.c_str()) == 0) return pair[1].get<std::string>();
  return "";
}

// Decodes Base64 and trims the zero bytes that EVP_DecodeBlock counts for padding. For "aGk=" it
// returns 3, the one "=" makes the padding 1, and the two bytes "hi" remain. Input it rejects
// gives an empty string.
std::string TestBackend::body(const nlohmann::json& request) {
  const auto& text = request["body_b64"].get_ref<const std::string&>();
  std::string out(text.size() / 4 * 3 + 3, '\0');
  int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                               reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (length < 0) return "";
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  out.resize(static_cast<std::size_t>(length) - padding);
  return out;
}

std::string startScript(const std::vector<std::string>& args, ScriptProcess& process) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return "no pipes";
  // posix_spawnp takes non-const char pointers, so argv points into these copies, which must stay
  // unchanged until the call.
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // The child must not keep the parent's ends: with its own copy of in[1] open, it would never see
  // end of input when the parent closes `to`.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  int failed = posix_spawnp(&process.child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent likewise drops the child's ends, or reading `from` would not end when the child
  // exits.
  close(in[0]);
  close(out[1]);
  if (failed != 0) {
    close(in[1]);
    close(out[0]);
    // With -1 the destructors' `child_ > 0` checks skip the wait and the kill.
    process.child = -1;
    return args[0] + " cannot be started";
  }
  process.to = fdopen(in[1], "w");
  process.from = fdopen(out[0], "r");
  return {};
}

// The test support's one compiled unit holds the spawning of test tasks too (see RunTask.hpp).
void startTask(boost::asio::io_context& context, std::move_only_function<Runtime::Task<void>()> work,
               std::move_only_function<void(std::exception_ptr)> done) {
  boost::asio::co_spawn(context, std::move(work), std::move(done));
}

}  // namespace Tandry::Testing
