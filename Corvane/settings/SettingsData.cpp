#include "SettingsData.hpp"

#include "AccountTexts.hpp"
#include "Agents.hpp"
#include "AppRouter.hpp"
#include "AudioCore/AudioDevice.hpp"
#include "Events.hpp"
#include "AuthService.hpp"
#include "Session.hpp"
#include "SettingsTexts.hpp"
#include "SocialService.hpp"
#include "SocialTexts.hpp"
#include "SpeechModelsData.hpp"
#include "StudioSetup.hpp"

#include <QDesktopServices>
#include <QGuiApplication>
#include <unicode/locid.h>
#include <unicode/unistr.h>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

void detach(QCoro::Task<> task, QObject* context) {
  QCoro::connect(std::move(task), context, [] {});
}

QList<SettingsData::Device> systemDevices() {
  QList<SettingsData::Device> devices;
  for (const auto& device : AudioCore::AudioDevice::all())
    devices.append({QString::fromStdString(device.name), device.inputChannels, device.isDefaultInput});
  return devices;
}

QString brainName(Brain brain) { return QString::fromUtf8(Brains::name(brain)); }

// Only the secure scheme is opened: an address from the backend never starts another handler.
bool openable(const QUrl& url) { return url.isValid() && url.scheme() == u"https"_s && !url.host().isEmpty(); }

}  // namespace

SettingsData::SettingsData(QObject* parent)
    : QObject(parent),
      social_(SocialService::shared()),
      devices_(systemDevices),
      opener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      identifier_(QGuiApplication::desktopFileName()) {}

SettingsData::SettingsData(Agents* agents, SignInState* session, AppRouter* router, SocialService* social,
                           std::optional<QString> input, QObject* parent)
    : SettingsData(parent) {
  setAgentsObject(agents);
  setSessionObject(session);
  setRouterObject(router);
  social_ = social;
  setInput(std::move(input));
}

QObject* SettingsData::agentsObject() const { return agents_; }
QObject* SettingsData::sessionObject() const { return session_; }
QObject* SettingsData::routerObject() const { return router_; }

void SettingsData::setAgentsObject(QObject* agents) {
  auto* typed = qobject_cast<Agents*>(agents);
  if (agents_ == typed) return;
  if (agents_) disconnect(agents_, nullptr, this, nullptr);
  agents_ = typed;
  if (agents_) connect(agents_, &Agents::changed, this, &SettingsData::agentsChanged);
  Q_EMIT agentsChanged();
}

void SettingsData::setSessionObject(QObject* session) {
  auto* typed = qobject_cast<SignInState*>(session);
  if (session_ == typed) return;
  if (session_) disconnect(session_, nullptr, this, nullptr);
  session_ = typed;
  if (session_) connect(session_, &SignInState::signedInChanged, this, &SettingsData::sessionChanged);
  Q_EMIT sessionChanged();
}

void SettingsData::setRouterObject(QObject* router) {
  auto* typed = qobject_cast<AppRouter*>(router);
  if (router_ == typed) return;
  router_ = typed;
  // The show store keeps the last sound check; its microphone names the recording set-up.
  if (auto* setup = router_ ? qobject_cast<StudioSetup*>(router_->setup()) : nullptr) {
    const auto follow = [this, setup] {
      const auto& check = setup->soundCheck();
      setKeptMicrophone(check ? std::optional(QString::fromStdString(check->micName)) : std::nullopt);
    };
    connect(setup, &StudioSetup::soundCheckChanged, this, follow);
    follow();
  }
  Q_EMIT routerChanged();
}

void SettingsData::setInput(std::optional<QString> input) {
  if (input_ == input) return;
  input_ = std::move(input);
  Q_EMIT inputChanged();
}

void SettingsData::setKeptMicrophone(std::optional<QString> name) {
  if (keptMicrophone_ == name) return;
  keptMicrophone_ = std::move(name);
  Q_EMIT inputChanged();
}

void SettingsData::setSigningOut(bool signingOut) {
  if (signingOut_ == signingOut) return;
  signingOut_ = signingOut;
  Q_EMIT signingOutChanged();
}

void SettingsData::setSocialAccounts(QList<SocialAccount> rows) {
  if (socialAccounts_ == rows) return;
  socialAccounts_ = std::move(rows);
  Q_EMIT socialAccountsChanged();
}

