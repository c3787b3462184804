/*
 * Runs real commands through shell::run and compares the text and flags that come back, first
 * without a sandbox and then inside bubblewrap. The PlainShell fixture covers status lines,
 * environment filtering, time limits, stopping and shortening. The Sandboxed fixture plants marked
 * secrets in scratch folders, builds a session policy over them and checks from both sides of the
 * sandbox what a command can write, read and connect to. Both fixtures hold the policy,
 * environment and stop flag as members that run() reads at call time, so a test changes them first
 * and then runs its command. Sandboxed tests skip themselves where the probe does not find a
 * working bubblewrap.
 */
#include "Scratch.hpp"
#include "TreeMaker.hpp"
#include "tools/sandbox/Bubblewrap.hpp"
#include "tools/shell/HeadAndTail.hpp"
#include "tools/shell/ShellTool.hpp"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace ostrel {
namespace {

using nlohmann::json;
using sandbox::Sandbox;
using testing::Scratch;

struct PlainShell : ::testing::Test {
  Scratch work;
  // Initialised from work, so work has to stay declared above it: members are built in declaration
  // order.
  sandbox::Policy policy{work.root(), {}, {}, false};
  util::Env env = {{"PATH", "/usr/bin:/bin"}, {"HOME", "/root"}};
  StopFlag stop = makeStopFlag();
  event::ToolOutput run(json args) { return shell::run(policy, Sandbox::none, env, stop, args); }
};

TEST_F(PlainShell, AnswersStatusAndOutput) {
  // The wanted output is text, then failed, then denied. A nonzero exit counts as failed but not
  // as denied.
  struct Case {
    json args;
    event::ToolOutput want;
  };
  // The command is accepted under "command", "cmd" or "script", and an empty one still runs and
  // exits 0, while no key at all is a failure. Error output is joined with normal output in the
  // order written, and trailing blanks go. In the printf case the bytes a, 0xFF, b, newline and
  // three spaces become a, U+FFFD, b; the wanted literal is split before the b because a hex
  // escape would otherwise swallow it as another digit. The cat case ends at once because its
  // input is empty.
  const Case cases[] = {
      {{{"command", "echo word"}}, {"exit 0\nword", false, false}},
      {{{"cmd", "exit 3"}}, {"exit 3", true, false}},
      {{{"script", "echo oops >&2; echo out"}}, {"exit 0\noops\nout", false, false}},
      {{{"command", ""}}, {"exit 0", false, false}},
      {{{"command", "pwd"}}, {"exit 0\n" + work.root().string(), false, false}},
      {{{"command", "kill -9 $$"}}, {"ended by a signal", true, false}},
      {{{"command", "printf 'a\\377b\\n   '"}},
       {"exit 0\na\xEF\xBF\xBD"
        "b",
        false, false}},
      {{{"command", "cat; echo done"}}, {"exit 0\ndone", false, false}},
      {json::object(), {"shell needs a command", true, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.args), c.want) << c.args.dump();
}

TEST_F(PlainShell, KeepsSecretsAndNothingKeepsRunning) {
  // Names are matched without regard to case and anywhere inside the word: MONKEYS is withheld
  // too, because it contains KEY. VISIBLE shows that other added variables still pass.
  env.insert(env.end(), {{"MY_API_KEY", "k"},
                         {"db_password", "p"},
                         {"MONKEYS", "m"},
                         {"GH_TOKEN", "t"},
                         {"Some_Credentials", "c"},
                         {"PASSWD_X", "x"},
                         {"app_secret", "s"},
                         {"VISIBLE", "v"}});
  auto shown = run(json{{"command", "env | sort"}});
  EXPECT_EQ(shown.text, "exit 0\nHOME=/root\nPATH=/usr/bin:/bin\nPWD=" + work.root().string() + "\nVISIBLE=v");

  auto start = std::chrono::steady_clock::now();
  // The sleep inherits the shell's output, so waiting for that output to close would take 30
  // seconds. The answer has to come when the shell itself ends, hence the 5 second bound below.
  auto quick = run(json{{"command", "sleep 30 & echo $! > pid; echo started"}});
  EXPECT_EQ(quick.text, "exit 0\nstarted");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  std::string background = work.read("pid");
  // Drops the newline that echo wrote, which would otherwise end up inside the /proc path.
  background.pop_back();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Gone, or a zombie waiting for a parent that reaps it.
  std::ifstream stat("/proc/" + background + "/stat");
  std::string pid, name, state;
  // The first three fields of the stat file are process id, name in parentheses and state.
  // Splitting at blanks works here because the name "(sleep)" contains none.
  stat >> pid >> name >> state;
  EXPECT_TRUE(!stat || state == "Z") << "the background sleep still runs: " << state;
}

TEST_F(PlainShell, TimeLimitsAndStop) {
  auto start = std::chrono::steady_clock::now();
  // A timeout of 0 is raised to 1 second rather than meaning no limit or an instant end. The lower
  // bound of 950 ms proves that the command really got its second, with a little room for timer
  // error.
  EXPECT_EQ(run(json{{"command", "sleep 100"}, {"timeout", 0}}),
            (event::ToolOutput{"ended after 1 seconds without finishing", true, false}));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(950));
  EXPECT_LT(took, std::chrono::seconds(3));

  // Long enough for the shell to start and print on a loaded machine.
  std::thread stopper([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // Sets the same flag that run() handed to the shell, so the running command is ended from
    // another thread.
    stop->store(true);
  });
  start = std::chrono::steady_clock::now();
  // The timeout is given as text here, and the call must still accept it. Ending by the stop flag
  // keeps what was printed so far, under the line that says why it ended. The flag is set about 1
  // second in, so a finish within 3 seconds cannot be the time limit.
  EXPECT_EQ(run(json{{"command", "echo before; sleep 100"}, {"timeout", "30"}}),
            (event::ToolOutput{"stopped with the turn\nbefore", true, false}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // Reached even when a check above fails, because those are EXPECTs. Leaving the scope with the
  // thread unjoined would terminate the whole test program.
  stopper.join();
}

TEST_F(PlainShell, LongOutputKeepsHeadAndTail) {
  auto out = run(json{{"command", "head -c 100000 /dev/zero | tr '\\0' x"}});
  // Of 100000 characters the first and last 15000 stay, so 100000 - 30000 = 70000 are reported as
  // left out. The status line comes on top of that limit.
  std::string want =
      "exit 0\n" + std::string(15000, 'x') + "\n… (70000 characters left out) …\n" + std::string(15000, 'x');
  EXPECT_EQ(out.text, want);
  // The limit counts characters, not bytes: five é take ten bytes, a limit of 4 keeps two at each
  // end and one is left out. Text exactly at the limit, as in the next check, comes back
  // unchanged.
  EXPECT_EQ(util::head_and_tail("ééééé", 4), "éé\n… (1 characters left out) …\néé");
  EXPECT_EQ(util::head_and_tail("éé", 2), "éé");
}

// The sandboxed shell, for real: bwrap runs here, or the tests say why they cannot.
struct Sandboxed : ::testing::Test {
  // Outside /tmp, which the sandbox replaces with its own.
  Scratch work{"/var/tmp"}, home{"/var/tmp"}, data{"/var/tmp"};
  sandbox::Policy policy;
  util::Env env;
  StopFlag stop = makeStopFlag();

  // The files are planted before forSession builds the policy, and HOME points at the scratch
  // home, so it is that folder's secret places the policy covers. A skip leaves SetUp early and
  // the test body does not run, so the empty policy is never used.
  void SetUp() override {
    if (sandbox::probe() != Sandbox::bubblewrap)
      GTEST_SKIP() << "bubblewrap cannot run on this machine (no user namespaces?): the engine reports "
                      "\"sandboxed\": false and asks before every command";
    home.write(".ssh/id_ed25519", "S3CR3T-1");
    home.write(".git-credentials", "S3CR3T-2");
    home.write(".local/share/keyrings/login.keyring", "S3CR3T-3");
    data.write("sessions/s.jsonl", "S3CR3T-4");
    env = {{"PATH", "/usr/bin:/bin"}, {"HOME", home.root().string()}};
    policy = sandbox::Policy::forSession(work.root(), env, data.root(), false);
  }
  // Reads policy and env afresh at each call, so a test can replace either one between two
  // commands.
  event::ToolOutput run(const std::string& command) {
    return shell::run(policy, Sandbox::bubblewrap, env, stop, json{{"command", command}, {"timeout", 20}});
  }
};

TEST_F(Sandboxed, WritesOnlyTheWorkFolderAndNotGitsOwnFiles) {
  ::system(("git -C '" + work.root().string() + "' init -q").c_str());
  EXPECT_EQ(run("echo made > inside.txt && mkdir -p a/b && echo x > a/b/c && cat inside.txt").text, "exit 0\nmade");
  EXPECT_EQ(work.read("a/b/c"), "x\n");
  struct Case {
    std::string command;
  };
  // The first three write outside the work folder; the other four touch git's own data inside it,
  // including moving the whole folder away to get round a rule on its path.
  const Case denied[] = {
      {"echo x > /etc/ostrel-sandbox-test"},
      {"echo x > " + home.root().string() + "/planted"},
      {"echo x > /var/tmp/ostrel-sandbox-test"},
      {"echo x > .git/hooks/pre-commit"},
      {"echo '[core] hooksPath = /tmp' >> .git/config"},
      {"mv .git .git-old"},
      {"rm -rf .git/hooks"},
  };
  for (const auto& c : denied) {
    auto out = run(c.command);
    EXPECT_TRUE(out.failed) << c.command << " -> " << out.text;
  }
  // Looks at the host's disk as well, because a failing exit status alone does not prove that
  // nothing was changed. That .git/config still exists shows the mv had no effect.
  EXPECT_FALSE(std::filesystem::exists("/etc/ostrel-sandbox-test"));
  EXPECT_FALSE(std::filesystem::exists(home / "planted"));
  EXPECT_FALSE(std::filesystem::exists(work / ".git/hooks/pre-commit"));
  EXPECT_TRUE(std::filesystem::exists(work / ".git/config"));
  EXPECT_EQ(work.read(".git/config").find("hooksPath"), std::string::npos);
  // Its own /tmp, which it may write and which vanishes with it.
  EXPECT_EQ(run("echo t > /tmp/x && cat /tmp/x").text, "exit 0\nt");
}

TEST_F(Sandboxed, ReadsTheMachineButNotThePersonsSecrets) {
  EXPECT_EQ(run("head -c 4 /etc/passwd").text, "exit 0\nroot");
  std::vector<std::string> hidden = {
      home.root().string() + "/.ssh/id_ed25519", home.root().string() + "/.git-credentials",
      home.root().string() + "/.local/share/keyrings/login.keyring", data.root().string() + "/sessions/s.jsonl"};
  // The other secret places of a Linux home.
  for (const char* place : {".password-store/mail.gpg", ".mozilla/firefox/p/logins.json",
                            ".config/chromium/Default/Cookies", ".config/google-chrome/Default/Login Data",
                            ".pki/nssdb/key4.db", ".gitconfig", ".config/corvane/corvane.conf"}) {
    home.write(place, "S3CR3T-5");
    hidden.push_back(home.root().string() + "/" + place);
  }
  // Built again because more places were planted after SetUp made the first policy.
  policy = sandbox::Policy::forSession(work.root(), env, data.root(), false);
  for (const auto& path : hidden) {
    auto out = run("cat '" + path + "'");
    // Looks for the marker instead of a failing status, so a hidden file may appear as absent or
    // as empty; what counts is that its content does not come out.
    EXPECT_EQ(out.text.find("S3CR3T"), std::string::npos) << path << ": " << out.text;
  }
}

TEST_F(Sandboxed, OwnProcessesAndNoNetwork) {
  auto processes = run("ls /proc | grep -c '^[0-9]'");
  ASSERT_FALSE(processes.failed) << processes.text;
  // The text is like "exit 0\n5", and substr(7) skips the seven characters of the status line to
  // reach the count. A host's own /proc would normally list far more than ten processes.
  EXPECT_LT(std::stoi(processes.text.substr(7)), 10) << processes.text;
  // What a sandboxed command leaves running is killed with it, in the sandbox's own namespace too.
  auto start = std::chrono::steady_clock::now();
  // setsid moves the sleep to a session of its own, out of reach of a signal to the shell's
  // process group, and its output is redirected so it does not hold the pipe open.
  EXPECT_EQ(run("setsid sleep 77.25 >/dev/null 2>&1 & echo hi").text, "exit 0\nhi");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The pattern slee[p] matches "sleep" but not its own spelling, so pgrep does not find the shell
  // that carries this command line. The odd duration sets this sleep apart from others on the
  // machine.
  EXPECT_EQ(testing::capture("pgrep -f 'slee[p] 77.25' 2>/dev/null"), "") << "the background sleep survived";
  // The last line of a Python traceback names the exception, which is why tail keeps just that
  // line and the check looks for "Error".
  auto net = run("python3 -c \"import socket; socket.create_connection(('1.1.1.1', 53), timeout=2)\" 2>&1 | tail -1");
  EXPECT_NE(net.text.find("Error"), std::string::npos) << net.text;
}

}  // namespace
}  // namespace ostrel

#include "bridge/ToolServer.hpp"
#include "FakeHost.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ostrel {
namespace {

// A listening Unix socket on the host; abstract when the name starts with "@".
struct Listener {
  // Stays or becomes -1 when binding or listening fails, and the destructor then closes nothing.
  // The connection check from outside the sandbox brings such a failure to light.
  int fd = -1;
  explicit Listener(const std::string& name) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, name.data(), name.size());
    if (name[0] == '@') a.sun_path[0] = '\0';
    // The length covers exactly the name's bytes. In an abstract address every counted byte
    // belongs to the name, so passing the full structure size would bind a different, zero-padded
    // name.
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    // Nothing ever accepts: the kernel completes a connect as soon as the socket listens and its
    // queue has room, which is enough for the probe.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), length) != 0 || ::listen(fd, 4) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~Listener() {
    if (fd >= 0) ::close(fd);
  }
};

