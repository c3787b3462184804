#pragma once

#include "Brand.hpp"
#include "SoundLibrary.hpp"
#include "StudioSetup.hpp"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvane {

// What the brand kit listens through: one file played alone, replacing the one before, and
// whether it still plays. The window gives the episode player; tests give their own.
class BrandListener : public QObject {
  Q_OBJECT
 public:
  enum class Error { unreadable, noOutput };
  using QObject::QObject;
  virtual std::expected<void, Error> audition(const QString& file) = 0;
  virtual void stopAudition() = 0;
  virtual bool isAuditioning() const = 0;
 Q_SIGNALS:
  void auditioningChanged();
};

// The brand kit page's model: edits the current show's brand through the show store, every edit
// one brand step there (colours, type, music, names), so the Edit menu's Undo and Redo take them
// back. It holds the page's passing state: the slot whose music picker is open, the slot last
// played, the two fields of a new respelling, whether an own file is being kept, and the last
// problem. Main thread.
class BrandKitData : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString choosing READ choosingText NOTIFY choosingChanged)
  Q_PROPERTY(QString heard READ heard WRITE setHeard NOTIFY heardChanged)
  Q_PROPERTY(QString written READ written WRITE setWritten NOTIFY writtenChanged)
  Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
  Q_PROPERTY(bool keeping READ keeping NOTIFY keepingChanged)
  Q_PROPERTY(bool canAdd READ canAdd NOTIFY canAddChanged)
  // The brand shown: the current show's, or the standard one.
  Q_PROPERTY(QString palette READ palette NOTIFY brandChanged)
  Q_PROPERTY(int font READ font NOTIFY brandChanged)
  Q_PROPERTY(QString fontName READ fontName NOTIFY brandChanged)
  Q_PROPERTY(QString showName READ showName NOTIFY brandChanged)
  Q_PROPERTY(QStringList palettes READ palettes CONSTANT)
  // The families offered: the design typeface and the brand fonts the program carries.
  Q_PROPERTY(QStringList fonts READ fonts CONSTANT)
  // Each respelling: "heard", "written".
  Q_PROPERTY(QVariantList names READ names NOTIFY brandChanged)
  // Each slot, intro, sting, outro: "slot", "starter" (an identifier or empty), "own" (an own
  // file's name or empty), "playing".
  Q_PROPERTY(QVariantList music READ music NOTIFY musicChanged)
 public:
  using Listeners = std::function<std::unique_ptr<BrandListener>()>;
  BrandKitData(StudioSetup* setup, SoundLibrary* sounds, Listeners listeners, QObject* parent = nullptr);
  ~BrandKitData() override;

  const std::optional<Brand::Slot>& choosing() const { return choosing_; }
  // The open slot's stored name, empty with none.
  QString choosingText() const { return choosing_ ? rawValue(*choosing_) : QString(); }
  const std::optional<Brand::Slot>& audition() const { return audition_; }
  const QString& heard() const { return heard_; }
  const QString& written() const { return written_; }
  const QString& problem() const { return problem_; }
  bool keeping() const { return keeping_; }
  bool canAdd() const;
  BrandListener* player() const { return player_.get(); }
  // The brand of the current show, or the standard brand.
  Brand brand() const;

  QString palette() const;
  int font() const;
  QString fontName() const;
  QString showName() const;
  static QStringList palettes();
  static QStringList fonts();
  QVariantList names() const;
  QVariantList music() const;

  void setHeard(const QString& heard);
  void setWritten(const QString& written);

  void use(Brand::Font font);
  void change(Brand::Slot slot);
  void pick(const std::optional<Brand::Music>& music);
  void listen(Brand::Slot slot);
  bool isPlaying(Brand::Slot slot) const;
  // Keeps the file in the show music folder and gives it to the slot of the show that was
  // current when it began; done when the returned task ends.
  QCoro::Task<> use(QUrl file, Brand::Slot slot);
  void remove(const VezuveVor::Respelling& name);

  // The views' calls, by the stored names of palettes, fonts, slots and starter sounds.
  Q_INVOKABLE void usePalette(const QString& palette);
  Q_INVOKABLE void useFont(const QString& font);
  Q_INVOKABLE void change(const QString& slot);
  Q_INVOKABLE void cancel();
  // A starter sound's identifier, or empty for none.
  Q_INVOKABLE void pick(const QString& starter);
  // Notes the open slot and asks the page for one audio file (`fileAsked`); nothing without one.
  Q_INVOKABLE void chooseFile();
  // The page's answer: the first file goes to the slot noted when the file was asked for.
  Q_INVOKABLE void chosen(const QList<QUrl>& files);
  Q_INVOKABLE void listen(const QString& slot);
  Q_INVOKABLE void stopAudition();
  Q_INVOKABLE void addName();
  Q_INVOKABLE void remove(const QString& heard, const QString& written);
  // Leaving the page: nothing keeps playing, and the player is let go.
  Q_INVOKABLE void release();

 Q_SIGNALS:
  void choosingChanged();
  void heardChanged();
  void writtenChanged();
  void problemChanged();
  void keepingChanged();
  void canAddChanged();
  void brandChanged();
  void musicChanged();
  void fileAsked();

 protected:
  // The page made by the window learns its store and sounds after it is made.
  void attach(StudioSetup* setup, SoundLibrary* sounds);
  StudioSetup* setup() const { return setup_; }

 private:
  struct Asked {
    Brand::Slot slot;
    QString show;
  };
  // Keeps the file and gives it to the slot of that show, if the show is still there.
  QCoro::Task<> keep(QUrl file, Brand::Slot slot, QString show);
  void set(const std::optional<Brand::Music>& music, Brand::Slot slot, const QString& show);
  void setChoosing(std::optional<Brand::Slot> slot);
  void setProblem(QString problem);
  void setKeeping(bool keeping);

  QPointer<StudioSetup> setup_;
  QPointer<SoundLibrary> sounds_;
  Listeners listeners_;
  std::optional<Brand::Slot> choosing_;
  std::optional<Brand::Slot> audition_;
  QString heard_;
  QString written_;
  QString problem_;
  bool keeping_ = false;
  std::optional<Asked> asked_;
  std::unique_ptr<BrandListener> player_;
  QList<QMetaObject::Connection> watching_;
};

}  // namespace Corvane