void SettingsData::setSyncingSocial(bool syncing) {
  if (syncingSocial_ == syncing) return;
  syncingSocial_ = syncing;
  Q_EMIT syncingSocialChanged();
}

void SettingsData::setSocialProblem(std::optional<QString> problem) {
  if (socialProblem_ == problem) return;
  socialProblem_ = std::move(problem);
  Q_EMIT socialProblemChanged();
}

QCoro::Task<> SettingsData::appear() {
  std::optional<QString> found;
  for (const auto& device : devices_ ? devices_() : QList<Device>{})
    if (device.inputChannels > 0 && device.isDefaultInput) {
      found = device.name;
      break;
    }
  setInput(found);
  QPointer<Agents> agents = agents_;
  if (agents && !agents->looked()) co_await agents->look();
}

QCoro::Task<> SettingsData::signOut() {
  QPointer<SettingsData> self(this);
  setSigningOut(true);
  QPointer<Session> session = qobject_cast<Session*>(session_.data());
  if (session) co_await session->signOut();
  if (!self) co_return;
  // Nobody is signed in any more: home, which in local use stays open and otherwise shows the
  // welcome in its place.
  if (router_) router_->go(Route::to(Route::Kind::home));
  setSigningOut(false);
}

QCoro::Task<> SettingsData::loadSocialAccounts() {
  if (!signedIn()) {
    setSocialAccounts(SocialAccount::placeholders());
    co_return;
  }
  if (!social_) co_return;
  QPointer<SettingsData> self(this);
  const auto answer = co_await social_->accounts();
  if (!self || !answer) co_return;  // a failed load shows nothing and keeps the rows
  setSocialAccounts(SocialAccount::merged(*answer));
}

QCoro::Task<> SettingsData::syncSocialAccounts() {
  if (syncingSocial_ || !signedIn()) co_return;
  QPointer<SettingsData> self(this);
  setSyncingSocial(true);
  setSocialProblem(std::nullopt);
  std::optional<QList<SocialAccountItem>> items;
  if (social_) {
    const auto answer = co_await social_->sync();
    if (!self) co_return;
    if (answer) items = *answer;
  }
  if (items)
    setSocialAccounts(SocialAccount::merged(*items));
  else
    setSocialProblem(SettingsTexts::syncFailed);
  setSyncingSocial(false);
}

QCoro::Task<> SettingsData::connectSocial(SocialPlatform platform) {
  if (!signedIn()) co_return;
  QPointer<SettingsData> self(this);
  setSocialProblem(std::nullopt);
  const QString raw = SocialPlatforms::rawValue(platform);
  Events::socialConnectStarted(raw);
  if (!social_) {
    setSocialProblem(SettingsTexts::connectFailed);
    co_return;
  }
  const auto answer = co_await social_->connect(raw, returnAddress());
  if (!self) co_return;
  if (!answer) {
    setSocialProblem(SettingsTexts::connectFailed);
    co_return;
  }
  if (answer->ok && answer->url) {
    const QUrl url(*answer->url, QUrl::StrictMode);
    if (openable(url)) {
      opener_(url);
      co_return;
    }
  }
  const QString refusal = answer->refusal.value_or(QString());
  if (refusal == u"provider_unconfigured"_s)
    setSocialProblem(SettingsTexts::unconfigured);
  else if (refusal == u"max_accounts"_s)
    setSocialProblem(SettingsTexts::tooManyAccounts);
  else
    setSocialProblem(SettingsTexts::connectFailed);
}

QCoro::Task<> SettingsData::disconnectSocial(SocialAccount account) {
  if (!account.disconnectable() || !signedIn()) co_return;
  QPointer<SettingsData> self(this);
  setSocialProblem(std::nullopt);
  std::optional<bool> removed;
  if (social_) {
    const auto answer = co_await social_->disconnect(account.id);
    if (!self) co_return;
    if (answer) removed = *answer;
  }
  // An answer that says nothing was removed is a failure: the account is still connected.
  if (removed != true) {
    setSocialProblem(SettingsTexts::disconnectFailed);
    co_return;
  }
  QList<SocialAccount> rows = socialAccounts_;
  for (auto& row : rows)
    if (row.platform == account.platform) {
      row = SocialAccount::placeholder(account.platform);
      break;
    }
  setSocialAccounts(rows);
}