TEST_F(Sandboxed, ReachesNoSocketOfTheSession) {
  Scratch runtime{"/run"}, sshFolder{"/tmp"}, elsewhere{"/var/tmp"}, runtimeElsewhere{"/var/tmp"};
  // The engine's sockets live in a runtime folder outside /tmp and /run this time.
  policy = sandbox::Policy::forSession(work.root(), env, data.root(), false, runtimeElsewhere.root());
  std::filesystem::create_directories("/tmp/.X11-unix");
  // Yields display numbers from 100 to 899, away from the low ones real displays use; process id
  // 1234 gives 1234 % 800 + 100 = 534. The socket lies outside the scratch folders, so the test
  // removes it at the end.
  const std::string x11 = "/tmp/.X11-unix/X" + std::to_string(100 + ::getpid() % 800);
  auto host = std::make_shared<testing::FakeHost>();
  auto toolbox =
      std::make_shared<tools::Toolbox>(policy, Sandbox::bubblewrap, host, stop, std::make_shared<util::Env>(env),
                                       nullptr, nullptr, nullptr, false, std::nullopt);
  auto otherTurn = bridge::ToolServer::startIn("/tmp", toolbox);
  auto otherTurnInRuntime = bridge::ToolServer::startIn(runtime.root(), toolbox);
  auto otherTurnElsewhere = bridge::ToolServer::startIn(runtimeElsewhere.root(), toolbox);
  ASSERT_TRUE(otherTurn && otherTurnInRuntime && otherTurnElsewhere);
  struct Case {
    std::string what, socket;
  };
  const Case cases[] = {
      {"the session bus", (runtime / "bus").string()},
      {"an SSH agent", (sshFolder / "agent.42").string()},
      {"X11", x11},
      {"X11's abstract socket", "@" + x11},
      {"Wayland", (runtime / "wayland-9").string()},
      {"docker", (runtime / "docker.sock").string()},
      {"another turn's tools", (*otherTurn)->socketPath().string()},
      {"another turn's tools in the runtime folder", (*otherTurnInRuntime)->socketPath().string()},
      {"another turn's tools in a runtime folder outside /run", (*otherTurnElsewhere)->socketPath().string()},
      {"a socket outside /tmp and /run", (elsewhere / "app.sock").string()},
      {"an abstract socket", "@ostrel-test-" + std::to_string(::getpid())},
  };
  std::vector<std::unique_ptr<Listener>> listeners;
  // The "another turn" sockets are already served by the ToolServers, so binding them again would
  // fail. Holding pointers keeps each descriptor with one owner while the vector grows.
  for (const auto& c : cases)
    if (!c.what.starts_with("another")) listeners.push_back(std::make_unique<Listener>(c.socket));
  env.push_back({"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (runtime / "bus").string()});
  env.push_back({"SSH_AUTH_SOCK", (sshFolder / "agent.42").string()});
  env.push_back({"DISPLAY", ":9"});
  // Takes the address as an argument and turns a leading @ into the zero byte of an abstract name.
  // It prints "reached" only after connect succeeds.
  const std::string probe =
      "python3 -c \"import socket,sys; p=sys.argv[1]; p='\\0'+p[1:] if p[0]=='@' else p; "
      "s=socket.socket(socket.AF_UNIX); s.settimeout(2); s.connect(p); print('reached')\" ";
  for (const auto& c : cases) {
    // The socket is there for the engine itself ...
    auto outside = shell::run(policy, Sandbox::none, env, stop, json{{"command", probe + "'" + c.socket + "'"}});
    // The control for the check below: without it, a socket nobody listens on would look like one
    // the sandbox blocks.
    ASSERT_EQ(outside.text, "exit 0\nreached") << c.what;
    // ... and not for a sandboxed command.
    auto inside = run(probe + "'" + c.socket + "' 2>&1 | tail -1");
    EXPECT_EQ(inside.text.find("reached"), std::string::npos) << c.what << ": " << inside.text;
  }
  // The variables were added to env above, so empty brackets show that the sandbox drops them
  // rather than that they were never set.
  EXPECT_EQ(run("echo \"[$DBUS_SESSION_BUS_ADDRESS][$SSH_AUTH_SOCK][$DISPLAY]\"").text, "exit 0\n[][][]");
  // The per-turn socket folders are not even there to be seen.
  EXPECT_EQ(run("ls -A '" + runtimeElsewhere.root().string() + "'").text, "exit 0");
  std::filesystem::remove(x11);
}

}  // namespace
}  // namespace ostrel

