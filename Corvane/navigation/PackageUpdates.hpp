#pragma once

#include <QObject>
#include <QProcess>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// "Check for Updates…" where the studio does not update itself: the system's package manager
// does. It asks dpkg whether the running program is the one the corvane package installed, and
// apt's cache (read without root, as `apt-cache policy` does) which version is installed and which
// one `apt upgrade` would bring, and says so with how to get it. Main thread only.
class PackageUpdates : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made on first use")
  Q_PROPERTY(bool checking READ checking NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString answer READ answer NOTIFY changed)
  Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)
 public:
  static constexpr const char* package = "corvane";

  // What a check found.
  struct Versions {
    enum class Kind {
      notPackaged,   // the running program is not the package's
      noRepository,  // installed from a package file: no source apt reads offers the package
      upToDate,      // apt's newest is the installed one
      newer,         // apt would bring `candidate`
      unknown,       // dpkg or apt could not be asked (`error` says why)
    };
    Kind kind = Kind::unknown;
    QString installed;
    QString candidate;
    QString error;
    bool operator==(const Versions&) const = default;
  };

  // `program` is the running program's path; `root` the system whose dpkg and apt are asked
  // ("/": this computer's own).
  explicit PackageUpdates(QString program, QString root = QStringLiteral("/"), QObject* parent = nullptr);
  ~PackageUpdates() override;

  // The running studio's own, made on first use.
  static PackageUpdates* shared();

  // From `dpkg-query -S program` (its exit status and output) and `apt-cache policy corvane`.
  static bool owns(int dpkgStatus, const QString& dpkgOutput);
  static Versions read(bool owned, const QString& policy);
  // What is shown of them: a title that says what was found, and a sentence with how to get a
  // newer version.
  static QString title(const Versions& versions);
  static QString sentence(const Versions& versions);

  bool checking() const { return m_process != nullptr; }
  // The last check's title and sentence (while it runs, that it asks); empty before the first.
  QString title() const { return m_title; }
  QString answer() const { return m_answer; }
  bool shown() const { return m_shown; }
  void setShown(bool shown);
  // Starts a check unless one runs; once it ends, `answer` says what it found and is shown.
  Q_INVOKABLE void check();

 Q_SIGNALS:
  void changed();
  void answered(const Corvane::PackageUpdates::Versions& versions);

 private:
  void run(const QString& program, const QStringList& arguments, void (PackageUpdates::*next)(int, const QString&));
  void askedDpkg(int status, const QString& output);
  void askedApt(int status, const QString& output);
  void finish(const Versions& versions);

  QString m_program;
  QString m_root;
  QPointer<QProcess> m_process;
  bool m_owned = false;
  QString m_title;
  QString m_answer;
  bool m_shown = false;
};

}  // namespace Corvane