QString SettingsData::returnAddress() const {
  return (identifier_.isEmpty() ? u"app.corvane.mac"_s : identifier_) + SettingsTexts::socialReturn;
}

QString SettingsData::languageName(const QStringList& preferred, const QLocale& user) {
  const QString code = preferred.isEmpty() ? u"en"_s : preferred.constFirst();
  const icu::Locale own(code.toUtf8().constData());
  icu::UnicodeString name;
  own.getDisplayLanguage(own, name);
  if (name.isEmpty() || name == icu::UnicodeString::fromUTF8(code.toStdString())) return code;
  // Capitalised by the rules of the user's locale.
  const icu::Locale rules(user.name().toUtf8().constData());
  name.toTitle(nullptr, rules);
  std::string text;
  name.toUTF8String(text);
  return QString::fromStdString(text);
}

QString SettingsData::language() const {
  // The studio is written in English and not translated yet.
  return languageName({u"en"_s}, QLocale::system());
}

QString SettingsData::accountName(SocialPlatform platform) { return SocialTexts::name(platform); }

QString SettingsData::accountIcon(SocialPlatform platform) {
  switch (platform) {
    case SocialPlatform::instagram:
      return u"sf:camera"_s;
    case SocialPlatform::tiktok:
      return u"sf:music.note"_s;
    case SocialPlatform::youtube:
      return u"sf:play.rectangle.fill"_s;
  }
  return {};
}

QString SettingsData::accountDetail(const SocialAccount& account) {
  if (account.connected && !account.detail.isEmpty()) return account.detail;
  if (account.connected && !account.handle.isEmpty()) return account.handle;
  switch (account.platform) {
    case SocialPlatform::instagram:
      return SettingsTexts::instagramAbout;
    case SocialPlatform::tiktok:
      return SettingsTexts::tiktokAbout;
    case SocialPlatform::youtube:
      return SettingsTexts::youtubeAbout;
  }
  return {};
}

QString SettingsData::accountStatus(const SocialAccount& account) {
  if (account.needsReauth) return SettingsTexts::reconnect;
  if (account.connected) return SettingsTexts::connected;
  return SettingsTexts::connect;
}

QString SettingsData::microphone() const {
  if (keptMicrophone_) return *keptMicrophone_;
  if (input_) return *input_;
  return SettingsTexts::noMicrophone;
}

QVariantList SettingsData::socialRows() const {
  QVariantList rows;
  for (const auto& account : socialAccounts_)
    rows.append(QVariantMap{{u"id"_s, account.id},
                            {u"name"_s, accountName(account.platform)},
                            {u"icon"_s, accountIcon(account.platform)},
                            {u"detail"_s, accountDetail(account)},
                            {u"status"_s, accountStatus(account)},
                            {u"ready"_s, accountReady(account)},
                            {u"connected"_s, account.connected},
                            {u"disconnectable"_s, account.disconnectable()}});
  return rows;
}

QVariantList SettingsData::brainRows() const {
  QVariantList rows;
  if (!agents_) return rows;
  // The brain that will answer is marked, or the one chosen while it gets ready; while none is
  // chosen and none is ready, no row is.
  const std::optional<Brain> inUse = agents_->chosen() ? std::optional(agents_->brain()) : agents_->answering();
  for (const auto& row : agents_->rows())
    rows.append(QVariantMap{{u"name"_s, brainName(row.brain)},
                            {u"detail"_s, row.detail},
                            {u"icon"_s, row.icon},
                            {u"status"_s, row.status},
                            {u"ready"_s, row.ready},
                            {u"selected"_s, row.brain == inUse},
                            // The hosted brain runs only for someone signed in: its row says so.
                            {u"needsAccount"_s, row.brain == Brain::hosted && !row.ready}});
  return rows;
}

QString SettingsData::producerExplanation() const {
  return session_ && !session_->hasHostedService() ? SettingsTexts::producerExplanationLocal
                                                   : SettingsTexts::producerExplanation;
}

bool SettingsData::looking() const { return agents_ && agents_->looking(); }

QString SettingsData::localModelUrl() const { return agents_ ? agents_->localModel().url : QString(); }

QString SettingsData::localModelName() const { return agents_ ? agents_->localModel().model : QString(); }

