#pragma once

#include "Palette.hpp"
#include "SocialAccount.hpp"
#include "TikTokAudience.hpp"

#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>

namespace Corvane {

class SocialService;

// The publish stage's social side: the user's account rows for the publish screen, the TikTok
// audience picked for this release, and publishing with one post about the episode to each
// usable connected account, sent one after another in platform order. Failures never reach the
// views as anything but these fields. Nothing is kept on disk. Main thread only.
class PublishSocial : public QObject {
  Q_OBJECT
 public:
  // What tests replace: the time (seconds since 1970), whether someone is signed in, the
  // backend's social routes, and the ICU locale of the and-list (empty: the process's own).
  struct Seams {
    std::function<std::int64_t()> now;
    std::function<bool()> signedIn;
    SocialService* social = nullptr;
    std::string locale;
  };
  // What one run posts about: the episode's id, its show notes, its release time (none: at once),
  // and the title and palette of its look.
  struct Release {
    QString episodeId;
    QString notes;
    std::optional<std::int64_t> at;
    QString title;
    Palette palette = Palette::midnight;
  };

  explicit PublishSocial(Seams seams, QObject* parent = nullptr);
  void setSeams(Seams seams) { seams_ = std::move(seams); }

  const QList<SocialAccount>& socialAccounts() const { return socialAccounts_; }
  const std::optional<TikTokAudience>& tiktokAudience() const { return tiktokAudience_; }
  void setTiktokAudience(std::optional<TikTokAudience> audience);
  bool schedulingSocial() const { return schedulingSocial_; }
  bool scheduledSocial() const { return scheduledSocial_; }
  const std::optional<QString>& socialAttention() const { return socialAttention_; }
  const std::optional<QString>& socialProblem() const { return socialProblem_; }
  // Some TikTok row is connected, whether or not it asks for a new sign-in.
  bool tiktokConnected() const;

  // The account rows afresh (signed out: the placeholders); a failure keeps what is shown.
  QCoro::Task<> loadSocialAccounts();
  // Refused while a run is under way, or while TikTok is connected without an audience. Otherwise
  // starts the release files through `startExport` (which exports only when they are still to be
  // made) without waiting for it, and sends one post per usable account.
  QCoro::Task<> publishAndSchedule(Release release, std::function<void()> startExport);

 Q_SIGNALS:
  void changed();

 private:
  void setSocialAccounts(QList<SocialAccount> rows);
  void setScheduling(bool scheduling);
  void setScheduled();
  void setAttention(std::optional<QString> attention);
  void setProblem(std::optional<QString> problem);
  bool signedIn() const;

  Seams seams_;
  QList<SocialAccount> socialAccounts_ = SocialAccount::placeholders();
  std::optional<TikTokAudience> tiktokAudience_;
  bool schedulingSocial_ = false;
  bool scheduledSocial_ = false;
  std::optional<QString> socialAttention_;
  std::optional<QString> socialProblem_;
};

}  // namespace Corvane
