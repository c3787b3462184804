// "Check for Updates…" through the package manager: what dpkg and apt's cache say, read from their
// own answers, and the whole check against a system of its own (a dpkg status and apt lists in a
// folder) that the real dpkg-query and apt-cache read without root.
#include "NavigationTexts.hpp"
#include "PackageUpdates.hpp"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using Found = PackageUpdates::Versions::Kind;

namespace {

// As `apt-cache policy corvane` prints it: the installed version, apt's candidate, and each
// version with the sources that offer it.
QString policy(const QString& installed, const QString& candidate, const QString& table) {
  // The three texts are filled in by one arg call, so a percent sign inside one of them is not
  // taken for a place marker.
  return u"corvane:\n  Installed: %1\n  Candidate: %2\n  Version table:\n%3"_s.arg(installed, candidate, table);
}

// One version apt could install, with its priority and below it the source that offers it. It has
// no asterisks, as it isn't the installed one.
const QString fromRepository = u"     0.1.1-1~deb12 500\n        500 http://apt.corvane.invalid/debian bookworm/main amd64 Packages\n"_s;
// The asterisks mark the installed version. Its only source is dpkg's own status file, which must
// not count as a repository.
const QString installedOnly = u" *** 0.1.0-1~deb12 100\n        100 /var/lib/dpkg/status\n"_s;
// The installed version again, but offered by the repository as well as listed in dpkg's status.
const QString installedFromRepository =
    u" *** 0.1.1-1~deb12 500\n        500 http://apt.corvane.invalid/debian bookworm/main amd64 Packages\n"
    u"        100 /var/lib/dpkg/status\n"_s;

// Creates the folders on the way and replaces what the file held. A failed ASSERT here leaves only
// this helper: the failure is recorded, and the calling test goes on.
void write(const QString& file, const QString& text) {
  QDir().mkpath(QFileInfo(file).path());
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(text.toUtf8());
}

// One package entry in the form that dpkg's status file and a repository's Packages list share.
// The installed one carries a Status line, the offered one a Filename and a Size. The blank line
// at the end closes the entry.
QString stanza(const QString& version, bool installed) {
  return u"Package: corvane\n%1Architecture: amd64\nVersion: %2\nMaintainer: The Corvane developers "
         u"<developers@corvane.invalid>\n%3Description: podcast studio\n\n"_s.arg(
             installed ? u"Status: install ok installed\n"_s : QString(), version,
             installed ? QString() : u"Filename: pool/main/c/corvane/corvane_%1_amd64.deb\nSize: 1\n"_s.arg(version));
}

// A system whose dpkg has corvane 0.1.0 installed with /usr/bin/corvane, and whose apt reads the
// Corvane repository, offering `offered` (none: the sources file is missing).
struct System {
  // Stands for the root of the file system: PackageUpdates gets this path, and the files below sit
  // where dpkg and apt look under a root. It is deleted with the struct.
  QTemporaryDir dir;
  // Replaces the whole status file, so a second call acts as an upgrade and not as a second
  // package.
  void install(const QString& version) {
    write(dir.filePath(u"var/lib/dpkg/status"_s), stanza(version, true));
    // A status rewritten within the second at the same size looks unchanged to apt (3.0 kept its
    // cache of the older one), as a real dpkg's never is: the cache goes with it.
    QFile::remove(dir.filePath(u"var/cache/apt/pkgcache.bin"_s));
    QFile::remove(dir.filePath(u"var/cache/apt/srcpkgcache.bin"_s));
    // The package's file list, from which dpkg-query learns who owns /usr/bin/corvane.
    write(dir.filePath(u"var/lib/dpkg/info/corvane.list"_s), u"/.\n/usr\n/usr/bin\n/usr/bin/corvane\n"_s);
  }
  void offer(const std::optional<QString>& offered) {
    QDir().mkpath(dir.filePath(u"etc/apt/preferences.d"_s));
    QDir().mkpath(dir.filePath(u"var/cache/apt"_s));
    const QString sources = dir.filePath(u"etc/apt/sources.list.d/corvane.sources"_s);
    // Removed first, so that passing no version withdraws a repository offered earlier. The
    // Packages list may stay behind, since apt reads lists only for the sources it has configured.
    QFile::remove(sources);
    if (!offered) return;
    write(sources, u"Types: deb\nURIs: http://apt.corvane.invalid/debian\nSuites: bookworm\nComponents: main\n"_s);
    // The name has to be the one apt derives from the sources entry: address, suite, component and
    // architecture, with slashes turned into underscores. If either side changes alone, apt finds
    // no list for the repository.
    write(dir.filePath(u"var/lib/apt/lists/apt.corvane.invalid_debian_dists_bookworm_main_binary-amd64_Packages"_s),
          stanza(*offered, false));
  }
  // Runs one whole check and compares the texts shown while it is under way and after it with the
  // static functions, so each caller tests those as well.
  PackageUpdates::Versions check(const QString& program) {
    PackageUpdates updates(program, dir.path());
    // Set up before the check starts, so that an early answer is recorded too.
    QSignalSpy answered(&updates, &PackageUpdates::answered);
    updates.check();
    EXPECT_TRUE(updates.checking());
    EXPECT_EQ(updates.title(), NavigationTexts::updatesAskingTitle);
    EXPECT_EQ(updates.answer(), NavigationTexts::updatesAsking);
    // wait() only notices a signal that comes after it is called; the second test accepts one that
    // came before.
    EXPECT_TRUE(answered.wait(60'000) || !answered.isEmpty());
    EXPECT_FALSE(updates.checking());
    // EXPECT doesn't stop the function, so a check that never answered must return here, before
    // first() is called on an empty list.
    if (answered.isEmpty()) return {};
    const auto versions = answered.first().first().value<PackageUpdates::Versions>();
    EXPECT_EQ(updates.title(), PackageUpdates::title(versions));
    EXPECT_EQ(updates.answer(), PackageUpdates::sentence(versions));
    return versions;
  }
};

}  // namespace

// The arguments are the exit code and output of a dpkg-query search, which prints the owning
// packages, separated by commas, then a colon and the path.
TEST(PackageUpdates, WhoOwnsTheProgram) {
  EXPECT_TRUE(PackageUpdates::owns(0, u"corvane: /usr/bin/corvane\n"_s));
  EXPECT_TRUE(PackageUpdates::owns(0, u"other, corvane: /usr/share/thing\n"_s));
  // The whole package name has to match, so a name that merely begins with "corvane" is not an
  // owner.
  EXPECT_FALSE(PackageUpdates::owns(0, u"corvane-extra: /usr/bin/corvane\n"_s));
  EXPECT_FALSE(PackageUpdates::owns(1, u"dpkg-query: no path found matching pattern /x\n"_s));
  EXPECT_FALSE(PackageUpdates::owns(0, u""_s));
}

TEST(PackageUpdates, WhatAptsCacheSays) {
  struct Case {
    const char* name;
    bool owned;
    QString policy;
    // In order: the kind, the installed version, apt's candidate, and the reason when the kind is
    // unknown.
    PackageUpdates::Versions versions;
  };
  // Equal versions alone don't decide the answer. With 0.1.0 installed and also the candidate, a
  // table that lists only dpkg's status means there is no repository. With 0.1.2 installed and
  // 0.1.1 in a repository, the studio is up to date, because a repository is known even though it
  // lags behind. An installed version of "(none)" becomes an empty string, while the candidate is
  // kept.
  const std::vector<Case> cases = {
      {"a newer version in the repository", true, policy(u"0.1.0-1~deb12"_s, u"0.1.1-1~deb12"_s, fromRepository + installedOnly),
       {Found::newer, u"0.1.0-1~deb12"_s, u"0.1.1-1~deb12"_s, {}}},
      {"the newest installed", true, policy(u"0.1.1-1~deb12"_s, u"0.1.1-1~deb12"_s, installedFromRepository),
       {Found::upToDate, u"0.1.1-1~deb12"_s, u"0.1.1-1~deb12"_s, {}}},
      {"installed from a file, no repository", true, policy(u"0.1.0-1~deb12"_s, u"0.1.0-1~deb12"_s, installedOnly),
       {Found::noRepository, u"0.1.0-1~deb12"_s, u"0.1.0-1~deb12"_s, {}}},
      {"a repository with only an older one", true,
       policy(u"0.1.2-1~deb12"_s, u"0.1.2-1~deb12"_s, u" *** 0.1.2-1~deb12 100\n        100 /var/lib/dpkg/status\n"_s + fromRepository),
       {Found::upToDate, u"0.1.2-1~deb12"_s, u"0.1.2-1~deb12"_s, {}}},
      {"not the package's program", false, policy(u"0.1.0-1~deb12"_s, u"0.1.1-1~deb12"_s, fromRepository),
       {Found::notPackaged, {}, {}, {}}},
      {"apt has it not installed", true, policy(u"(none)"_s, u"0.1.1-1~deb12"_s, fromRepository),
       {Found::unknown, {}, u"0.1.1-1~deb12"_s, NavigationTexts::updatesNotInstalled}},
      {"apt does not know it", true, u""_s, {Found::unknown, {}, {}, NavigationTexts::updatesNotInstalled}},
  };
  for (const Case& c : cases) EXPECT_EQ(PackageUpdates::read(c.owned, c.policy), c.versions) << c.name;
}

TEST(PackageUpdates, TheSentencesSayTheVersionsAndHowToGetThem) {
  EXPECT_EQ(PackageUpdates::title({Found::newer, u"0.1.0-1~deb12"_s, u"0.1.1-1~deb12"_s, {}}),
            u"Corvane 0.1.1-1~deb12 is available"_s);
  EXPECT_EQ(PackageUpdates::title({Found::upToDate, u"0.1.1-1~deb12"_s, u"0.1.1-1~deb12"_s, {}}),
            u"Corvane 0.1.1-1~deb12 is the newest"_s);
  EXPECT_EQ(PackageUpdates::title({Found::notPackaged, {}, {}, {}}), u"Not installed from the package"_s);
  EXPECT_EQ(PackageUpdates::sentence({Found::newer, u"0.1.0-1~deb12"_s, u"0.1.1-1~deb12"_s, {}}),
            u"Corvane 0.1.0-1~deb12 is installed, and apt knows of a newer version, 0.1.1-1~deb12. To install it: "
            u"sudo apt upgrade (or the desktop's software updater), then start Corvane again."_s);
  // From here on only the telling part of each sentence is compared, so the rest of the wording
  // can change without breaking the test.
  EXPECT_TRUE(PackageUpdates::sentence({Found::upToDate, u"0.1.1"_s, u"0.1.1"_s, {}}).startsWith(u"Corvane 0.1.1 is installed: the newest"_s));
  EXPECT_TRUE(PackageUpdates::sentence({Found::noRepository, u"0.1.0"_s, u"0.1.0"_s, {}}).contains(u"add Corvane's apt repository"_s));
  // The reason comes last, after a colon, exactly as it was handed over.
  EXPECT_TRUE(PackageUpdates::sentence({Found::unknown, {}, {}, u"apt-cache could not be started"_s}).endsWith(u": apt-cache could not be started"_s));
}

TEST(PackageUpdates, AskedOfDpkgAndAptThemselves) {
  // Both programs are needed: one says who owns the file, the other which versions there are.
  if (QStandardPaths::findExecutable(u"apt-cache"_s).isEmpty() || QStandardPaths::findExecutable(u"dpkg-query"_s).isEmpty())
    GTEST_SKIP() << "no dpkg and apt on this system";
  // The same system serves the whole test and each step builds on the one before, so their order
  // matters.
  System system;
  system.install(u"0.1.0-1~deb12"_s);
  system.offer(u"0.1.1-1~deb12"_s);
  EXPECT_EQ(system.check(u"/usr/bin/corvane"_s), (PackageUpdates::Versions{Found::newer, u"0.1.0-1~deb12"_s, u"0.1.1-1~deb12"_s, {}}));
  // A studio built elsewhere is not the package's, whatever is installed.
  EXPECT_EQ(system.check(u"/home/a/corvane/build/Corvane/app/corvane"_s).kind, Found::notPackaged);
  system.install(u"0.1.1-1~deb12"_s);
  // The repository still offers 0.1.1, which is now the installed version, so newer turns into up
  // to date.
  EXPECT_EQ(system.check(u"/usr/bin/corvane"_s), (PackageUpdates::Versions{Found::upToDate, u"0.1.1-1~deb12"_s, u"0.1.1-1~deb12"_s, {}}));
  // Without the sources file apt knows 0.1.1 only from dpkg's status.
  system.offer(std::nullopt);
  EXPECT_EQ(system.check(u"/usr/bin/corvane"_s).kind, Found::noRepository);
}

TEST(PackageUpdates, WithoutDpkgItSaysSo) {
  QTemporaryDir empty;
  const QByteArray path = qgetenv("PATH");
  // An empty folder as the whole PATH means that neither program can be found, even where both are
  // installed.
  qputenv("PATH", QFile::encodeName(empty.path()));
  PackageUpdates updates(u"/usr/bin/corvane"_s);
  QSignalSpy answered(&updates, &PackageUpdates::answered);
  updates.check();
  const bool done = answered.wait(60'000) || !answered.isEmpty();
  // PATH belongs to the whole process, so it is put back before the ASSERT, which could leave the
  // test early and pass the empty one on to later tests.
  qputenv("PATH", path);
  ASSERT_TRUE(done);
  // apt-cache can't be found either, but the answer names dpkg-query, and both versions stay
  // empty.
  EXPECT_EQ(answered.first().first().value<PackageUpdates::Versions>(),
            (PackageUpdates::Versions{Found::unknown, {}, {}, NavigationTexts::updatesNotStarted.arg(u"dpkg-query"_s)}));
  EXPECT_EQ(updates.title(), NavigationTexts::updatesUnknownTitle);
  // A failed start must end the check as well, or it would seem to go on asking.
  EXPECT_FALSE(updates.checking());
}