void SettingsData::setLocalModel(const QString& url, const QString& model) {
  if (!agents_) return;
  const QString problem = agents_->setLocalModel(url, model).value_or(QString());
  if (problem == localModelProblem_) return;
  localModelProblem_ = problem;
  Q_EMIT localModelProblemChanged();
}
QString SettingsData::email() const {
  const auto* session = qobject_cast<const Session*>(session_.data());
  return session ? session->email().value_or(QString()) : QString();
}
bool SettingsData::signedIn() const { return session_ && session_->isSignedIn(); }
bool SettingsData::hostedService() const { return session_ && session_->hasHostedService(); }

QString SettingsData::accountValue() const {
  if (signedIn()) return SettingsTexts::accountSignedIn;
  return session_ && session_->localUse() ? SettingsTexts::accountLocal : SettingsTexts::accountSignedOut;
}

QString SettingsData::accountLine() const {
  if (signedIn()) return SettingsTexts::accountDetail;
  return hostedService() ? SettingsTexts::accountLocalDetail : AccountTexts::noHostedService;
}

QVariantMap SettingsData::texts() const {
  using namespace SettingsTexts;
  return {{u"title"_s, SettingsTexts::title},
          {u"producerTitle"_s, producerTitle},
          {u"hostedNeedsAccount"_s, hostedNeedsAccount},
          {u"lookAgain"_s, lookAgain},
          {u"looking"_s, SettingsTexts::looking},
          {u"localModelLabel"_s, localModelLabel},
          {u"localModelDetail"_s, localModelDetail},
          {u"localModelAddress"_s, localModelAddress},
          {u"localModelName"_s, SettingsTexts::localModelName},
          {u"localModelUse"_s, localModelUse},
          {u"socialTitle"_s, socialTitle},
          {u"socialExplanation"_s, socialExplanation},
          {u"syncAccounts"_s, syncAccounts},
          {u"disconnect"_s, SettingsTexts::disconnect},
          {u"accountLabel"_s, accountLabel},
          {u"accountSignedIn"_s, accountSignedIn},
          {u"accountSignedOut"_s, accountSignedOut},
          {u"accountDetail"_s, SettingsTexts::accountDetail},
          {u"languageLabel"_s, languageLabel},
          {u"languageDetail"_s, languageDetail},
          {u"recordingLabel"_s, recordingLabel},
          {u"recordingDetail"_s, recordingDetail},
          {u"openSoundCheck"_s, SettingsTexts::openSoundCheck},
          {u"signedInAs"_s, AccountTexts::signedInAs},
          {u"signOut"_s, AccountTexts::signOut}};
}

void SettingsData::pressAppear() {
  // The page's appearance: the microphone and the first look, then the accounts.
  auto run = [](QPointer<SettingsData> self) -> QCoro::Task<> {
    co_await self->appear();
    if (self) co_await self->loadSocialAccounts();
  };
  detach(run(this), this);
}

void SettingsData::pressSync() { detach(syncSocialAccounts(), this); }

void SettingsData::pressOpenSocial(int row) {
  if (row < 0 || row >= socialAccounts_.size()) return;
  const SocialAccount account = socialAccounts_[row];
  if (accountReady(account)) return;  // a healthy account has nothing to open
  detach(connectSocial(account.platform), this);
}

void SettingsData::pressDisconnect(int row) {
  if (row < 0 || row >= socialAccounts_.size()) return;
  detach(disconnectSocial(socialAccounts_[row]), this);
}

void SettingsData::pressSignOut() { detach(signOut(), this); }

void SettingsData::pressLookAgain() {
  if (agents_) detach(agents_->look(), agents_);
}

void SettingsData::chooseBrain(int row) {
  if (!agents_) return;
  const auto rows = agents_->rows();
  if (row < 0 || row >= rows.size()) return;
  // A brain that cannot run is not chosen; its row already says what is missing.
  if (agents_->ready(rows[row].brain)) agents_->setChosen(rows[row].brain);
}

void SettingsData::openSoundCheck() {
  if (router_) router_->go(Route::to(Route::Kind::soundCheck));
}

SpeechModelsData* SettingsData::speechModels() const {
  if (!speechModels_) speechModels_ = SpeechModelsData::shared();
  return speechModels_;
}

}  // namespace Corvane

#include "moc_SettingsData.cpp"