#include <netinet/in.h>

namespace ostrel {
namespace {

TEST_F(Sandboxed, MakesNoSocketButAPairWithoutNetwork) {
  // Every family a command could reach something with is refused at socket(); pairs still work.
  const std::string families[] = {"AF_UNIX", "AF_INET", "AF_INET6", "AF_NETLINK", "AF_PACKET", "AF_VSOCK"};
  for (const auto& family : families) {
    // Prints the error's name, so that EPERM, a refusal, is told apart from a family the kernel
    // does not know. The command spans several lines because Python's try block cannot be written
    // on one.
    auto out = run("python3 -c \"import socket,errno\ntry:\n socket.socket(socket." + family +
                   ", socket.SOCK_DGRAM if socket." + family +
                   " != socket.AF_PACKET else socket.SOCK_RAW)\n "
                   "print('made')\nexcept OSError as e:\n print(errno.errorcode[e.errno])\"");
    EXPECT_EQ(out.text, "exit 0\nEPERM") << family;
  }
  EXPECT_EQ(
      run("python3 -c \"import socket; a, b = socket.socketpair(); a.send(b'pair'); print(b.recv(4).decode())\"").text,
      "exit 0\npair");
  // With the network open the filter is not there.
  policy.network = true;
  // Just makes the socket and connects to nothing, so it tests the filter apart from what can be
  // reached.
  EXPECT_EQ(run("python3 -c \"import socket; socket.socket(socket.AF_UNIX); print('made')\"").text, "exit 0\nmade");
}

TEST(SandboxProbe, NoWorkingBwrapMeansNoSandbox) {
  // A program that cannot be started and one that starts but exits with failure both count as no
  // sandbox.
  EXPECT_EQ(sandbox::probeWith("/nonexistent/bwrap"), Sandbox::none);
  EXPECT_EQ(sandbox::probeWith("/bin/false"), Sandbox::none);
}

TEST_F(Sandboxed, ReachesTheNetworkOnlyWhenTheSessionAllowsIt) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  // The port is still 0 here, so the kernel picks a free one, and getsockname reads it back for
  // the probe.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
  const std::string probe = "python3 -c \"import socket; socket.create_connection(('127.0.0.1', " +
                            std::to_string(ntohs(a.sin_port)) + "), timeout=2); print('reached')\" 2>&1 | tail -1";
  EXPECT_EQ(run(probe).text.find("reached"), std::string::npos) << "network off";
  policy.network = true;
  // The same probe against the same listener succeeds with the network on, which proves that the
  // earlier failure came from the policy and not from a dead port.
  EXPECT_EQ(run(probe).text, "exit 0\nreached") << "network on";
  ::close(listener);
}

}  // namespace
}  // namespace ostrel
