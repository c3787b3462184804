#pragma once

#include "SocialAccount.hpp"
#include "SpeechModelsData.hpp"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvane {

class Agents;
class AppRouter;
class Session;
class SignInState;
class SocialService;

// The settings page's model: the default microphone's name, whether a sign-out runs, the social
// account rows with their sync flag and problem, and what the page shows of the Producer's
// brains and the account. It keeps nothing on disk; a brain choice is stored by the agents. The
// social accounts live at the hosted service: while nobody is signed in nothing is asked of it.
// Main thread only. Views set its objects as properties (as the window makes it anew each time
// the page is shown); tests give them at creation.
class SettingsData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* agents READ agentsObject WRITE setAgentsObject NOTIFY agentsChanged)
  Q_PROPERTY(QObject* session READ sessionObject WRITE setSessionObject NOTIFY sessionChanged)
  Q_PROPERTY(QObject* router READ routerObject WRITE setRouterObject NOTIFY routerChanged)
  Q_PROPERTY(QString microphone READ microphone NOTIFY inputChanged)
  Q_PROPERTY(bool signingOut READ signingOut NOTIFY signingOutChanged)
  Q_PROPERTY(QVariantList socialRows READ socialRows NOTIFY socialAccountsChanged)
  Q_PROPERTY(bool syncingSocial READ syncingSocial NOTIFY syncingSocialChanged)
  Q_PROPERTY(QString socialProblem READ socialProblemText NOTIFY socialProblemChanged)
  Q_PROPERTY(QVariantList brainRows READ brainRows NOTIFY agentsChanged)
  Q_PROPERTY(bool looking READ looking NOTIFY agentsChanged)
  Q_PROPERTY(QString localModelUrl READ localModelUrl NOTIFY agentsChanged)
  Q_PROPERTY(QString localModelName READ localModelName NOTIFY agentsChanged)
  Q_PROPERTY(QString localModelProblem READ localModelProblem NOTIFY localModelProblemChanged)
  Q_PROPERTY(QString email READ email NOTIFY sessionChanged)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY sessionChanged)
  Q_PROPERTY(bool hostedService READ hostedService NOTIFY sessionChanged)
  Q_PROPERTY(QString accountValue READ accountValue NOTIFY sessionChanged)
  Q_PROPERTY(QString accountLine READ accountLine NOTIFY sessionChanged)
  Q_PROPERTY(QString language READ language CONSTANT)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(QString producerExplanation READ producerExplanation NOTIFY sessionChanged)
  Q_PROPERTY(Corvane::SpeechModelsData* speechModels READ speechModels CONSTANT)
 public:
  struct Device {
    QString name;
    int inputChannels = 0;
    bool isDefaultInput = false;
  };
  using Devices = std::function<QList<Device>()>;
  using Opener = std::function<bool(const QUrl&)>;

  explicit SettingsData(QObject* parent = nullptr);
  SettingsData(Agents* agents, SignInState* session, AppRouter* router, SocialService* social,
               std::optional<QString> input = std::nullopt, QObject* parent = nullptr);

  // Where device lists, social calls and addresses to open come from (the system's by default,
  // the social calls `SocialService::shared()`), and the product's identifier.
  void setDevices(Devices devices) { devices_ = std::move(devices); }
  void setSocial(SocialService* social) { social_ = social; }
  void setOpener(Opener opener) { opener_ = std::move(opener); }
  void setIdentifier(QString identifier) { identifier_ = std::move(identifier); }
  // The Whisper models' card: `SpeechModelsData::shared()` unless given before the page reads it.
  void setSpeechModels(SpeechModelsData* models) { speechModels_ = models; }
  SpeechModelsData* speechModels() const;
  // The microphone of the kept sound check, which wins over the default input.
  void setKeptMicrophone(std::optional<QString> name);

  const std::optional<QString>& input() const { return input_; }
  bool signingOut() const { return signingOut_; }
  const QList<SocialAccount>& socialAccounts() const { return socialAccounts_; }
  bool syncingSocial() const { return syncingSocial_; }
  const std::optional<QString>& socialProblem() const { return socialProblem_; }

  QCoro::Task<> appear();
  QCoro::Task<> signOut();
  QCoro::Task<> loadSocialAccounts();
  QCoro::Task<> syncSocialAccounts();
  QCoro::Task<> connectSocial(SocialPlatform platform);
  QCoro::Task<> disconnectSocial(SocialAccount account);

  // The return address of platform sign-ins: the identifier (else "app.corvane.mac") and
  // "://social/return".
  QString returnAddress() const;
  // The name of the language the application runs in, in that language.
  QString language() const;
  static QString languageName(const QStringList& preferred, const QLocale& user);

  // What the page shows of a row.
  static QString accountName(SocialPlatform platform);
  static QString accountIcon(SocialPlatform platform);
  static QString accountDetail(const SocialAccount& account);
  static QString accountStatus(const SocialAccount& account);
  static bool accountReady(const SocialAccount& account) { return account.usable(); }

  QString microphone() const;
  QVariantList socialRows() const;
  QString socialProblemText() const { return socialProblem_.value_or(QString()); }
  QVariantList brainRows() const;
  // What powers the Producer, the hosted Producer named only where this copy has a hosted service.
  QString producerExplanation() const;
  bool looking() const;
  // The local model named for the built-in brain, and why the last address given was refused.
  QString localModelUrl() const;
  QString localModelName() const;
  QString localModelProblem() const { return localModelProblem_; }
  QString email() const;
  bool signedIn() const;
  bool hostedService() const;
  // The account card: "Signed in", "On this computer" in local use, else "Not signed in"; and
  // its line of detail.
  QString accountValue() const;
  QString accountLine() const;
  QVariantMap texts() const;

  // The page's presses; each starts its work on the main thread and returns at once.
  Q_INVOKABLE void pressAppear();
  Q_INVOKABLE void pressSync();
  Q_INVOKABLE void pressOpenSocial(int row);
  Q_INVOKABLE void pressDisconnect(int row);
  Q_INVOKABLE void pressSignOut();
  Q_INVOKABLE void pressLookAgain();
  Q_INVOKABLE void chooseBrain(int row);
  // Names the local model: http on this computer or https; anything else is refused, saying why.
  Q_INVOKABLE void setLocalModel(const QString& url, const QString& model);
  Q_INVOKABLE void openSoundCheck();

  QObject* agentsObject() const;
  void setAgentsObject(QObject* agents);
  QObject* sessionObject() const;
  void setSessionObject(QObject* session);
  QObject* routerObject() const;
  void setRouterObject(QObject* router);

 Q_SIGNALS:
  void agentsChanged();
  void sessionChanged();
  void routerChanged();
  void inputChanged();
  void signingOutChanged();
  void socialAccountsChanged();
  void syncingSocialChanged();
  void socialProblemChanged();
  void localModelProblemChanged();

 private:
  void setInput(std::optional<QString> input);
  void setSigningOut(bool signingOut);
  void setSocialAccounts(QList<SocialAccount> rows);
  void setSyncingSocial(bool syncing);
  void setSocialProblem(std::optional<QString> problem);

  QPointer<Agents> agents_;
  QPointer<SignInState> session_;  // the application's `Session`, or a stand-in
  QPointer<AppRouter> router_;
  SocialService* social_ = nullptr;
  std::optional<QString> input_;
  std::optional<QString> keptMicrophone_;
  bool signingOut_ = false;
  QList<SocialAccount> socialAccounts_ = SocialAccount::placeholders();
  bool syncingSocial_ = false;
  std::optional<QString> socialProblem_;
  QString localModelProblem_;
  Devices devices_;
  Opener opener_;
  QString identifier_;
  mutable QPointer<SpeechModelsData> speechModels_;
};

}  // namespace Corvane
