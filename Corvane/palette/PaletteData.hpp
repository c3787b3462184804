#pragma once

#include "Route.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <functional>
#include <variant>

namespace Corvane {

class AppRouter;
class PaletteProducer;

// The command palette's model: the typed query and the highlighted row; the places that can be
// reached from where the user is (the open episode's other stages and its export, the fixed
// places, the shows by name, the current show's episodes), those that match the query, and the questions for the
// Producer. Everything but the query and the highlight is read afresh from the router, the
// library and the Producer on every read. Made when the palette opens, dropped when it closes.
class PaletteData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  Q_PROPERTY(int selected READ selected WRITE setSelected NOTIFY selectedChanged)
  Q_PROPERTY(QObject* router READ routerObject WRITE setRouterObject NOTIFY resultsChanged)
  Q_PROPERTY(QObject* producer READ producerObject WRITE setProducerObject NOTIFY resultsChanged)
  Q_PROPERTY(QVariantList placeRows READ placeRows NOTIFY resultsChanged)
  Q_PROPERTY(QVariantList commandRows READ commandRows NOTIFY resultsChanged)
  Q_PROPERTY(QStringList asks READ asks NOTIFY resultsChanged)
  Q_PROPERTY(QString brainName READ brainName NOTIFY resultsChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
 public:
  struct Place {
    // What opening a place does: go to a route (after switching to the show named, if any), bring
    // up the open episode's export sheet, or hear its words again.
    struct Target {
      bool exportSheet = false;
      Route route;
      QString show;
      // "Transcribe again": the open episode's words heard anew, shown on its edit stage.
      bool transcribeAgain = false;
      bool operator==(const Target& other) const {
        return exportSheet == other.exportSheet && transcribeAgain == other.transcribeAgain &&
               (exportSheet || (route == other.route && show == other.show));
      }
    };

    QString id;
    QString icon;
    QString title;
    QString detail;
    Target target;

    // What the query is matched against: the title and the detail.
    QString words() const { return title + u' ' + detail; }
    // A command does something where the person is ("Transcribe again"); every other place is
    // somewhere to go to.
    bool command() const { return target.transcribeAgain; }
  };
  // A row of the results: a place, or a question for the Producer with the exact text sent.
  using Row = std::variant<Place, QString>;

  explicit PaletteData(QObject* parent = nullptr);
  PaletteData(AppRouter* router, PaletteProducer* producer, const QString& query, QObject* parent = nullptr);

  QString query() const { return m_query; }
  // Every assignment puts the highlight back on the first row.
  void setQuery(const QString& query);
  int selected() const { return m_selected; }
  void setSelected(int selected);

  QList<Place> places() const;  // at most 5: the places to go to, then the commands
  QStringList asks() const;     // at most 3
  QList<Row> rows() const;      // the places, then the asks

  // Moves the highlight by the step, kept within the rows; it does not wrap.
  Q_INVOKABLE void move(int by);
  // Opens the highlighted row; nothing when it lies past the rows.
  Q_INVOKABLE void open();
  void open(const Row& row);
  Q_INVOKABLE void openPlace(int index);
  Q_INVOKABLE void openAsk(int index);
  // Closes the palette.
  Q_INVOKABLE void close();

  // Whether every token of the query (pieces between white space and punctuation) occurs in the
  // text, both folded alike in case and diacritics; a query without tokens matches everything.
  static bool matches(const QString& query, const QString& text);
  // What "now" is for release times: whole seconds since 1970.
  void setClock(std::function<std::int64_t()> now) { m_now = std::move(now); }

  // The rows of the places to go to, and of the commands after them.
  QVariantList placeRows() const;
  QVariantList commandRows() const;
  QString brainName() const;
  // The fixed texts the views show.
  static QVariantMap texts();

 Q_SIGNALS:
  void queryChanged();
  void selectedChanged();
  // Something the places, asks or footer are read from changed.
  void resultsChanged();

 private:
  QList<Place> all() const;
  QObject* routerObject() const;
  void setRouterObject(QObject* router);
  QObject* producerObject() const;
  void setProducerObject(QObject* producer);
  void follow();

  QString m_query;
  int m_selected = 0;
  QPointer<AppRouter> m_router;
  QPointer<PaletteProducer> m_producer;
  std::function<std::int64_t()> m_now;
  QList<QMetaObject::Connection> m_following;
};

}  // namespace Corvane
