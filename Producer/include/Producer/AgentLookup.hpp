#pragma once
// Finding the Claude Code and Codex programs for when the application runs them itself: where each
// lives on the PATH of the person's login shell, whether they are signed in to it, and the
// environment to start them in. Nothing here fails: a problem is an absent result or a false flag.
#include "Producer/Environment.hpp"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <array>
#include <chrono>
#include <optional>

namespace Producer {

class AgentLookup {
 public:
  enum class Kind { claudeCode, codex };
  static constexpr std::array<Kind, 2> allKinds{Kind::claudeCode, Kind::codex};
  // The program's file name: "claude" or "codex".
  static QString rawValue(Kind kind);

  struct Found {
    QString executable;
    bool signedIn = false;  // the program's own sign-in status command succeeded
    bool operator==(const Found&) const = default;
  };

  struct Limits {
    std::chrono::milliseconds shell{5000};    // the login shell printing its PATH
    std::chrono::milliseconds signIn{10000};  // a program's sign-in status command
  };

  // This process's environment with the login shell's PATH, without the variables that mark a
  // surrounding Claude Code session.
  static QCoro::Task<Environment> environment();
  static QCoro::Task<Environment> environment(Environment own, QString shell, Limits limits);

  // The first absolute PATH folder of `environment` holding the kind's program as an executable
  // file, with its sign-in state; none when no folder holds it.
  static QCoro::Task<std::optional<Found>> find(Kind kind, Environment environment);
  static QCoro::Task<std::optional<Found>> find(Kind kind, Environment environment, Limits limits);

  // The current user's login shell from the user database, else "/bin/sh".
  static QString loginShell();

 private:
  struct Launched {
    qint32 status = 0;
    QString output;
  };
  static QCoro::Task<std::optional<QString>> loginPath(QString shell, Environment own, std::chrono::milliseconds limit);
  static QCoro::Task<std::optional<Launched>> launch(QString program, QStringList arguments, Environment environment,
                                                     std::chrono::milliseconds limit);
};

}  // namespace Producer
