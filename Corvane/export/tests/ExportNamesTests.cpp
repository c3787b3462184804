/*
 * Checks the text rules around an export: how a title, show and date become a file name, how a
 * taken name is numbered, how levels and targets are written, and which sentence an error gives.
 * Nothing is exported; only the free-name test touches the disk, with empty files in a temporary
 * folder.
 */
#include "ExportData.hpp"
#include "ExportMessage.hpp"
#include "Finish.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

TEST(ExportNames, FromTheTitle) {
  const QDateTime at(QDate(2026, 3, 5), QTime(9, 7));
  struct Row {
    QString title;
    QString name;
  };
  const QString long200 = QString(200, u'x');
  // This character takes three bytes in UTF-8, so the byte limit bites before the 120-character
  // one: 66 make 198 bytes, 67 would make 201.
  const QString cjk120 = QString(120, QChar(0x97F3));
  // Outer spaces are trimmed before the rest is judged, so a blank title falls back to the dated
  // name. Separators, colons and control characters each become a hyphen, but a dot only when it
  // leads: "..dots" gives "-.dots".
  const Row rows[] = {
      {u"A/B: C\\D"_s, u"A-B- C-D"_s},
      {u"   "_s, u"Corvane 2026-03-05 09.07"_s},
      {u""_s, u"Corvane 2026-03-05 09.07"_s},
      {u"  "_s + long200 + u"  "_s, QString(120, u'x')},
      {u"Talk\tone\nmore"_s, u"Talk-one-more"_s},
      {u".hidden"_s, u"-hidden"_s},
      {u"  ..dots"_s, u"-.dots"_s},
      {cjk120, QString(66, QChar(0x97F3))},  // 200 bytes hold 66 of them
  };
  for (const Row& row : rows) {
    const QString name = ExportData::fileName(row.title, at);
    EXPECT_EQ(name, row.name) << row.title.toStdString();
    EXPECT_LE(name.toUtf8().size(), 200);
  }

  // An untitled episode of a show is named after the show, made file-safe the same way.
  struct Shown {
    QString title;
    QString show;
    QString name;
  };
  // The show counts only when the title is blank, and a blank show falls back again. The length
  // limit covers the whole name, so a 200-character show pushes the date out.
  const Shown shown[] = {
      {u""_s, u"Night Shift"_s, u"Night Shift 2026-03-05 09.07"_s},
      {u"  "_s, u" AC/DC: live "_s, u"AC-DC- live 2026-03-05 09.07"_s},
      {u""_s, u".dot"_s, u"-dot 2026-03-05 09.07"_s},
      {u""_s, u"   "_s, u"Corvane 2026-03-05 09.07"_s},
      {u"Talk"_s, u"Night Shift"_s, u"Talk"_s},
      {u""_s, long200, QString(120, u'x')},
  };
  for (const Shown& row : shown) EXPECT_EQ(ExportData::fileName(row.title, at, row.show), row.name) << row.show.toStdString();
}

TEST(ExportNames, FirstFreeName) {
  QTemporaryDir dir;
  const auto touch = [&](const QString& name) { QFile(QDir(dir.path()).filePath(name)).open(QIODevice::WriteOnly); };
  const QStringList all{u"mp3"_s, u"m4a"_s, u"wav"_s};
  EXPECT_EQ(ExportData::unusedName(dir.path(), u"Talk"_s, all), u"Talk"_s);
  touch(u"Talk.mp3"_s);
  touch(u"Talk 2.wav"_s);
  // A name is free only if no listed extension uses it: the MP3 blocks "Talk", the WAV blocks
  // "Talk 2".
  EXPECT_EQ(ExportData::unusedName(dir.path(), u"Talk"_s, all), u"Talk 3"_s);
  // With no extensions to look for, nothing can clash, even though Talk.mp3 exists.
  EXPECT_EQ(ExportData::unusedName(dir.path(), u"Talk"_s, {}), u"Talk"_s);
  touch(u"Solo.m4a"_s);
  EXPECT_EQ(ExportData::unusedName(dir.path(), u"Solo"_s, all), u"Solo 2"_s);
}

TEST(ExportNames, SignedNumbersAndTargets) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const QLocale german(QLocale::German, QLocale::Germany);
  struct Row {
    double value;
    const char* english;
  };
  // Halves round away from zero, so −0.25 gives −0.3 and 1.25 gives 1.3; −0.04 rounds to zero and
  // must lose its minus sign.
  for (Row row : {Row{-16, "−16.0"}, Row{-0.25, "−0.3"}, Row{-0.04, "0.0"}, Row{1.25, "1.3"}, Row{0, "0.0"}})
    EXPECT_EQ(ExportData::signedText(row.value, english), QString::fromUtf8(row.english)) << row.value;
  EXPECT_EQ(ExportData::signedText(-1.23, german), u"\u22121,2"_s);

  // Finish takes no locale argument, so the default one is fixed before its texts are compared.
  QLocale::setDefault(english);
  EXPECT_EQ(Finish::name(-1600), u"Podcast apps · −16 LUFS"_s);
  EXPECT_EQ(Finish::option(-2300), u"Broadcast · −23"_s);
  EXPECT_EQ(Finish::name(-2000), u"−20.0 LUFS"_s);
  EXPECT_EQ(Finish::option(-2000), u"−20.0 LUFS"_s);
}

TEST(ExportNames, FailureSentences) {
  using StudioAudio::ExportError;
  // The measured numbers are left out of the sentence, so two different misses read the same.
  EXPECT_EQ(exportMessage(ExportError::missed(-12, -0.2)), exportMessage(ExportError::missed(-30, -9)));
  EXPECT_EQ(exportMessage(ExportError::audioError(AudioCore::AudioError::permission)),
            u"Corvane can't use the microphone. Allow it in your system's sound settings."_s);
  EXPECT_EQ(exportMessage(ExportError::unwritable("/music/Exports/Show.mp3")),
            u"/music/Exports/Show.mp3 couldn't be written. Check that its folder is there and that you can write in it."_s);
  EXPECT_EQ(exportMessage(ExportError::audioError(AudioCore::AudioError::io)),
            u"The file couldn't be read or written. Check the disk and try again."_s);
  EXPECT_EQ(exportMessage(ExportError::nothing()),
            u"There's nothing to export yet. Record or bring in some sound first."_s);
  EXPECT_EQ(exportMessage(ExportError::missing({"s_1"})),
            u"A sound in this episode is missing from its folder, so it can't be exported."_s);
}
